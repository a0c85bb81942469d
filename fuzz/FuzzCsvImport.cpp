// The CSV rules of the text import on any file: whatever records the reader takes out of it,
// written again as the CSV export writes values and read back, must give the same values.
// The first byte picks the delimiters.
#include "FuzzSupport.h"
#include "core/export/CsvFormat.h"
#include "core/foundations/QuillonError.h"
#include "core/import/DelimitedRows.h"

#include <QFile>

namespace {

const QString kDelimiterChoices[] = {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("\t"),
                                     QStringLiteral("|")};

QList<QStringList> readRecords(const QString& path, const QString& delimiters) {
    TextImport::ReadOptions options;
    options.delimiters = delimiters;
    options.rules = TextImport::Rules::Csv;
    TextImport::DelimitedRows rows(path, options);
    QList<QStringList> records;
    qint64 lastLine = -1;
    while (rows.next()) {
        if (rows.lineIndex() <= lastLine || rows.lineIndex() >= rows.lineCount())
            FuzzSupport::fail("record line out of order");
        lastLine = rows.lineIndex();
        QStringList values;
        for (qint64 n = 1; n <= rows.valueCount(); ++n)
            values.append(rows.value(n).toString());
        records.append(values);
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString delimiters = size > 0 ? kDelimiterChoices[data[0] % 4] : QStringLiteral(";");
    const QString path = FuzzSupport::writeInput(QStringLiteral("import.csv"), data, size);
    QList<QStringList> records;
    try {
        records = readRecords(path, delimiters);
    } catch (const QuillonError&) {
        return 0;
    }
    QByteArray written;
    const char delimiter = delimiters[0].toLatin1();
    for (const QStringList& record : std::as_const(records)) {
        QByteArray line;
        for (qsizetype i = 0; i < record.size(); ++i) {
            // Half a UTF-16 pair has no UTF-8 form.
            if (!QStringView(record[i]).isValidUtf16())
                return 0;
            if (i > 0)
                line.append(delimiter);
            // A value at the very start is quoted, so it cannot be taken for a byte-order mark.
            if (written.isEmpty() && i == 0 && !record[i].contains(u'"'))
                line.append('"' + record[i].toUtf8() + '"');
            else
                CsvFormat::appendValue(line, record[i].toUtf8(), delimiter);
        }
        CsvFormat::keepBlankRecord(line);
        written.append(line + "\r\n");
    }
    const QString again = FuzzSupport::writeInput(QStringLiteral("again.csv"),
                                                  reinterpret_cast<const uint8_t*>(written.data()),
                                                  static_cast<size_t>(written.size()));
    try {
        if (readRecords(again, delimiters) != records)
            FuzzSupport::fail("written and read again, the values differ",
                              QString::fromUtf8(written.left(300)));
    } catch (const QuillonError&) {
        // Control characters in the start of the text refuse the file written again as well.
    }
    return 0;
}
