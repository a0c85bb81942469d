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
    // pxlib writes the header and encodes every value; the data blocks are laid out here,
    // because pxlib walks the whole block chain for every record it appends, which for a
    // million records would take hours.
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
    const QByteArray name = QFile::encodeName(path);
    if (PX_create_file(px, fields, int(columns.size()), name.constData(), pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("cannot create the Paradox file");
    PX_set_value(px, "codepage", 1252);
    // A table holds at most 65535 blocks: a million wide records need the largest ones.
    constexpr int kBlockKilobytes = 32;
    px->px_head->px_maxtablesize = kBlockKilobytes;
    const int headerSize = px->px_head->px_headersize;

    const int blockSize = kBlockKilobytes * 1024;
    const int perBlock = (blockSize - 6) / recordSize;
    const std::int64_t blocks = (n + perBlock - 1) / perBlock;
    if (blocks > 65535)
        throw std::runtime_error("too many records for one Paradox table");
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(headerSize))
        throw std::runtime_error("cannot write the Paradox file");
    const AddressGenerator generator;
    std::vector<char> block(static_cast<size_t>(blockSize));
    const auto put16 = [](char* at, int value) {
        at[0] = char(value & 0xFF);
        at[1] = char((value >> 8) & 0xFF);
    };
    std::int64_t number = 0;
    for (std::int64_t b = 1; b <= blocks; ++b) {
        std::fill(block.begin(), block.end(), 0);
        const int records = int(std::min<std::int64_t>(perBlock, n - number));
        put16(block.data(), b < blocks ? int(b + 1) : 0);
        put16(block.data() + 2, int(b - 1));
        put16(block.data() + 4, (records - 1) * recordSize);
        char* data = block.data() + 6;
        for (int r = 0; r < records; ++r, ++number) {
            const QStringList values = generator.address(number + 1);
            for (qsizetype i = 0; i < values.size(); ++i) {
                QByteArray bytes = TextFile::encodeWindows1252(values[i]);
                PX_put_data_alpha(px, data, fields[i].px_flen, bytes.data());
                data += fields[i].px_flen;
            }
        }
        if (file.write(block.data(), blockSize) != blockSize)
            throw std::runtime_error("cannot write the Paradox file");
        if (poll && b % 256 == 0)
            poll();
    }
    PX_close(px);
    PX_delete(px);

    // The header's block size and counts: records, blocks used and in the file, first and
    // last block.
    char counts[12];
    const auto put32 = [](char* at, std::int64_t value) {
        for (int i = 0; i < 4; ++i)
            at[i] = char((value >> (8 * i)) & 0xFF);
    };
    put32(counts, n);
    put16(counts + 4, int(blocks));
    put16(counts + 6, int(blocks));
    put16(counts + 8, blocks > 0 ? 1 : 0);
    put16(counts + 10, int(blocks));
    const char blockKilobytes = kBlockKilobytes;
    if (!file.seek(5) || file.write(&blockKilobytes, 1) != 1 || !file.seek(6) ||
        file.write(counts, sizeof counts) != qint64(sizeof counts))
        throw std::runtime_error("cannot write the Paradox header");
}

} // namespace TableFileData
