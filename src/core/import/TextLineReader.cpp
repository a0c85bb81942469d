#include "core/import/TextLineReader.h"

#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"

#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr qint64 kChunkSize = 1024 * 1024;

// Checks UTF-8 chunk by chunk; a sequence cut by the end of a chunk is checked with the
// next one, so the result is that of the whole text.
class Utf8Check {
public:
    bool valid() const { return m_valid; }
    bool complete() const { return m_valid && m_tail.isEmpty(); }
    void feed(const char* data, qsizetype size) {
        if (!m_valid || size == 0)
            return;
        const qsizetype cut = size - incompleteTail(data, size);
        QByteArray text = m_tail;
        text.append(data, cut);
        m_valid = QByteArrayView(text).isValidUtf8();
        m_tail = QByteArray(data + cut, size - cut);
    }

private:
    // The bytes at the end that start a sequence the chunk does not finish.
    static qsizetype incompleteTail(const char* data, qsizetype size) {
        for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
            const auto b = static_cast<unsigned char>(data[size - back]);
            if ((b & 0xC0) == 0x80)
                continue; // a continuation byte: look further back for the lead
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
        return 0;
    }

    bool m_valid = true;
    QByteArray m_tail;
};

// The LF bytes of the data; opening a file counts its lines with it.
qint64 countLineFeeds(const char* data, qsizetype size) {
    qint64 count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        count += std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
    }
#endif
    return count + std::count(data + i, data + size, '\n');
}

// Where the line starting at `at` stops: at its line end, a NUL or the end of the data.
// Runs for every byte of a file, so sixteen bytes are looked at together where possible.
qsizetype lineStop(const char* data, qsizetype at, qsizetype size) {
    qsizetype i = at;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                         _mm_cmpeq_epi8(bytes, zero));
        if (const int mask = _mm_movemask_epi8(stops); mask != 0)
            return i + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    for (; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b <= '\r' && (b == '\0' || b == '\r' || b == '\n'))
            break;
    }
    return i;
}

} // namespace

TextLineReader::TextLineReader(const QString& path) : m_path(path) {
    const QString actual = FileNames::resolve(path);
    const QFileInfo info(actual);
    if (!info.exists())
        throw QuillonError(QStringLiteral("Die Datei „%1“ wurde nicht gefunden.").arg(path));
    if (!info.isFile())
        throw QuillonError(
            QStringLiteral("„%1“ ist keine Datei und kann nicht gelesen werden.").arg(path));
    m_file.setFileName(actual);
    if (!m_file.open(QIODevice::ReadOnly))
        readFailed();
    scan();
}

void TextLineReader::readFailed() {
    throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                           .arg(m_path, m_file.errorString()));
}

void TextLineReader::requireTextStart(const QByteArray& head) {
    // A NUL ends the text, but one before the first line end means the file never was text.
    qsizetype lineEnd = head.size();
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == '\n' || head[i] == '\r') {
            lineEnd = i;
            break;
        }
    }
    for (qsizetype i = 0; i < head.size(); ++i) {
        const auto b = static_cast<unsigned char>(head[i]);
        if (b >= 0x20 || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r' ||
            b == 0x1A || (b == 0 && i > lineEnd))
            continue;
        throw QuillonError(
            QStringLiteral("Die Datei „%1“ ist keine Textdatei und wird nicht importiert: "
                           "Byte %2 ist das Steuerzeichen %3 (hexadezimal).")
                .arg(m_path)
                .arg(i + 1)
                .arg(QString::number(b, 16).toUpper().rightJustified(2, u'0')));
    }
}

void TextLineReader::scan() {
    const QByteArray head = m_file.peek(kTextCheckBytes);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        m_utf16Order =
            head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        m_textStart = 2;
        // A character cut by the end of the start is dropped; it is only looked at.
        QStringDecoder decode(m_utf16Order, QStringConverter::Flag::Stateless);
        requireTextStart(QString(decode(head.mid(2))).toUtf8());
        m_utf16.emplace(m_utf16Order);
    } else {
        m_textStart = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        requireTextStart(head.mid(m_textStart));
    }
    m_file.seek(m_textStart);

    Utf8Check utf8;
    qint64 lines = 0;
    bool inLine = false;
    bool afterCr = false;
    bool ended = false;
    QByteArray chunk;
    while (!ended) {
        chunk = readChunk();
        if (chunk.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError)
                readFailed();
            break;
        }
        const char* data = chunk.constData();
        qsizetype size = chunk.size();
        if (const void* nul = std::memchr(data, 0, static_cast<size_t>(size))) {
            size = static_cast<const char*>(nul) - data;
            ended = true;
        }
        utf8.feed(data, size);
        if (size == 0)
            continue;
        if (!afterCr && !std::memchr(data, '\r', static_cast<size_t>(size))) {
            // Only LF line ends here: count them at once.
            lines += countLineFeeds(data, size);
            inLine = data[size - 1] != '\n';
            continue;
        }
        for (qsizetype i = 0; i < size; ++i) {
            const char b = data[i];
            if (b == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            if (b == '\n' || b == '\r') {
                ++lines;
                inLine = false;
                afterCr = b == '\r';
                continue;
            }
            inLine = true;
            afterCr = false;
        }
    }
    if (inLine)
        ++lines;
    m_lineCount = lines;
    m_endsAtNul = ended;
    // A byte-order mark before bytes that are not UTF-8 is a mislabelled file: its text is
    // read as Windows-1252 rather than losing its umlauts.
    m_encoding = m_utf16           ? Encoding::Utf16
                 : utf8.complete() ? Encoding::Utf8
                                   : Encoding::Windows1252;
    if (!m_file.seek(m_textStart))
        readFailed();
    if (m_utf16)
        m_utf16.emplace(m_utf16Order);
    m_utf16Carry = QChar();
}

