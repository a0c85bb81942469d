/*
 * Queues records as typed slot values and writes them through a prepared INSERT, one record per
 * statement or, for large imports, 64 per statement. The constructor fixes the column list: the
 * caller's fields in the given order, then each auto-increment field other than the rowid key,
 * numbered here from the column's current maximum. setText() and setLogical() fill the record
 * current() points at, insert() checks required fields and queues it, and a full queue is written;
 * a failed batch is retried record by record to find the refused one. The page cache is enlarged
 * for the work and put back by finish() or the destructor.
 */
#include "core/foundations/BulkInsert.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"

#include <QDate>
#include <QTime>
#include <limits>
#include <sqlite3.h>

namespace {

QuillonError storeError(sqlite3* db) {
    return StoreAccess::storeError(db);
}

bool isTextKind(FieldKind kind) {
    return kind == FieldKind::Text || kind == FieldKind::Picture || kind == FieldKind::Memo;
}

// The key field the store keeps as SQLite's rowid, as Table keeps it.
int rowidField(const Table& table) {
    // Only a primary index on exactly one auto-increment field counts; that field is left out of
    // every INSERT so SQLite gives it the rowid, while other auto-increment fields get numbers
    // from m_counters.
    for (const IndexDef& index : table.indexes()) {
        const QStringList names = index.fieldNames();
        if (!index.primary || names.size() != 1)
            continue;
        const int field = table.findField(names.first());
        if (field >= 0 && table.fields()[field].kind == FieldKind::AutoInc)
            return field;
    }
    return -1;
}

// Any character up to code 32 counts as blank, so spaces, tabs and line breaks alone make a
// non-text field Null rather than a parse error.
bool blank(QStringView text) {
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

BulkInsert::BulkInsert(Table& table, const QList<int>& fields, qint64 expectedRecords)
    : m_table(table) {
    if (!table.isOpen())
        throw QuillonError(QStringLiteral("Die Tabelle ist nicht geöffnet."));
    const QList<FieldDef>& defs = table.fields();
    const int keyField = rowidField(table);
    QStringList columns;
    for (int field : fields) {
        if (field < 0 || field >= defs.size())
            throw QuillonError(QStringLiteral("Feldnummer %1 gibt es nicht.").arg(field));
        if (defs[field].kind == FieldKind::AutoInc)
            throw QuillonError(QStringLiteral("Das Feld „%1“ vergibt die Tabelle selbst; es kann "
                                              "nicht gesetzt werden.")
                                   .arg(defs[field].name));
        // Each field is compared with every slot already taken, so naming a field twice is refused
        // before any statement is prepared.
        for (const Slot& slot : m_slots)
            if (slot.field == field)
                throw QuillonError(
                    QStringLiteral("Das Feld „%1“ ist doppelt genannt.").arg(defs[field].name));
        Slot slot;
        slot.field = field;
        m_slots.push_back(slot);
        columns.append(quoteIdentifier(defs[field].name));
    }
    for (int i = 0; i < defs.size(); ++i) {
        if (defs[i].kind != FieldKind::AutoInc || i == keyField)
            continue;
        // ifnull turns the maximum of an empty table into 0, so the first record gets 1.
        qint64 last = 0;
        StoreAccess::forEachRow(table,
                                QStringLiteral("SELECT ifnull(max(%1),0) FROM %2")
                                    .arg(quoteIdentifier(defs[i].name), Table::recordsTable()),
                                {}, [&](sqlite3_stmt* row) {
                                    last = sqlite3_column_int64(row, 0);
                                    return false;
                                });
        // The counter remembers its position within one record's columns: with three caller fields
        // the first counter sits at position 3 and bindRow binds it at firstColumn + 3.
        m_counters.emplace_back(static_cast<int>(columns.size()), last);
        columns.append(quoteIdentifier(defs[i].name));
    }
    const auto prepare = [&](int rows) {
        QString sql;
        // With no caller fields and no counters there is nothing to bind, and only the
        // single-record statement is used.
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Table::recordsTable());
        } else {
            // One group of marks per record: three columns give "(?, ?, ?)", repeated rows times
            // and joined by commas.
            const QString marks =
                u'(' + QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?)");
            QStringList values;
            for (int i = 0; i < rows; ++i)
                values.append(marks);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                      .arg(Table::recordsTable(), columns.join(QStringLiteral(", ")),
                           values.join(QStringLiteral(", ")));
        }
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        // PERSISTENT because the statement is stepped and reset for every record or batch of the
        // import.
        if (sqlite3_prepare_v3(StoreAccess::connection(table), utf8.constData(),
                               static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK)
            throw storeError(StoreAccess::connection(table));
        return statement;
    };
    m_statement = prepare(1);
    int rows = 1;
    const int variables =
        sqlite3_limit(StoreAccess::connection(table), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // The batch is used only for at least 1024 expected records and when its variables fit the
    // connection's limit (queried, not changed, by passing -1): three columns need 3 × 64 = 192
    // variables.
    if (expectedRecords >= kBatchRows * 16 && !columns.isEmpty() &&
        columns.size() * kBatchRows <= variables) {
        // Without the many-record statement the records go one at a time.
        try {
            m_batchStatement = prepare(kBatchRows);
            rows = kBatchRows;
        } catch (const QuillonError&) {
        }
    }
    // Every queued record starts as a copy of m_slots: the fields set, every value Null.
    m_rows.assign(static_cast<size_t>(rows), m_slots);
    m_tags.assign(static_cast<size_t>(rows), -1);
    // Comes last, after every step that can throw, so a failed constructor never leaves the cache
    // enlarged or indexes set aside.
    setAsideIndexes(expectedRecords);
}

BulkInsert::~BulkInsert() {
    sqlite3_finalize(m_statement);
    sqlite3_finalize(m_batchStatement);
    // Records still held back are dropped: only finish() writes them.
    if (!m_finished)
        restoreCache();
}

void BulkInsert::restoreCache() {
    try {
        StoreAccess::execute(m_table, QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize));
    } catch (...) {
    }
}

