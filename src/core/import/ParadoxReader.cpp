#include "core/import/ParadoxReader.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"

#include <QDate>
#include <QTime>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}
#include <unordered_set>

namespace {

constexpr int kBlockHeader = 6;
// Days from 1 January of year 1, Paradox's day 1, to the Julian day numbering.
constexpr qint64 kJulianOffset = 1721425;

[[noreturn]] void invalid() {
    throw QuillonError(TableFiles::invalidFormat());
}

// Every read of the header goes through here, so none can reach past what the file held.
quint16 little16(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 2 > bytes.size())
        invalid();
    return quint16(static_cast<unsigned char>(bytes.at(at)) |
                   static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

qint16 littleSigned16(const QByteArray& bytes, qsizetype at) {
    return static_cast<qint16>(little16(bytes, at));
}

quint32 little32(const QByteArray& bytes, qsizetype at) {
    return quint32(little16(bytes, at)) | quint32(little16(bytes, at + 2)) << 16;
}

// Whether a field of the kind may have the length; unknown kinds may have none.
bool validLength(int type, int length) {
    switch (type) {
    case pxfAlpha:
    case pxfBytes:
        return length >= 1 && length <= 255;
    case pxfShort:
        return length == 2;
    case pxfDate:
    case pxfLong:
    case pxfTime:
    case pxfAutoInc:
        return length == 4;
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp:
        return length == 8;
    case pxfLogical:
        return length == 1;
    case pxfBCD:
        return length == 17;
    case pxfMemoBLOb:
    case pxfBLOb:
    case pxfFmtMemoBLOb:
    case pxfOLE:
    case pxfGraphic:
        return length >= 10 && length <= 250;
    default:
        return false;
    }
}

void silent(pxdoc_t*, int, const char*, void*) {}

QString dateText(qint64 days) {
    const QDate date = QDate::fromJulianDay(days + kJulianOffset);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

ParadoxReader::ParadoxReader(const QString& path) : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        invalid();
    const qint64 fileSize = m_file.size();
    const QByteArray start = m_file.read(0x78);
    if (start.size() < 0x58)
        invalid();
    m_recordSize = little16(start, 0x00);
    const int headerSize = little16(start, 0x02);
    const int fileType = static_cast<unsigned char>(start[0x04]);
    const int blockKilobytes = static_cast<unsigned char>(start[0x05]);
    const qint64 records = little32(start, 0x06);
    const int fileBlocks = little16(start, 0x0C);
    const int firstBlock = little16(start, 0x0E);
    const int fieldCount = little16(start, 0x21);
    const int version = static_cast<unsigned char>(start[0x39]);
    // From Paradox 4 on the header has a second part, with the code page, before the fields.
    const bool extended = version >= 5;
    if (extended && start.size() < 0x78)
        invalid();
    // Unencrypted tables have no key in either word (newer ones fill the first with
    // 0xFF00FF00); pxlib would decrypt any other value, on a damaged file endlessly.
    const quint32 firstKey = little32(start, 0x25);
    const quint32 encryption = (firstKey != 0 && firstKey != 0xFF00FF00u ? firstKey : 0) |
                               (extended ? little32(start, 0x5C) : 0);
    // Tables only (indexes are not), of Paradox 3 to 7, unencrypted.
    if ((fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) || version < 3 ||
        version > 12 || encryption != 0)
        invalid();
    if (blockKilobytes != 1 && blockKilobytes != 2 && blockKilobytes != 3 && blockKilobytes != 4 &&
        blockKilobytes != 8 && blockKilobytes != 16 && blockKilobytes != 32)
        invalid();
    const qint64 blockSize = qint64(blockKilobytes) * 1024;
    const int fieldInfo = extended ? 0x78 : 0x58;
    if (fieldCount < 1 || fieldCount > 255 || m_recordSize < 1 ||
        m_recordSize > blockSize - kBlockHeader || headerSize < fieldInfo + 2 * fieldCount ||
        headerSize > fileSize)
        invalid();

    // Field kinds and lengths, which together must make up the record.
    if (!m_file.seek(0))
        invalid();
    const QByteArray header = m_file.read(headerSize);
    if (header.size() != headerSize)
        invalid();
    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = static_cast<unsigned char>(header[fieldInfo + 2 * i]);
        const int length = static_cast<unsigned char>(header[fieldInfo + 2 * i + 1]);
        if (!validLength(type, length))
            invalid();
        m_fields.push_back({type, offset, length});
        offset += length;
    }
    if (offset != m_recordSize)
        invalid();
    // The names follow the table name; each must end inside the header.
    qsizetype names = fieldInfo + 2 * fieldCount + 4 + 4 * fieldCount + (version >= 12 ? 261 : 79);
    for (int i = 0; i < fieldCount; ++i) {
        if (names >= headerSize)
            invalid();
        const qsizetype end = header.indexOf('\0', names);
        if (end < 0 || end >= headerSize)
            invalid();
        names = end + 1;
    }

    // The data blocks, following the chain from the first: each inside the file, none twice.
    if (qint64(headerSize) + qint64(fileBlocks) * blockSize > fileSize)
        invalid();
    std::unordered_set<int> seen;
    qint64 counted = 0;
    for (int block = records > 0 ? firstBlock : 0; block != 0;) {
        if (block > fileBlocks || !seen.insert(block).second)
            invalid();
        const qint64 at = headerSize + qint64(block - 1) * blockSize;
        if (!m_file.seek(at))
            invalid();
        const QByteArray blockHeader = m_file.read(kBlockHeader);
        if (blockHeader.size() != kBlockHeader)
            invalid();
        const int nextBlock = little16(blockHeader, 0);
        const int lastOffset = littleSigned16(blockHeader, 4);
        int inBlock = 0;
        if (lastOffset >= 0) {
            if (lastOffset % m_recordSize != 0)
                invalid();
            inBlock = lastOffset / m_recordSize + 1;
            if (qint64(inBlock) * m_recordSize > blockSize - kBlockHeader)
                invalid();
        }
        if (inBlock > 0)
            m_blocks.push_back({at + kBlockHeader, inBlock});
        counted += inBlock;
        block = nextBlock;
    }
    if (counted != records)
        invalid();
    m_records = records;

    bool known = false;
    m_codePage = CodePages::fromParadoxCodePage(extended ? little16(header, 0x6A) : 0, &known);
    m_codePageKnown = known;

    // pxlib reads the header once more; it must see the table just checked.
    m_px = PX_new2(silent, nullptr, nullptr, nullptr);
    if (!m_px)
        invalid();
    if (PX_open_file(m_px, QFile::encodeName(path).constData()) < 0) {
        release();
        invalid();
    }
    m_opened = true;
    // The destructor does not run for a constructor that throws.
    const auto refuse = [this] {
        release();
        invalid();
    };
    if (PX_get_num_fields(m_px) != fieldCount || PX_get_recordsize(m_px) != m_recordSize ||
        PX_get_num_records(m_px) != records || m_px->px_head->px_encryption != 0)
        refuse();
    pxfield_t* fields = PX_get_fields(m_px);
    for (int i = 0; i < fieldCount; ++i)
        if (!fields || static_cast<unsigned char>(fields[i].px_ftype) != m_fields[i].type ||
            fields[i].px_flen != m_fields[i].length)
            refuse();
}

ParadoxReader::~ParadoxReader() {
    release();
}

void ParadoxReader::release() {
    if (!m_px)
        return;
    if (m_opened)
        PX_close(m_px);
    PX_delete(m_px);
    m_px = nullptr;
    m_opened = false;
}

bool ParadoxReader::next() {
    if (m_position + 1 >= m_records) {
        m_position = m_records;
        m_record = nullptr;
        return false;
    }
    ++m_position;
    if (m_inBlock < 0 || m_inBlock + 1 >= m_blocks[m_block].records) {
        if (m_inBlock >= 0)
            ++m_block;
        const Block& block = m_blocks[m_block];
        const qint64 bytes = qint64(block.records) * m_recordSize;
        if (!m_file.seek(block.start))
            invalid();
        m_blockData = m_file.read(bytes);
        if (m_blockData.size() != bytes)
            invalid();
        m_inBlock = 0;
    } else {
        ++m_inBlock;
    }
    m_record = m_blockData.constData() + qint64(m_inBlock) * m_recordSize;
    return true;
}

QString ParadoxReader::note() const {
    return m_codePageKnown ? QString() : CodePages::unknownNote();
}

QString ParadoxReader::text(int index) const {
    if (!m_record)
        return {};
    const Field& field = m_fields[static_cast<size_t>(index)];
    // pxlib takes the data as writable, though it only reads it.
    char* data = const_cast<char*>(m_record) + field.offset;
    // A field of zero bytes is empty, whatever its kind.
    bool empty = true;
    for (int i = 0; i < field.length && empty; ++i)
        empty = data[i] == 0;
    if (empty)
        return {};
    switch (field.type) {
    case pxfAlpha: {
        qsizetype length = 0;
        while (length < field.length && data[length] != '\0')
            ++length;
        return CodePages::decode(QByteArrayView(data, length), m_codePage);
    }
    case pxfShort: {
        short value = 0;
        return PX_get_data_short(m_px, data, field.length, &value) > 0 ? QString::number(value)
                                                                       : QString();
    }
    case pxfLong:
    case pxfAutoInc: {
        long value = 0;
        return PX_get_data_long(m_px, data, field.length, &value) > 0 ? QString::number(value)
                                                                      : QString();
    }
    case pxfDate: {
        long value = 0;
        return PX_get_data_long(m_px, data, field.length, &value) > 0 ? dateText(value) : QString();
    }
    case pxfTime: {
        long value = 0;
        if (PX_get_data_long(m_px, data, field.length, &value) <= 0)
            return {};
        const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(value));
        return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
    }
    case pxfNumber:
    case pxfCurrency: {
        double value = 0;
        return PX_get_data_double(m_px, data, field.length, &value) > 0
                   ? FieldValues::formatNumber(value)
                   : QString();
    }
    case pxfTimestamp: {
        double value = 0;
        if (PX_get_data_double(m_px, data, field.length, &value) <= 0)
            return {};
        // Milliseconds since the start of day 1.
        const double days = value / 86400000.0;
        if (!(days > 0 && days < 4e6))
            return {};
        const auto day = static_cast<qint64>(days);
        const auto ms = static_cast<int>(value - double(day) * 86400000.0);
        const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
        const QString date = dateText(day);
        if (date.isEmpty())
            return {};
        return time.isValid() ? date + u' ' + time.toString(QStringLiteral("hh:mm:ss")) : date;
    }
    case pxfLogical: {
        char value = 0;
        if (PX_get_data_byte(m_px, data, field.length, &value) <= 0)
            return {};
        return value ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    }
    default:
        // Blobs, memos and raw bytes hold no text this import takes; packed decimals (BCD)
        // do not occur in address tables and are left empty too.
        return {};
    }
}
