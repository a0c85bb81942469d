/*
 * Turns a text file into rows of values under TextImport's read options and maps column names or
 * numbers to positions. With Csv rules, records come from a CsvRecordReader over the line reader;
 * with other rules, each non-empty prepared line is split into words. When the options ask for a
 * header, the constructor consumes the first row and keeps its values as names.
 */
#include "core/import/DelimitedRows.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"
#include "core/import/TextImport.h"

#include <climits>

namespace TextImport {

DelimitedRows::DelimitedRows(const QString& path, const ReadOptions& options)
    : m_reader(path), m_delimiters(options.delimiters) {
    if (options.rules == Rules::Csv) {
        // Under Csv rules, a file whose reader stops at a NUL byte is refused before any row is
        // read.
        if (m_reader.endsAtNul())
            throw QuillonError(
                QStringLiteral("Die Datei „%1“ enthält NUL-Bytes und ist daher keine Textdatei "
                               "in UTF-8 oder Windows-1252; sie wird nicht importiert. Ist sie "
                               "UTF-16 ohne Byte-Order-Mark oder ein anderes Dateiformat?")
                    .arg(path));
        m_csv.emplace(m_reader, m_delimiters);
    }
    if (options.header && next()) {
        for (qint64 n = 1; n <= valueCount(); ++n)
            m_header.append(value(n).toString());
    }
}

bool DelimitedRows::next() {
    // m_failed stays true unless a row was read, so after the end lineIndex() under the line-based
    // rules points one past the last line read.
    m_failed = true;
    if (m_csv) {
        if (!m_csv->next(m_words))
            return false;
    } else {
        QStringView line;
        do {
            if (!m_reader.next(&m_raw))
                return false;
            line = preparedLine(m_raw, m_buffer);
        } while (line.isEmpty());
        splitWords(line, m_delimiters, m_words);
    }
    m_failed = false;
    return true;
}

qint64 DelimitedRows::lineIndex() const {
    if (m_csv)
        return m_csv->lineIndex();
    return m_failed ? m_reader.lineIndex() + 1 : m_reader.lineIndex();
}

// Values count from 1; under Csv rules a number outside 1..valueCount() gives an empty view.
QStringView DelimitedRows::value(qint64 n) const {
    if (!m_csv)
        return fieldValue(m_words, n);
    if (n <= 0 || n > valueCount())
        return {};
    return m_words[static_cast<size_t>(n - 1)];
}

// A column given as a number must fit in an int. Otherwise it is a header name, compared trimmed
// and ignoring case, and the first match gives its 1-based position; an empty name never matches.
bool columnNumber(const QString& column, const QStringList& header, qint64* number) {
    if (FieldValues::parseInteger(column, number))
        return *number <= INT_MAX && *number >= INT_MIN;
    const QString name = column.trimmed();
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (!name.isEmpty() && SameTextIgnoringCase(header[i].trimmed(), name)) {
            *number = i + 1;
            return true;
        }
    }
    return false;
}

// Tries the field name before the caption, and returns 0 when neither names a column.
int headerColumn(const QStringList& header, const QString& fieldName, const QString& caption) {
    qint64 n = 0;
    if (columnNumber(fieldName, header, &n) || columnNumber(caption, header, &n))
        return static_cast<int>(n);
    return 0;
}

} // namespace TextImport
