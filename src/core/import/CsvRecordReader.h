#pragma once

#include <QString>
#include <QStringView>
#include <vector>

class TextLineReader;

// Reads delimited records as spreadsheets and mail programs write them: every delimiter
// separates (empty values keep their place), a value in double quotes may hold delimiters,
// doubled quotes and line breaks and is kept exactly, unquoted values are trimmed of
// characters up to code 32. Lines that are empty or blank are no records.
class CsvRecordReader {
public:
    // A quoted value may grow to this many characters before it is taken as never closed.
    static constexpr qsizetype kMaxRecordChars = 16 * 1024 * 1024;

    CsvRecordReader(TextLineReader& lines, QStringView delimiters);

    // The values of the next record, valid until the next call; false after the last one. A
    // quote that is never closed is a QuillonError naming the line where it opened.
    bool next(std::vector<QStringView>& values);
    // The line (from 0) on which the last record began.
    qint64 lineIndex() const { return m_first; }

private:
    bool isDelimiter(QChar c) const {
        return m_single ? c == m_delimiter : m_delimiters.contains(c);
    }
    enum class Line { Blank, Plain, Quoted };
    Line splitPlain(std::vector<QStringView>& values) const;
    Line splitSingle(std::vector<QStringView>& values) const;
    void parse();
    qsizetype quoted(qsizetype at);
    [[noreturn]] void notClosed(qint64 line) const;

    TextLineReader& m_lines;
    QString m_delimiters;
    QChar m_delimiter;
    bool m_single = false;
    QString m_line;
    QString m_values;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;
    qint64 m_first = -1;
};
