/*
 * Checks a dBase or FoxPro table's header and field descriptors itself, then reads its records
 * through shapelib and turns each field of the current record into text. The constructor validates
 * the version, the header and record lengths and every descriptor, cuts the record count to what
 * the file holds, picks the code page from the header, and opens the table through a hook that
 * uses the exact path. When a memo field exists, it also opens the memo file beside the table.
 * next() walks the records and skips deleted ones; text() then formats one field by its type, and
 * memo fields are read from the memo file.
 */
#include "core/import/DbaseReader.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <cstdio>
#include <cstring>
#include <shapefil.h>

namespace {

// The fixed header and each field descriptor are both 32 bytes long; descriptors follow the header
// until a 0x0D byte.
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
// No memo of an address table comes near this; a larger length is a damaged memo file.
constexpr qint64 kMaxMemo = 1 << 20;

// Every format check in this file ends here, so any damaged table yields the same error text.
[[noreturn]] void invalid() {
    throw QuillonError(TableFiles::invalidFormat());
}

// Bytes are read as unsigned so that those above 127 do not sign-extend into the higher bits; e.g.
// bytes 01 02 00 00 give 513.
quint32 little32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 little16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | u[1] << 8);
}

// The same four bytes read with the first one highest, the order the FoxPro memo header uses for
// its lengths.
quint32 big32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[3]) | quint32(u[2]) << 8 | quint32(u[1]) << 16 | quint32(u[0]) << 24;
}

// Version bytes treated as FoxPro: their memo file is .FPT with a big-endian header, and their B
// fields are 8-byte doubles.
bool isFoxProVersion(unsigned char version) {
    return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 ||
           version == 0xFB;
}

// The version bytes the constructor accepts; a table whose first byte is any other value is
// refused.
bool isKnownVersion(unsigned char version) {
    switch (version) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB:
        return true;
    default:
        return false;
    }
}

// The lengths the kinds with a binary or fixed form must have; 0 where any length goes.
int fixedLength(char type, bool foxPro) {
    switch (type) {
    case 'D':
    case 'T':
    case 'Y':
        return 8;
    case 'L':
        return 1;
    case 'I':
        return 4;
    case 'B':
        // B fields must have 8 bytes in FoxPro tables and 10 in the others.
        return foxPro ? 8 : 10;
    default:
        return 0;
    }
}

