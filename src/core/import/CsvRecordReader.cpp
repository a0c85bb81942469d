#include "core/import/CsvRecordReader.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"
#include "core/import/TextLineReader.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CsvRecordReader::CsvRecordReader(TextLineReader& lines, QStringView delimiters)
    : m_lines(lines), m_delimiters(delimiters.toString()) {
    m_single = m_delimiters.size() == 1;
    if (m_single)
        m_delimiter = m_delimiters[0];
}

bool CsvRecordReader::next(std::vector<QStringView>& values) {
    for (;;) {
        m_first = m_lines.lineIndex() + 1;
        if (!m_lines.next(&m_line))
            return false;
        values.clear();
        switch (m_single ? splitSingle(values) : splitPlain(values)) {
        case Line::Blank:
            continue;
        case Line::Plain:
            return true;
        case Line::Quoted:
            break;
        }
        values.clear();
        parse();
        const QStringView all = m_values;
        for (const auto& [start, length] : m_spans)
            values.push_back(all.mid(start, length));
        return true;
    }
}

// Most lines quote nothing: their values are views of the line itself, found in the same
// pass that looks for quotes and for text.
CsvRecordReader::Line CsvRecordReader::splitPlain(std::vector<QStringView>& values) const {
    const QStringView line = m_line;
    bool text = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"')
            return Line::Quoted;
        text = text || c.unicode() > 32;
        if (isDelimiter(c)) {
            values.push_back(TrimView(line.mid(start, i - start)));
            start = i + 1;
        }
    }
    if (!text)
        return Line::Blank;
    values.push_back(TrimView(line.mid(start)));
    return Line::Plain;
}

// The same for the usual single delimiter, eight characters at a time where the processor
// allows: this runs for every character of a file.
CsvRecordReader::Line CsvRecordReader::splitSingle(std::vector<QStringView>& values) const {
    const QStringView line = m_line;
    const char16_t* data = line.utf16();
    const qsizetype size = line.size();
    const char16_t delimiter = m_delimiter.unicode();
    bool text = false;
    qsizetype start = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i delimiters = _mm_set1_epi16(static_cast<short>(delimiter));
    const __m128i quotes = _mm_set1_epi16(u'"');
    const __m128i blanks = _mm_set1_epi16(32);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(chars, quotes)) != 0)
            return Line::Quoted;
        // A character above 32 leaves something after the saturating subtraction.
        text = text ||
               _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(chars, blanks), zero)) != 0xFFFF;
        // Two mask bits per character.
        auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, delimiters)));
        while (found != 0) {
            const qsizetype at = i + std::countr_zero(found) / 2;
            values.push_back(TrimView(line.mid(start, at - start)));
            start = at + 1;
            found &= found - 1;
            found &= found - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = data[i];
        if (c == u'"')
            return Line::Quoted;
        text = text || c > 32;
        if (c == delimiter) {
            values.push_back(TrimView(line.mid(start, i - start)));
            start = i + 1;
        }
    }
    if (!text)
        return Line::Blank;
    values.push_back(TrimView(line.mid(start)));
    return Line::Plain;
}

void CsvRecordReader::notClosed(qint64 line) const {
    throw QuillonError(
        QStringLiteral("Das Anführungszeichen in Zeile %1 wird nicht geschlossen.").arg(line + 1));
}

// Appends the quoted value whose opening quote stands at `at`, reading further lines while
// it stays open; returns where the rest of its line starts.
qsizetype CsvRecordReader::quoted(qsizetype at) {
    const qint64 opened = m_lines.lineIndex();
    qsizetype i = at + 1;
    for (;;) {
        const qsizetype close = m_line.indexOf(u'"', i);
        if (close < 0) {
            m_values.append(QStringView(m_line).mid(i));
            m_values.append(m_lines.lineEnd());
            if (m_values.size() > kMaxRecordChars || !m_lines.next(&m_line))
                notClosed(opened);
            i = 0;
            continue;
        }
        m_values.append(QStringView(m_line).mid(i, close - i));
        if (close + 1 < m_line.size() && m_line[close + 1] == u'"') {
            m_values.append(u'"');
            i = close + 2;
            continue;
        }
        return close + 1;
    }
}

void CsvRecordReader::parse() {
    m_values.clear();
    m_spans.clear();
    qsizetype i = 0;
    for (;;) {
        const qsizetype start = m_values.size();
        qsizetype at = i;
        while (at < m_line.size() && m_line[at].unicode() <= 32 && !isDelimiter(m_line[at]))
            ++at;
        if (at < m_line.size() && m_line[at] == u'"') {
            at = quoted(at);
            // Text after the closing quote (not what others write) is kept, blanks around it not.
            qsizetype end = at;
            while (end < m_line.size() && !isDelimiter(m_line[end]))
                ++end;
            m_values.append(TrimView(QStringView(m_line).mid(at, end - at)));
            at = end;
        } else {
            qsizetype end = at;
            while (end < m_line.size() && !isDelimiter(m_line[end]))
                ++end;
            m_values.append(TrimView(QStringView(m_line).mid(at, end - at)));
            at = end;
        }
        m_spans.emplace_back(start, m_values.size() - start);
        if (at >= m_line.size())
            return;
        i = at + 1; // past the delimiter; one at the very end leaves an empty last value
    }
}
