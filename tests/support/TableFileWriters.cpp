/*
 * Writes dBase and Paradox test tables. writeDbase creates the file through shapelib, adds the
 * fields, writes every value as raw bytes and marks the listed rows deleted. writeParadox builds
 * pxlib's field list, creates the file and packs each row into a zeroed record buffer field by
 * field, encoding each value by its field's type.
 */
#include "TableFileWriters.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <cstdlib>
#include <cstring>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}
#include <shapefil.h>
#include <stdexcept>
#include <vector>

namespace TableFileWriters {

void writeDbase(const QString& path, const QList<DbaseField>& fields,
                const QList<QList<QByteArray>>& rows, const char* languageDriver,
                const QList<int>& deleted) {
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), languageDriver);
    if (!dbf)
        throw std::runtime_error("DBFCreateEx failed");
    for (const DbaseField& field : fields)
        if (DBFAddNativeFieldType(dbf, field.name.constData(), field.type, field.length,
                                  field.decimals) < 0)
            throw std::runtime_error("DBFAddNativeFieldType failed");
    for (int row = 0; row < rows.size(); ++row) {
        for (int i = 0; i < fields.size(); ++i) {
            // A row shorter than the field list gives empty values for the missing fields, which
            // are written blank like any empty value.
            QByteArray value = rows[row].value(i);
            if (value.isEmpty())
                value = " ";
            DBFWriteAttributeDirectly(dbf, row, i, value.data());
        }
        if (deleted.contains(row))
            DBFMarkRecordDeleted(dbf, row, 1);
    }
    DBFClose(dbf);
    // shapelib always names the file ".dbf"; the test may want another letter case.
    const QString written = path.left(path.lastIndexOf(u'.')) + QStringLiteral(".dbf");
    // With path "T.DBF" the file arrives as "T.dbf" and is renamed; with "T.dbf" nothing moves.
    if (written != path && !QFile::rename(written, path))
        throw std::runtime_error("rename failed");
}

void writeParadox(const QString& path, const QList<ParadoxField>& fields,
                  const QList<QVariantList>& rows, int codePage) {
    pxdoc_t* px = PX_new();
    // pxlib keeps the field list and frees it with the document.
    auto* list = static_cast<pxfield_t*>(std::calloc(size_t(fields.size()), sizeof(pxfield_t)));
    int recordSize = 0;
    for (int i = 0; i < fields.size(); ++i) {
        list[i].px_fname = strdup(fields[i].name.constData());
        list[i].px_ftype = static_cast<char>(fields[i].type);
        list[i].px_flen = fields[i].length;
        // The record buffer is the sum of the field lengths, with the fields laid end to end in
        // list order.
        recordSize += fields[i].length;
    }
    if (PX_create_file(px, list, int(fields.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("PX_create_file failed");
    PX_set_value(px, "codepage", float(codePage));
    std::vector<char> record(static_cast<size_t>(recordSize));
    for (const QVariantList& row : rows) {
        // Zeroing each record means a null value, or a field of a type the switch does not handle,
        // leaves its bytes zero.
        std::fill(record.begin(), record.end(), 0);
        char* data = record.data();
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant& value = row.value(i);
            const int length = fields[i].length;
            if (!value.isNull()) {
                switch (fields[i].type) {
                case pxfAlpha: {
                    QByteArray bytes = value.toByteArray();
                    PX_put_data_alpha(px, data, length, bytes.data());
                    break;
                }
                case pxfShort:
                    PX_put_data_short(px, data, length, short(value.toInt()));
                    break;
                case pxfLong:
                case pxfAutoInc:
                    PX_put_data_long(px, data, length, value.toInt());
                    break;
                case pxfDate:
                    // The date is stored as its Julian day number minus 1721425; a date whose
                    // Julian day is 1721426 stores 1.
                    PX_put_data_long(px, data, length, int(value.toDate().toJulianDay() - 1721425));
                    break;
                case pxfTime:
                    // Times are stored as milliseconds since midnight, so 00:00:01.5 stores 1500.
                    PX_put_data_long(px, data, length, value.toTime().msecsSinceStartOfDay());
                    break;
                case pxfNumber:
                case pxfCurrency:
                    PX_put_data_double(px, data, length, value.toDouble());
                    break;
                case pxfLogical:
                    PX_put_data_byte(px, data, length, value.toBool() ? 1 : 0);
                    break;
                default:
                    break;
                }
            }
            // The pointer advances by the field's length even for a null value, so later fields
            // keep their offsets.
            data += length;
        }
        PX_put_record(px, record.data());
    }
    PX_close(px);
    PX_delete(px);
}

} // namespace TableFileWriters
