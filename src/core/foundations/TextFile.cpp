#include "core/foundations/TextFile.h"

#include "core/foundations/AtomicFile.h"
#include "core/foundations/ErrorTexts.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"

#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Code points of the bytes 0x80 to 0x9F; the five unassigned bytes map to C1 controls.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

namespace TextFile {

QString decodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray encodeWindows1252(QStringView text, qsizetype* replaced) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character beyond the first plane is one unknown character, not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const int b = windows1252Byte(c.unicode());
        out[n++] = static_cast<char>(b < 0 ? '?' : b);
        if (b < 0 && replaced)
            ++*replaced;
    }
    bytes.truncate(n);
    return bytes;
}

bool isWindows1252Encodable(QStringView text) {
    for (QChar c : text)
        if (windows1252Byte(c.unicode()) < 0)
            return false;
    return true;
}

QString replacementNote(qsizetype values, qsizetype records) {
    return QStringLiteral("%1 %2 in %3 %4 %5 Zeichen, die Windows-1252 nicht kennt;")
        .arg(values)
        .arg(values == 1 ? QStringLiteral("Wert") : QStringLiteral("Werte"))
        .arg(records)
        .arg(records == 1 ? QStringLiteral("Datensatz") : QStringLiteral("Datensätzen"))
        .arg(values == 1 ? QStringLiteral("enthält") : QStringLiteral("enthalten"));
}

QStringList splitLines(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.left(nul);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start).toString());
            if (c == u'\r' && i + 1 < length && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < length)
        lines.append(text.mid(start).toString());
    return lines;
}

QStringList readLines(const QString& path) {
    return splitLines(decodeWindows1252(readBytes(path)));
}

QByteArray readBytes(const QString& path) {
    const QString actual = FileNames::resolve(path);
    const auto failure = [&path](int errnum) {
        return QuillonError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2.")
                                .arg(path, ErrorTexts::systemReason(errnum)));
    };
    // Not blocking: a FIFO under the name must not stop the program before it is refused.
    const int fd = ::open(QFile::encodeName(actual).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            throw QuillonError(QStringLiteral("Die Datei „%1“ wurde nicht gefunden.").arg(path));
        throw failure(errno);
    }
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw failure(errno);
    if (!S_ISREG(info.st_mode))
        throw QuillonError(
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: sie ist keine gewöhnliche "
                           "Datei (sondern ein Ordner, ein Gerät oder eine Pipe).")
                .arg(path));
    const auto tooLarge = [&path] {
        return QuillonError(
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: sie ist größer als %2 MB.")
                .arg(path)
                .arg(kMaxReadSize >> 20));
    };
    if (info.st_size > kMaxReadSize)
        throw tooLarge();
    // The size may change while reading; the limit holds for what is read.
    QByteArray bytes(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > kMaxReadSize)
                throw tooLarge();
            bytes.resize(std::min<qsizetype>(used * 2 + 4096, kMaxReadSize + 1));
        }
        const ssize_t got =
            ::read(fd, bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw failure(errno);
        }
        if (got == 0)
            break;
        used += got;
    }
    if (used > kMaxReadSize)
        throw tooLarge();
    bytes.truncate(used);
    return bytes;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    AtomicFile file(FileNames::resolve(path));
    file.write(bytes);
    file.commit();
}

void writeLines(const QString& path, const QStringList& lines) {
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    writeBytes(path, encodeWindows1252(text));
}

} // namespace TextFile