// Drops bytes up to code 32 at both ends; an all-blank field gives an empty view.
QByteArrayView trimmedBytes(QByteArrayView bytes) {
    qsizetype start = 0;
    qsizetype end = bytes.size();
    while (start < end && static_cast<unsigned char>(bytes[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(bytes[end - 1]) <= 32)
        --end;
    return bytes.sliced(start, end - start);
}

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// With 0 decimals the value is parsed as an integer first so that large values keep every digit,
// e.g. "  42" gives 42. Decimals, or a failed integer parse, fall back to a double, e.g. " 12.50"
// with 2 decimals gives 12.5 passed to FieldValues::formatNumber.
QString numberText(QByteArrayView raw, int decimals) {
    const QByteArrayView digits = trimmedBytes(raw);
    if (digits.isEmpty())
        return {};
    bool ok = false;
    if (decimals == 0) {
        const qint64 whole = digits.toLongLong(&ok);
        if (ok)
            return QString::number(whole);
    }
    const double value = digits.toDouble(&ok);
    // Stars fill a field whose value did not fit; such a field holds no number.
    return ok ? FieldValues::formatNumber(value) : QString();
}

// Swallows shapelib's error messages; failures are seen from its return values instead.
void silent(const char*) {}

// shapelib derives the file name from the table's base name and tries ".dbf" and ".DBF"
// only; the file chosen may spell its extension in any case, so the table is opened by the
// exact name given, read-only. Other files (its code-page file) are not read.
thread_local const char* t_tablePath = nullptr;

// Refuses any name not ending in .dbf (in any case), and any call outside the constructor's open,
// where t_tablePath is null. The mode argument is ignored, since the file is always opened "rb".
// The result is a FILE* with a 64 KiB buffer, or null when fopen fails.
SAFile openExact(const char* name, const char*) {
    const char* dot = std::strrchr(name, '.');
    if (!t_tablePath || !dot || QByteArrayView(dot).compare(".dbf", Qt::CaseInsensitive) != 0)
        return nullptr;
    FILE* file = std::fopen(t_tablePath, "rb");
    // Records are read one after the other: a large buffer turns them into few reads.
    if (file)
        std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return reinterpret_cast<SAFile>(file);
}

// m_dbf is kept untyped in the header; this gives it back shapelib's handle type.
DBFHandle handle(void* dbf) {
    return static_cast<DBFHandle>(dbf);
}

} // namespace

// The first 32 bytes are read directly so that the version and the lengths are checked before
// shapelib sees the file.
DbaseReader::DbaseReader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        invalid();
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(kHeaderSize);
    if (head.size() != kHeaderSize)
        invalid();
    const auto version = static_cast<unsigned char>(head[0]);
    const qint64 headerRecords = little32(head.constData() + 4);
    const int headerLength = little16(head.constData() + 8);
    const int recordLength = little16(head.constData() + 10);
    // headerLength must exceed 32, leaving room for at least the terminator byte, and may not
    // exceed the file size.
    if (!isKnownVersion(version) || headerLength < kHeaderSize + 1 || headerLength > fileSize ||
        recordLength < 1)
        invalid();
    m_foxPro = isFoxProVersion(version);

    if (!file.seek(0))
        invalid();
    const QByteArray header = file.read(headerLength);
    if (header.size() != headerLength)
        invalid();
    // Offsets start at 1 because byte 0 of every record is the deletion flag.
    int offset = 1;
    qsizetype at = kHeaderSize;
    // Each descriptor gives its type at byte 11, its length at byte 16 and its decimals at byte
    // 17.
    for (;; at += kDescriptorSize) {
        if (at >= header.size())
            invalid(); // no terminator inside the header
        if (header[at] == '\x0D')
            break;
        // A descriptor cut off by the end of the header is refused rather than read past.
        if (at + kDescriptorSize > header.size())
            invalid();
        const char* descriptor = header.constData() + at;
        Field field;
        field.type = descriptor[11];
        field.length = static_cast<unsigned char>(descriptor[16]);
        field.decimals = static_cast<unsigned char>(descriptor[17]);
        field.offset = offset;
        // A zero length or a control character as type means a damaged descriptor.
        if (field.length == 0 || field.type < 0x20)
            invalid();
        if (const int fixed = fixedLength(field.type, m_foxPro);
            fixed != 0 && field.length != fixed)
            invalid();
        // A memo pointer is either 10 characters of text or a 4-byte binary block number, the two
        // forms memoText accepts.
        if (field.type == 'M' && field.length != 10 && field.length != 4)
            invalid();
        offset += field.length;
        m_fields.push_back(field);
    }
    // At least one field is needed, and offset (1 plus all field lengths) must equal recordLength.
    // The record count then comes from integer division, e.g. 120 claimed records, a 97-byte
    // header, 40-byte records and a 4097-byte file keep (4097 − 97) / 40 = 100.
    if (m_fields.empty() || offset != recordLength)
        invalid();
    // Never more records than the file holds after its header, whatever the header claims.
    m_records = std::min(headerRecords, (fileSize - headerLength) / recordLength);
    // An unknown language driver byte leaves Windows-1252 in use and makes note() report it.
    bool known = true;
    m_codePage = CodePages::fromDbaseLanguageDriver(static_cast<unsigned char>(head[29]), &known);
    m_codePageKnown = known;
    file.close();

    // shapelib reads the table through hooks: errors are silenced, and FOpen goes to openExact.
    // openExact takes the path from t_tablePath, which is set only while DBFOpenLL runs; encoded
    // holds those bytes until the pointer is cleared.
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = silent;
    hooks.FOpen = openExact;
    const QByteArray encoded = QFile::encodeName(path);
    t_tablePath = encoded.constData();
    m_dbf = DBFOpenLL(encoded.constData(), "rb", &hooks);
    t_tablePath = nullptr;
    // shapelib must count at least the records accepted above, or next() could ask for a record it
    // does not have. The handle is closed here because a constructor that throws never reaches its
    // destructor.
    if (!m_dbf || DBFGetRecordCount(handle(m_dbf)) < m_records) {
        if (m_dbf)
            DBFClose(handle(m_dbf));
        m_dbf = nullptr;
        invalid();
    }

    // The memo file is looked for only when some field has type M. Its name is the table's base
    // name with .FPT for FoxPro versions and .DBT otherwise, passed through FileNames::resolve.
    bool hasMemo = false;
    for (const Field& field : m_fields)
        hasMemo = hasMemo || field.type == 'M';
    if (hasMemo) {
        const QFileInfo info(path);
        const QString base = info.absolutePath() + u'/' + FileNames::baseName(info.fileName());
        const QString memoPath =
            FileNames::resolve(base + (m_foxPro ? QStringLiteral(".FPT") : QStringLiteral(".DBT")));
        m_memo.setFileName(memoPath);
        // If the memo file cannot be opened, or is shorter than 8 bytes, m_memo stays closed and
        // memoText returns empty text for every memo.
        if (m_memo.open(QIODevice::ReadOnly)) {
            const QByteArray memoHead = m_memo.read(512);
            if (memoHead.size() < 8) {
                m_memo.close();
            } else if (m_foxPro) {
                // FoxPro stores the block size big-endian in bytes 6 and 7, and the three dBase IV
                // versions store it little-endian at byte 20 when the header is long enough. Other
                // versions, and a size of 0, use 512.
                m_memoBlockSize = quint16((static_cast<unsigned char>(memoHead[6]) << 8) |
                                          static_cast<unsigned char>(memoHead[7]));
            } else if (version == 0x8B || version == 0x8E || version == 0xCB) {
                m_memoDbase4 = true;
                if (memoHead.size() >= 22)
                    m_memoBlockSize = little16(memoHead.constData() + 20);
            }
            if (m_memoBlockSize <= 0)
                m_memoBlockSize = 512;
        }
    }
}

