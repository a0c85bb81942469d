#include "TableFileData.h"

#include "AddressGenerator.h"
#include "core/foundations/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <shapefil.h>
#include <stdexcept>
#include <vector>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace TableFileData {

namespace {

// The widths of the shipped profile's fields, in the generator's column order.
const std::vector<int>& widths() {
    static const std::vector<int> sizes = {80, 30, 100, 60, 40, 60, 60, 10, 40, 40, 30, 30, 40};
    return sizes;
}

QByteArray fieldName(const QString& column) {
    // dBase names have at most ten characters.
    return column.left(10).toUpper().toLatin1();
}

} // namespace

QString dbasePath(const QString& csvPath) {
    return QFileInfo(csvPath).path() + QStringLiteral("/adressen.dbf");
}

QString paradoxPath(const QString& csvPath) {
    return QFileInfo(csvPath).path() + QStringLiteral("/adressen.db");
}

void writeDbaseFile(const QString& path, std::int64_t n, const BenchData::Poll& poll) {
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/3");
    if (!dbf)
        throw std::runtime_error("cannot create the dBase file");
    const QStringList& columns = AddressGenerator::columns();
    for (qsizetype i = 0; i < columns.size(); ++i)
        DBFAddNativeFieldType(dbf, fieldName(columns[i]).constData(), 'C', widths()[size_t(i)], 0);
    const AddressGenerator generator;
    for (std::int64_t record = 0; record < n; ++record) {
        const QStringList values = generator.address(record + 1);
        for (qsizetype i = 0; i < values.size(); ++i) {
            QByteArray bytes = TextFile::encodeWindows1252(values[i]);
            if (!DBFWriteStringAttribute(dbf, int(record), int(i), bytes.constData()))
                throw std::runtime_error("cannot write the dBase file");
        }
        if (poll && record % 65536 == 0)
            poll();
    }
    DBFClose(dbf);
}

void writeParadoxFile(const QString& path, std::int64_t n, const BenchData::Poll& poll) {
    pxdoc_t* px = PX_new();
    const QStringList& columns = AddressGenerator::columns();
    // pxlib keeps the field list and frees it with the document.
    auto* fields = static_cast<pxfield_t*>(std::calloc(size_t(columns.size()), sizeof(pxfield_t)));
    int recordSize = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = strdup(columns[i].toLatin1().constData());
        fields[i].px_ftype = pxfAlpha;
        fields[i].px_flen = widths()[size_t(i)];
        recordSize += fields[i].px_flen;
    }
    if (PX_create_file(px, fields, int(columns.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("cannot create the Paradox file");
    PX_set_value(px, "codepage", 1252);
    // A table holds at most 65535 blocks: a million wide records need the largest ones.
    px->px_head->px_maxtablesize = 32;
    const AddressGenerator generator;
    std::vector<char> record(static_cast<size_t>(recordSize));
    for (std::int64_t number = 0; number < n; ++number) {
        std::fill(record.begin(), record.end(), 0);
        const QStringList values = generator.address(number + 1);
        char* data = record.data();
        for (qsizetype i = 0; i < values.size(); ++i) {
            QByteArray bytes = TextFile::encodeWindows1252(values[i]);
            PX_put_data_alpha(px, data, fields[i].px_flen, bytes.data());
            data += fields[i].px_flen;
        }
        if (PX_put_record(px, record.data()) < 0)
            throw std::runtime_error("cannot write the Paradox file");
        if (poll && number % 65536 == 0)
            poll();
    }
    PX_close(px);
    PX_delete(px);
}

} // namespace TableFileData