void BulkInsert::setAsideIndexes(qint64 expectedRecords) {
    // The old cache size is read first so restoreCache() can set it again; -16384 asks SQLite for
    // 16384 KiB of pages.
    StoreAccess::forEachRow(m_table, QStringLiteral("PRAGMA cache_size"), {},
                            [&](sqlite3_stmt* row) {
                                m_cacheSize = sqlite3_column_int64(row, 0);
                                return false;
                            });
    // Room for the pages of a large import, instead of spilling them to the file midway.
    StoreAccess::execute(m_table, QStringLiteral("PRAGMA cache_size = -16384"));
    m_table.setIndexesAsideFor(expectedRecords);
}

void BulkInsert::finish() {
    if (m_finished)
        return;
    // Marked before writing, so a throw from writeHeldBack() still ends the work and later
    // insert() calls are refused.
    m_finished = true;
    if (m_storeFailed) {
        restoreCache();
        return;
    }
    try {
        writeHeldBack();
    } catch (...) {
        restoreCache();
        throw;
    }
    restoreCache();
}

void BulkInsert::setLogical(int slot, bool value) {
    Slot& s = current().at(static_cast<size_t>(slot));
    // A field of another kind gets the words through setText(), with its limits and errors.
    if (m_table.fields()[s.field].kind != FieldKind::Logical)
        return setText(slot, value ? u"Wahr" : u"Falsch");
    s.bound = Slot::Bound::Integer;
    s.integer = value ? 1 : 0;
}

namespace {

// QStringView::toUtf8 without a new array for every value: the slot's array is reused.
// Encodes into the buffer, which only ever grows, and gives the length of the encoding: a
// large import encodes every value of every record, and sizing the buffer twice per value
// cost as much as the encoding.
qsizetype encodeUtf8(QStringView text, QByteArray& out) {
    // Three bytes per UTF-16 unit is the most the encoding needs: a BMP character takes at most
    // three, a surrogate pair four for two units. "é" gives the two bytes C3 A9.
    if (out.size() < text.size() * 3)
        out.resize(text.size() * 3);
    char* const start = out.data();
    auto* p = reinterpret_cast<unsigned char*>(start);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t u = text[i].unicode();
        if (u < 0x80) {
            *p++ = static_cast<unsigned char>(u);
            continue;
        }
        if (u < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                u = QChar::surrogateToUcs4(static_cast<char16_t>(u), text[i + 1].unicode());
                ++i;
                *p++ = static_cast<unsigned char>(0xF0 | (u >> 18));
                *p++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
                *p++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
                *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
                continue;
            }
            u = QChar::ReplacementCharacter; // a lone surrogate has no UTF-8 form
        }
        *p++ = static_cast<unsigned char>(0xE0 | (u >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
    }
    // The buffer may be longer than this value; the slot's length marks where the value ends.
    return reinterpret_cast<char*>(p) - start;
}

} // namespace