DbaseReader::~DbaseReader() {
    if (m_dbf)
        DBFClose(handle(m_dbf));
}

// m_position starts at -1, so the first call reads record 0. At the end m_position is left at
// m_records and m_record becomes null, so later calls return false and text() gives empty text.
bool DbaseReader::next() {
    while (m_position + 1 < m_records) {
        ++m_position;
        m_record = DBFReadTuple(handle(m_dbf), static_cast<int>(m_position));
        if (!m_record)
            invalid();
        // Every dBase program hides the records marked as deleted.
        if (m_record[0] != '*')
            return true;
    }
    m_record = nullptr;
    m_position = m_records;
    return false;
}

QString DbaseReader::note() const {
    return m_codePageKnown ? QString() : CodePages::unknownNote();
}

// A 4-byte pointer is a little-endian block number; any other length holds the number as text. A
// blank pointer, block 0 or a closed memo file means no memo, while an unreadable or negative
// number means a damaged table. The memo starts at block × block size, e.g. block 3 with 64-byte
// blocks starts at byte 192.
QString DbaseReader::memoText(QByteArrayView pointer) const {
    qint64 block = 0;
    if (pointer.size() == 4) {
        block = little32(pointer.data());
    } else {
        const QByteArrayView digits = trimmedBytes(pointer);
        if (digits.isEmpty())
            return {};
        bool ok = false;
        block = digits.toLongLong(&ok);
        if (!ok || block < 0)
            invalid();
    }
    if (block == 0 || !m_memo.isOpen())
        return {};
    const qint64 start = block * m_memoBlockSize;
    if (start >= m_memo.size() || !m_memo.seek(start))
        invalid();
    QByteArray text;
    if (m_foxPro || m_memoDbase4) {
        const QByteArray head = m_memo.read(8);
        if (head.size() != 8)
            invalid();
        // FoxPro: type and length, big-endian; dBase IV: a marker and the length with itself.
        qint64 length =
            m_foxPro ? big32(head.constData() + 4) : qint64(little32(head.constData() + 4)) - 8;
        // The length may not exceed kMaxMemo and must fit in the file after the 8-byte header. For
        // dBase IV the stored length counts the header itself, so a stored 20 gives 12 bytes of
        // text.
        if (length < 0 || length > kMaxMemo || start + 8 + length > m_memo.size())
            invalid();
        text = m_memo.read(length);
        if (text.size() != length)
            invalid();
    } else {
        // dBase III: the text runs to the end-of-file mark.
        const qint64 room = std::min(kMaxMemo, m_memo.size() - start);
        text = m_memo.read(room);
        if (text.size() != room)
            invalid();
        // At most kMaxMemo bytes are read, fewer near the end of the file. The text stops at the
        // first 0x1A byte, or keeps all that was read when there is none.
        const qsizetype end = text.indexOf('\x1A');
        if (end >= 0)
            text.truncate(end);
    }
    return CodePages::decode(text, m_codePage);
}

