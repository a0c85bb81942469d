#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <optional>

// Reads a text file line by line, so files of any size take little memory. A line ends at
// CR LF, a lone CR or a lone LF; a line end at the very end adds no empty line; a NUL ends
// the text. The file is read as UTF-8 when it starts with a byte-order mark or its text is
// valid UTF-8, otherwise as Windows-1252. Opening scans the file once for the encoding and
// the number of lines. A file that starts with a UTF-16 byte-order mark (either byte order)
// is read as UTF-16.
class TextLineReader {
public:
    enum class Encoding { Utf8, Windows1252, Utf16 };

    // Longer lines end the reading with an error naming the line.
    static constexpr qint64 kMaxLineBytes = 16 * 1024 * 1024;

    // The start looked at to tell text from other files (programs, pictures, archives).
    static constexpr qint64 kTextCheckBytes = 4096;

    // A missing, unreadable or non-regular file is a QuillonError, and so is a file whose
    // start is not text: a control character other than tab, line ends, vertical tab, form
    // feed and the old end-of-file mark 1A, or a NUL before the first line end.
    explicit TextLineReader(const QString& path);

    Encoding encoding() const { return m_encoding; }
    qint64 lineCount() const { return m_lineCount; }
    // Whether the text ends at a NUL before the end of the file.
    bool endsAtNul() const { return m_endsAtNul; }

    // The next line; false after the last one. An overlong line or a read failure is a
    // QuillonError.
    bool next(QString* line);
    // Index (from 0) of the line the last call of next() gave.
    qint64 lineIndex() const { return m_index; }
    // The line end that ended that line as it stands in the file ("\r\n", "\r" or "\n"), or
    // empty for a last line without one; values spanning lines keep their line ends by it.
    QStringView lineEnd();

private:
    void scan();
    void requireTextStart(const QByteArray& head);
    bool fill();
    QByteArray readChunk();
    [[noreturn]] void readFailed();

    QString m_path;
    QFile m_file;
    Encoding m_encoding = Encoding::Windows1252;
    qint64 m_lineCount = 0;
    qint64 m_textStart = 0;
    bool m_endsAtNul = false;
    // UTF-16 is turned into UTF-8 as it is read, so lines are found the same way.
    std::optional<QStringDecoder> m_utf16;
    QStringConverter::Encoding m_utf16Order = QStringConverter::Utf16LE;
    QChar m_utf16Carry;
    enum class LineEnd { None, Lf, Cr, CrLf };
    LineEnd m_lineEnd = LineEnd::None;

    QByteArray m_chunk;
    qsizetype m_at = 0;
    bool m_ended = false;
    bool m_afterCr = false;
    QByteArray m_pending;
    // Decodes into the caller's string, reusing its memory line after line.
    QStringDecoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                      QStringConverter::Flag::ConvertInitialBom};
    qint64 m_index = -1;
};