void BulkInsert::setText(int slot, QStringView text) {
    Slot& s = current().at(static_cast<size_t>(slot));
    const FieldDef& field = m_table.fields()[s.field];
    // Anything the quick paths below do not take goes through the store's own conversion,
    // so the error the user sees is the one Table::setText gives.
    const auto refuse = [&] {
        // fromText is expected to throw the store's own message for the text; the generic message
        // follows only when it does not.
        FieldValues::fromText(field, text.toString());
        throw QuillonError(QStringLiteral("„%1“ ist kein gültiger Wert für das Feld „%2“.")
                               .arg(text.toString(), field.name));
    };
    if (isTextKind(field.kind)) {
        // An empty text is stored as Null, not as an empty string.
        if (text.isEmpty()) {
            s.bound = Slot::Bound::Null;
            return;
        }
        // Lengths count UTF-16 units; a Picture field takes at most 2, a Text field its size, a
        // Memo any length.
        const int limit = field.kind == FieldKind::Picture ? 2 : field.size;
        if (field.kind != FieldKind::Memo && text.size() > limit)
            refuse();
        s.length = encodeUtf8(text, s.text);
        s.bound = Slot::Bound::Text;
        return;
    }
    if (blank(text)) {
        s.bound = Slot::Bound::Null;
        return;
    }
    const QString value = text.toString();
    switch (field.kind) {
    case FieldKind::Integer: {
        qint64 v = 0;
        // Values outside the 32-bit range, such as 3000000000, are refused even though the slot
        // holds 64 bits.
        if (!FieldValues::parseGroupedInteger(value, &v) ||
            v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            refuse();
        s.bound = Slot::Bound::Integer;
        s.integer = v;
        return;
    }
    case FieldKind::Logical: {
        bool v = false;
        if (!FieldValues::parseLogical(value, &v))
            refuse();
        s.bound = Slot::Bound::Integer;
        s.integer = v ? 1 : 0;
        return;
    }
    case FieldKind::Float:
    case FieldKind::Currency: {
        double v = 0;
        if (!FieldValues::parseNumber(value, &v))
            refuse();
        s.bound = Slot::Bound::Real;
        s.real = v;
        return;
    }
    case FieldKind::Date: {
        QDate v;
        if (!FieldValues::parseDate(value, &v))
            refuse();
        // Dates and times are stored as text, dates in ISO order and times as "hh:mm:ss"; the
        // slot's array is replaced only once the parse succeeded.
        s.text = v.toString(Qt::ISODate).toUtf8();
        s.length = s.text.size();
        s.bound = Slot::Bound::Text;
        return;
    }
    case FieldKind::Time: {
        QTime v;
        if (!FieldValues::parseTime(value, &v))
            refuse();
        s.text = v.toString(QStringLiteral("hh:mm:ss")).toUtf8();
        s.length = s.text.size();
        s.bound = Slot::Bound::Text;
        return;
    }
    // AutoInc fields, and any kind not handled above, cannot take a value.
    default:
        throw QuillonError(QStringLiteral("Das Feld „%1“ vergibt die Tabelle selbst; es kann "
                                          "nicht gesetzt werden.")
                               .arg(field.name));
    }
}

void BulkInsert::checkRequired(const std::vector<Slot>& row) const {
    const QList<FieldDef>& defs = m_table.fields();
    // A required field that is not among the slots can never be set, so every record is refused
    // for it.
    for (int i = 0; i < defs.size(); ++i) {
        if (!defs[i].required || defs[i].kind == FieldKind::AutoInc)
            continue;
        bool set = false;
        for (const Slot& slot : row)
            set = set || (slot.field == i && slot.bound != Slot::Bound::Null);
        if (!set)
            throw QuillonError(
                QStringLiteral("Das Feld „%1“ muss einen Wert haben.").arg(defs[i].name));
    }
}

void BulkInsert::bindRow(sqlite3_stmt* statement, int firstColumn, const std::vector<Slot>& row,
                         qint64 counterOffset) {
    for (size_t i = 0; i < row.size(); ++i) {
        const Slot& slot = row[i];
        const int column = firstColumn + static_cast<int>(i);
        switch (slot.bound) {
        case Slot::Bound::Null:
            sqlite3_bind_null(statement, column);
            break;
        case Slot::Bound::Integer:
            sqlite3_bind_int64(statement, column, slot.integer);
            break;
        case Slot::Bound::Real:
            sqlite3_bind_double(statement, column, slot.real);
            break;
        case Slot::Bound::Text:
            // SQLITE_STATIC binds without a copy, so the slot's array must stay as it is until the
            // statement has stepped; a queued record is rewritten only after it was written and
            // cleared.
            sqlite3_bind_text(statement, column, slot.text.constData(),
                              static_cast<int>(slot.length), SQLITE_STATIC);
            break;
        }
    }
    // Each row of a batch gets its own number: last 41 and batch row 2 give 44.
    for (auto& [column, last] : m_counters)
        sqlite3_bind_int64(statement, firstColumn + column, last + 1 + counterOffset);
}

void BulkInsert::clearRow(std::vector<Slot>& row) {
    // Only the bound kind is reset; the text arrays stay for encodeUtf8 to reuse.
    for (Slot& slot : row)
        slot.bound = Slot::Bound::Null;
}

namespace {

// Errors that refuse the record itself; the statement is undone and the transaction goes on.
bool refusesTheRecord(int code) {
    // Masking keeps SQLite's primary code of an extended one.
    switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

} // namespace

QuillonError BulkInsert::stepError(sqlite3_stmt* statement) {
    sqlite3* db = StoreAccess::connection(m_table);
    // The code and message are taken before the reset.
    const int code = sqlite3_extended_errcode(db);
    const QuillonError error = storeError(db);
    sqlite3_reset(statement);
    if (refusesTheRecord(code))
        return error;
    // A full disk or an I/O error may end the transaction inside the store; going on would
    // write the rest record by record, each kept on its own.
    m_storeFailed = true;
    for (auto& held : m_rows)
        clearRow(held);
    m_filled = 0;
    throw StoreFailure(error.message());
}

void BulkInsert::writeRow(size_t row) {
    bindRow(m_statement, 1, m_rows[row], 0);
    if (sqlite3_step(m_statement) != SQLITE_DONE)
        throw RowError(stepError(m_statement).message(), m_tags[row]);
    sqlite3_reset(m_statement);
    // Counters and the written count move only after a successful step, so a refused record uses
    // no number.
    for (auto& counter : m_counters)
        ++counter.second;
    ++m_inserted;
    m_lastKey = sqlite3_last_insert_rowid(StoreAccess::connection(m_table));
    m_lastTag = m_tags[row];
}

// Writes the held-back records one by one, up to a refused one.
void BulkInsert::writeHeldBack() {
    const int filled = m_filled;
    // Zeroed before writing, so after a throw current() is row 0 again. With 64 queued and row 10
    // refused, rows 0 to 9 are written, the RowError carries row 10's tag and rows 11 to 63 are
    // dropped.
    m_filled = 0;
    for (int row = 0; row < filled; ++row) {
        try {
            writeRow(static_cast<size_t>(row));
        } catch (...) {
            for (auto& held : m_rows)
                clearRow(held);
            throw;
        }
        clearRow(m_rows[static_cast<size_t>(row)]);
    }
}

void BulkInsert::insert(qint64 tag) {
    if (m_finished || m_storeFailed)
        throw QuillonError(QStringLiteral("Der Import ist schon abgeschlossen."));
    // A record missing a required value throws before it is queued and stays current with its
    // values.
    checkRequired(current());
    m_tags[static_cast<size_t>(m_filled)] = tag;
    ++m_filled;
    if (m_filled < static_cast<int>(m_rows.size()))
        return;
    if (!m_batchStatement)
        return writeHeldBack();
    // Record r's values start at column 1 + r × perRow: with four values per record, row 2 binds
    // columns 9 to 12.
    const int perRow = static_cast<int>(m_slots.size() + m_counters.size());
    for (size_t row = 0; row < m_rows.size(); ++row)
        bindRow(m_batchStatement, 1 + static_cast<int>(row) * perRow, m_rows[row],
                static_cast<qint64>(row));
    if (sqlite3_step(m_batchStatement) != SQLITE_DONE) {
        // A refused batch returns here; a store failure throws StoreFailure.
        stepError(m_batchStatement);
        // The statement changed nothing; one by one finds the record that was refused.
        return writeHeldBack();
    }
    sqlite3_reset(m_batchStatement);
    for (auto& counter : m_counters)
        counter.second += static_cast<qint64>(m_rows.size());
    m_inserted += static_cast<qint64>(m_rows.size());
    // For a multi-row INSERT this is the rowid of the batch's last record, whose tag is the last
    // one queued.
    m_lastKey = sqlite3_last_insert_rowid(StoreAccess::connection(m_table));
    m_lastTag = m_tags.back();
    m_filled = 0;
    for (auto& row : m_rows)
        clearRow(row);
}
