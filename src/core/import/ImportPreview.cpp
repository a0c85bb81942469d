/*
 * Builds the import window's preview: `readSample` takes the first records of a delimited file and
 * copies each value to a string, `preview` picks per mapping entry the sampled value of its
 * column, and `mapByHeader` fills unmapped entries from the header. The sample's header feeds both
 * of the others.
 */
#include "core/import/ImportPreview.h"

#include "core/foundations/QuillonError.h"

namespace TextImport {

Sample readSample(const QString& path, const ReadOptions& options, int count) {
    DelimitedRows rows(path, options);
    Sample sample;
    sample.header = rows.header();
    sample.lines = rows.lineCount();
    // Stops at `count` records or at the file's end, whichever comes first.
    while (sample.records.size() < count && rows.next()) {
        QStringList values;
        for (qint64 n = 1; n <= rows.valueCount(); ++n)
            values.append(rows.value(n).toString());
        sample.records.append(values);
    }
    return sample;
}

Preview preview(const Sample& sample, const QList<MappingEntry>& mapping) {
    Preview result;
    QList<qint64> columns;
    for (const MappingEntry& entry : mapping) {
        qint64 column = 0;
        // Column text may be a number or a header name; with no header only numbers can pass.
        if (!columnNumber(entry.column, sample.header, &column))
            throw QuillonError(
                QStringLiteral("„%1“ beim Feld „%2“ ist %3.")
                    .arg(entry.column, entry.fieldName,
                         sample.header.isEmpty()
                             ? QStringLiteral("keine gültige Spaltennummer")
                             : QStringLiteral("weder eine Spaltennummer noch ein Name der "
                                              "Kopfzeile")));
        // Column 0 means the field is not imported, so it gets no preview column.
        if (column == 0)
            continue;
        result.fields.append(entry.fieldName);
        result.captions.append(entry.caption.isEmpty() ? entry.fieldName : entry.caption);
        columns.append(column);
    }
    for (const QStringList& record : sample.records) {
        QStringList row;
        for (qint64 column : std::as_const(columns))
            row.append(column > 0 && column <= record.size() ? record[column - 1] : QString());
        result.rows.append(row);
    }
    return result;
}

int mapByHeader(QList<MappingEntry>& mapping, const QStringList& header) {
    int mapped = 0;
    for (MappingEntry& entry : mapping) {
        // Only entries still at "0" are touched; " 0 " counts once trimmed, while "00" or a set
        // column is left as it is.
        if (entry.column.trimmed() != u"0")
            continue;
        // `headerColumn` returns 0 for no match, which the if leaves out of the count.
        if (const int column = headerColumn(header, entry.fieldName, entry.caption)) {
            entry.column = QString::number(column);
            ++mapped;
        }
    }
    return mapped;
}

} // namespace TextImport