QByteArray TextLineReader::readChunk() {
    QByteArray bytes = m_file.read(kChunkSize);
    if (!m_utf16 || (bytes.isEmpty() && m_utf16Carry.isNull()))
        return bytes;
    // The decoder keeps a byte cut by the chunk's end; the first half of a character beyond
    // the first plane waits here for its second half.
    QString text = (*m_utf16)(bytes);
    if (!m_utf16Carry.isNull()) {
        text.prepend(m_utf16Carry);
        m_utf16Carry = QChar();
    }
    if (!bytes.isEmpty() && !text.isEmpty() && text.back().isHighSurrogate()) {
        m_utf16Carry = text.back();
        text.chop(1);
    }
    return text.toUtf8();
}

bool TextLineReader::fill() {
    m_chunk = readChunk();
    m_at = 0;
    if (m_chunk.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError)
            readFailed();
        return false;
    }
    return true;
}

bool TextLineReader::next(QString* line) {
    if (m_ended)
        return false;
    m_pending.clear();
    // The line's bytes: in the chunk itself unless they run across its end.
    QByteArrayView bytes;
    for (;;) {
        if (m_at >= m_chunk.size() && !fill()) {
            // The last line needs no line end; an empty rest is no line.
            m_ended = true;
            if (m_pending.isEmpty())
                return false;
            m_lineEnd = LineEnd::None;
            bytes = m_pending;
            break;
        }
        const char* data = m_chunk.constData();
        const qsizetype size = m_chunk.size();
        if (m_afterCr) {
            m_afterCr = false;
            if (data[m_at] == '\n') {
                ++m_at;
                continue;
            }
        }
        const qsizetype end = lineStop(data, m_at, size);
        if (m_pending.size() + (end - m_at) > kMaxLineBytes) {
            m_ended = true;
            throw QuillonError(QStringLiteral("Zeile %1 der Datei „%2“ ist länger als %3 MB und "
                                              "kann nicht gelesen werden.")
                                   .arg(m_index + 2)
                                   .arg(m_path)
                                   .arg(kMaxLineBytes / (1024 * 1024)));
        }
        if (end >= size || !m_pending.isEmpty()) {
            m_pending.append(data + m_at, end - m_at);
            bytes = m_pending;
        } else {
            bytes = QByteArrayView(data + m_at, end - m_at);
        }
        m_at = end;
        if (end >= size)
            continue;
        ++m_at;
        if (data[end] == '\0') {
            m_ended = true;
            if (bytes.isEmpty())
                return false;
            m_lineEnd = LineEnd::None;
        } else {
            m_afterCr = data[end] == '\r';
            m_lineEnd = m_afterCr ? LineEnd::Cr : LineEnd::Lf;
        }
        break;
    }
    ++m_index;
    if (m_encoding != Encoding::Windows1252) {
        line->resize(bytes.size());
        QChar* end = m_utf8.appendToBuffer(line->data(), bytes);
        line->resize(end - line->constData());
    } else {
        *line = TextFile::decodeWindows1252(bytes);
    }
    return true;
}

QStringView TextLineReader::lineEnd() {
    // A CR may be followed by the LF of a CR LF in the next chunk; it is taken now, as the
    // next line would skip it anyway.
    if (m_lineEnd == LineEnd::Cr && m_afterCr) {
        if (m_at < m_chunk.size() || fill()) {
            if (m_chunk[m_at] == '\n') {
                ++m_at;
                m_lineEnd = LineEnd::CrLf;
            }
        }
        m_afterCr = false;
    }
    switch (m_lineEnd) {
    case LineEnd::Lf:
        return u"\n";
    case LineEnd::Cr:
        return u"\r";
    case LineEnd::CrLf:
        return u"\r\n";
    case LineEnd::None:
        break;
    }
    return {};
}