// Gives empty text when no record is current. index must lie below fieldCount().
QString DbaseReader::text(int index) const {
    if (!m_record)
        return {};
    const Field& field = m_fields[static_cast<size_t>(index)];
    const char* data = m_record + field.offset;
    const QByteArrayView raw(data, field.length);
    switch (field.type) {
    case 'C':
        // Character fields are padded with blanks, which the text form drops anyway.
        return CodePages::decode(trimmedBytes(raw), m_codePage);
    case 'N':
    case 'F':
        return numberText(raw, field.decimals);
    // Only T, t, Y and y (true) or F, f, N and n (false) are understood; any other byte gives
    // empty text.
    case 'L':
        switch (data[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return QStringLiteral("Wahr");
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return QStringLiteral("Falsch");
        default:
            return {};
        }
    case 'D': {
        // A date needs exactly 8 digits after trimming, read as yyyyMMdd; a blank date or an
        // impossible one gives empty text.
        const QByteArrayView digits = trimmedBytes(raw);
        return digits.size() == 8 ? dateText(QDate::fromString(QString::fromLatin1(digits),
                                                               QStringLiteral("yyyyMMdd")))
                                  : QString();
    }
    case 'M':
        return memoText(raw);
    case 'I':
        return QString::number(static_cast<qint32>(little32(data)));
    case 'Y': {
        // Y holds a 64-bit little-endian integer in ten-thousandths, e.g. 125000 gives 12.5.
        const qint64 units = qint64(quint64(little32(data)) | quint64(little32(data + 4)) << 32);
        return FieldValues::formatNumber(static_cast<double>(units) / 10000.0);
    }
    case 'T': {
        // T holds a Julian day number and milliseconds since midnight, each a 32-bit integer. Day
        // 0 or less gives empty text, and an invalid time leaves only the date.
        const qint64 day = static_cast<qint32>(little32(data));
        const qint64 ms = static_cast<qint32>(little32(data + 4));
        if (day <= 0)
            return {};
        const QDate date = QDate::fromJulianDay(day);
        const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
        if (!date.isValid())
            return {};
        return dateText(date) +
               (time.isValid() ? u' ' + time.toString(QStringLiteral("hh:mm:ss")) : QString());
    }
    case 'B': {
        // B is read as a raw 8-byte double only for FoxPro versions; memcpy is used because the
        // field's position in the record has no alignment.
        if (!m_foxPro)
            return {};
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        return FieldValues::formatNumber(value);
    }
    default:
        return {}; // pictures, OLE objects and binary fields hold no text
    }
}
