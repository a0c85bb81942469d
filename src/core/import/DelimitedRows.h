#pragma once

#include "core/import/CsvRecordReader.h"
#include "core/import/TextLineReader.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace TextImport {

// How a delimited file is split into values.
enum class Rules {
    // Word n of the trimmed line: a run of delimiters separates like one, quotes are taken
    // off a value's ends but protect nothing.
    Classic,
    // Every delimiter separates; quotes protect delimiters, quotes and line breaks.
    Csv,
};

struct ReadOptions {
    QString delimiters = QStringLiteral(";");
    Rules rules = Rules::Classic;
    // The first record holds column names and is not imported.
    bool header = false;
};

// The records of a delimited file as the chosen rules split them, one after the other; the
// one place that picks the rules.
class DelimitedRows {
public:
    // Opens the file (errors as TextLineReader's) and takes the header record when asked for.
    // Under CSV rules a file holding a NUL anywhere is refused.
    DelimitedRows(const QString& path, const ReadOptions& options);

    // The next record that is not blank; false after the last one.
    bool next();
    // The line (from 0) on which the last record began, or the record that failed to read.
    qint64 lineIndex() const;
    // Lines of the file, empty ones included.
    qint64 lineCount() const { return m_reader.lineCount(); }
    // The column names of the header record (empty without one).
    const QStringList& header() const { return m_header; }
    // Value n (from 1) of the record as the rules take it; empty past the record's end.
    QStringView value(qint64 n) const;
    qint64 valueCount() const { return static_cast<qint64>(m_words.size()); }
    // Quoted values may hold line breaks; classic lines never do.
    bool keepsLineBreaks() const { return m_csv.has_value(); }

private:
    TextLineReader m_reader;
    std::optional<CsvRecordReader> m_csv;
    QString m_delimiters;
    QString m_raw;
    QString m_buffer;
    std::vector<QStringView> m_words;
    QStringList m_header;
    bool m_failed = false;
};

// Column text of a mapping entry as a column number: a whole number, or a name of the header
// (ignoring case and surrounding blanks). False when it is neither.
bool columnNumber(const QString& column, const QStringList& header, qint64* number);

// The header column (from 1) whose name is the field's name or its caption, 0 for none.
int headerColumn(const QStringList& header, const QString& fieldName, const QString& caption);

} // namespace TextImport
