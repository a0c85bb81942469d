/*
 * Implements Table, a cursor over one SQLite file. The file holds the records table plus
 * quillon_fields and quillon_indexes, which describe the fields and indexes by position. create
 * builds such a file beside the target and moves it into place. open takes StoreLock on the
 * folder, opens the connection, loads the schema and drops indexes the store would not build.
 * reloadKeys then reads the rowids of the records that pass the active filter, in the chosen
 * index's order, into m_keys. Navigation only moves m_pos within m_keys, and bookmarks are rowids.
 * Changing the index name, the filter or its switch first posts any pending edit through
 * requireBrowse, then reloads the keys and signals dataSetChanged. While m_disableCount is above
 * zero, currentChanged is not emitted and a change of the whole set is only remembered.
 */
#include "core/foundations/Table.h"

#include "core/foundations/ErrorTexts.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/GermanCollation.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/StoreStatement.h"
#include "core/foundations/TableSupport.h"
#include "core/foundations/TextHelpers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <QUuid>
#include <algorithm>
#include <sqlite3.h>

using namespace TableSupport;

void Table::create(const QString& path, const TableDefinition& definition) {
    validate(definition);
    const QList<FieldDef>& fields = definition.fields();
    // The field at rowidField, if any, is declared PRIMARY KEY AUTOINCREMENT; a negative value
    // means no field takes that role.
    const int rowidField = rowidFieldOf(fields, definition.indexes());

    // Built beside the target and moved into place, so a failure leaves no half table.
    const QString temporary =
        path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    sqlite3* db = openConnection(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        // The schema is built inside one transaction that is committed at the end.
        exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN;"
                                "CREATE TABLE quillon_fields(position INTEGER PRIMARY KEY, name "
                                "TEXT NOT NULL, kind TEXT NOT NULL, size INTEGER NOT NULL, "
                                "required INTEGER NOT NULL);"
                                "CREATE TABLE quillon_indexes(position INTEGER PRIMARY KEY, name "
                                "TEXT NOT NULL, fields TEXT NOT NULL, is_primary INTEGER NOT "
                                "NULL);"));
        QStringList columns;
        for (int i = 0; i < fields.size(); ++i) {
            const FieldDef& field = fields[i];
            QString column = quoteIdentifier(field.name) + u' ' + sqlType(field.kind);
            if (i == rowidField)
                column += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
            columns.append(column);
            // The loop counter is stored as the position, and loadSchema reads ORDER BY position,
            // so the field order survives.
            Statement insert(db, QStringLiteral("INSERT INTO quillon_fields VALUES (?,?,?,?,?)"));
            insert.bindAll({qint64(i), field.name, fieldKindName(field.kind), qint64(field.size),
                            qint64(field.required ? 1 : 0)});
            insert.step();
        }
        exec(db, QStringLiteral("CREATE TABLE %1 (%2);")
                     .arg(recordsTable(), columns.join(QStringLiteral(", "))));
        int position = 0;
        for (const IndexDef& index : definition.indexes()) {
            Statement insert(db, QStringLiteral("INSERT INTO quillon_indexes VALUES (?,?,?,?)"));
            insert.bindAll(
                {qint64(position), index.name, index.fields, qint64(index.primary ? 1 : 0)});
            insert.step();
            // A primary index on the rowid field is the rowid itself and gets no SQL index. Its
            // row in quillon_indexes is still written, so loadSchema sees it.
            const bool asRowid = index.primary && rowidField >= 0;
            if (!asRowid)
                exec(db, indexStatement(fields, index, position));
            ++position;
        }
        exec(db, QStringLiteral("COMMIT;"));
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(temporary);
        throw;
    }
    sqlite3_close(db);
    const QString target = FileNames::resolve(path);
    // QFile::rename fails when the destination exists, so an older table at the target is removed
    // first.
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        throw QuillonError(
            QStringLiteral("Die Tabelle „%1“ kann nicht angelegt werden.").arg(path));
    }
}

Table::Table(QObject* parent) : QObject(parent) {}

// Errors from close are swallowed because an exception leaving a destructor would terminate the
// program.
Table::~Table() {
    if (isOpen()) {
        try {
            close();
        } catch (...) {
        }
    }
}

void Table::setTableName(const QString& path) {
    // Closing first keeps the connection and the folder lock from belonging to another path than
    // m_path.
    if (isOpen())
        close();
    m_path = path;
}

void Table::requireOpen() const {
    if (!isOpen())
        throw QuillonError(QStringLiteral("Die Tabelle ist nicht geöffnet."));
}

void Table::open() {
    if (isOpen())
        return;
    const QString actual = FileNames::resolve(m_path);
    if (!QFileInfo::exists(actual))
        throw QuillonError(QStringLiteral("Die Tabelle „%1“ wurde nicht gefunden.").arg(m_path));
    m_folder = QFileInfo(actual).absolutePath();
    // The lock is released on every failure below and again by close.
    StoreLock::acquire(m_folder);
    try {
        // A table object lives on one thread, so its connection needs no locking of its own.
        m_db = openConnection(actual, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        FilterParser::registerFunctions(m_db);
        exec(m_db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"));
        loadSchema();
        setAsideOutdatedIndexes();
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        StoreLock::release(m_folder);
        throw;
    }
    // From here on, a failure goes through close, which finalises the statements, closes the
    // connection and releases the lock.
    m_state = State::Browse;
    try {
        if (m_filtered) {
            m_condition = FilterParser::compile(m_filterText, m_fields);
            m_appliedFilter = m_filterText;
        }
        reloadKeys();
    } catch (...) {
        close();
        throw;
    }
    // The cursor starts on the first record with bof set; eof is set only when there are no keys.
    setPosition(m_keys.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_keys.empty();
    emit stateChanged();
    notifyDataSet();
    emit afterOpen();
}

void Table::loadSchema() {
    m_fields.clear();
    m_indexes.clear();
    try {
        Statement fields(m_db, QStringLiteral("SELECT name, kind, size, required FROM "
                                              "quillon_fields ORDER BY position"));
        while (fields.step()) {
            FieldDef field;
            field.name = fields.textAt(0);
            // A kind name the program does not know makes the whole file unreadable. QuillonErrors
            // are rewrapped with the path, and a file without field rows is rejected.
            if (!fieldKindFromName(fields.textAt(1), &field.kind))
                throw QuillonError(QStringLiteral("unbekannte Feldart"));
            field.size = sqlite3_column_int(fields.get(), 2);
            field.required = sqlite3_column_int(fields.get(), 3) != 0;
            m_fields.append(field);
        }
        Statement indexes(m_db, QStringLiteral("SELECT name, fields, is_primary FROM "
                                               "quillon_indexes ORDER BY position"));
        while (indexes.step())
            m_indexes.append(
                {indexes.textAt(0), indexes.textAt(1), sqlite3_column_int(indexes.get(), 2) != 0});
    } catch (const QuillonError& error) {
        throw QuillonError(
            QStringLiteral("„%1“ ist keine lesbare Tabelle: %2").arg(m_path, error.message()));
    }
    if (m_fields.isEmpty())
        throw QuillonError(QStringLiteral("„%1“ ist keine lesbare Tabelle.").arg(m_path));
    m_rowidField = rowidFieldOf(m_fields, m_indexes);
}

void Table::close() {
    if (!isOpen())
        return;
    // sqlite3_close refuses to close while statements are still unfinalised, so the cached row
    // statement goes first.
    sqlite3_finalize(m_rowStatement);
    m_rowStatement = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
    StoreLock::release(m_folder);
    m_state = State::Inactive;
    m_keys.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_currentKey = -1;
    m_current.clear();
    m_buffer.clear();
    emit stateChanged();
    notifyDataSet();
    emit afterClose();
}

void Table::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

// With an index name set, this picks the first index whose name matches without regard to case;
// otherwise it picks the first primary index. It returns -1 when nothing matches, and the order
// then falls back to rowid.
int Table::chosenIndex() const {
    for (int i = 0; i < m_indexes.size(); ++i) {
        const IndexDef& index = m_indexes[i];
        if (!m_indexName.isEmpty() ? SameTextIgnoringCase(index.name, m_indexName) : index.primary)
            return i;
    }
    return -1;
}

void Table::ensureOrderIndex() {
    const int position = chosenIndex();
    // No index chosen, or a primary index that is the rowid, needs no SQL index for the order.
    if (position < 0 || (m_indexes[position].primary && m_rowidField >= 0))
        return;
    bool exists = false;
    forEachRow(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
               {sqlIndexName(m_indexes[position], position)}, [&](sqlite3_stmt*) {
                   exists = true;
                   return false;
               });
    if (exists)
        return;
    // Building the index sorts every key of the table: with room for the keys of a large
    // table the sort writes and merges fewer runs through temporary files.
    qint64 cacheSize = 0;
    forEachRow(QStringLiteral("PRAGMA cache_size"), {}, [&](sqlite3_stmt* row) {
        cacheSize = sqlite3_column_int64(row, 0);
        return false;
    });
    // A negative cache_size counts KiB, so this gives 32 MiB while the index is built. The earlier
    // value is restored afterwards, also when the build fails.
    exec(m_db, QStringLiteral("PRAGMA cache_size = -32768;"));
    try {
        execute(indexStatement(m_fields, m_indexes[position], position));
    } catch (const QuillonError&) {
        // A file that cannot be written still gives the order, sorted without the index.
    }
    exec(m_db, QStringLiteral("PRAGMA cache_size = %1;").arg(cacheSize));
}

void Table::setAsideOutdatedIndexes() {
    // Files written before the store sorted in dictionary order (or by a program that knew
    // other orders) keep indexes the store would not build as they are; an index in an order
    // this program does not know would even refuse every change of a record. Such indexes are
    // dropped here; the store builds its own when an order first needs them. Unique indexes stay,
    // so the keys stay unique; a file that cannot be written keeps its indexes and is sorted
    // without them.
    QHash<QString, QString> expected;
    // The map holds, under each lower-cased SQL index name, the statement the store would create
    // for it. An index is kept when its SQL starts with CREATE UNIQUE or equals that statement
    // without regard to case. Any other index, including one whose name is not in the map, is
    // dropped.
    for (int i = 0; i < m_indexes.size(); ++i)
        expected.insert(sqlIndexName(m_indexes[i], i).toLower(),
                        indexStatement(m_fields, m_indexes[i], i, true));
    QStringList outdated;
    {
        Statement schema(m_db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                              "'index' AND tbl_name = ? AND sql IS NOT NULL"));
        schema.bindAll({recordsTable()});
        while (schema.step()) {
            const QString name = schema.textAt(0);
            const QString sql = schema.textAt(1);
            if (!sql.startsWith(QStringLiteral("CREATE UNIQUE"), Qt::CaseInsensitive) &&
                sql.compare(expected.value(name.toLower()), Qt::CaseInsensitive) != 0)
                outdated.append(name);
        }
    }
    if (outdated.isEmpty())
        return;
    try {
        // BEGIN IMMEDIATE takes the write lock at once. If anything fails, for example on a
        // read-only file, the open transaction is rolled back and all indexes stay.
        exec(m_db, QStringLiteral("BEGIN IMMEDIATE;"));
        for (const QString& name : outdated)
            exec(m_db, QStringLiteral("DROP INDEX %1;").arg(quoteIdentifier(name)));
        exec(m_db, QStringLiteral("COMMIT;"));
    } catch (const QuillonError&) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Returns whether any index was dropped. Indexes are dropped only when at least 10000 records are
// coming and they are at least a tenth of the existing ones. For example, 20000 records into
// 150000 gives 200000 ≥ 150000, so the indexes are dropped; into 250000 they are kept. The chosen
// order index and the unique indexes stay.
bool Table::setIndexesAsideFor(qint64 records) {
    requireOpen();
    constexpr qint64 kManyRecords = 10000;
    if (records < kManyRecords)
        return false;
    qint64 existing = 0;
    forEachRow(QStringLiteral("SELECT count(*) FROM %1").arg(recordsTable()), {},
               [&](sqlite3_stmt* row) {
                   existing = sqlite3_column_int64(row, 0);
                   return false;
               });
    if (records * 10 < existing)
        return false;
    const int position = chosenIndex();
    const QString kept = position >= 0 ? sqlIndexName(m_indexes[position], position) : QString();
    // Unique indexes stay, so a duplicate is still refused at its own record.
    QStringList names;
    forEachRow(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                              "AND tbl_name = ? AND sql IS NOT NULL"),
               {recordsTable()}, [&](sqlite3_stmt* row) {
                   const QString name = QString::fromUtf8(
                       reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
                   const QString sql = QString::fromUtf8(
                       reinterpret_cast<const char*>(sqlite3_column_text(row, 1)));
                   if (!sql.startsWith(QStringLiteral("CREATE UNIQUE"), Qt::CaseInsensitive) &&
                       name.compare(kept, Qt::CaseInsensitive) != 0)
                       names.append(name);
                   return true;
               });
    // One commit for all of them rather than one (with its syncs) per index.
    const bool own = !names.isEmpty() && sqlite3_get_autocommit(m_db);
    if (own)
        exec(m_db, QStringLiteral("BEGIN IMMEDIATE;"));
    try {
        for (const QString& name : names)
            execute(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(name)));
        if (own)
            exec(m_db, QStringLiteral("COMMIT;"));
    } catch (...) {
        if (own)
            sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
    return !names.isEmpty();
}

QString Table::orderClause() const {
    const int position = chosenIndex();
    const IndexDef* chosen = position >= 0 ? &m_indexes[position] : nullptr;
    // rowid alone when there is no index or the primary index is the rowid; otherwise rowid
    // follows the index columns, so records with equal values keep a fixed order.
    if (!chosen || (chosen->primary && m_rowidField >= 0))
        return QStringLiteral("rowid");
    return indexColumns(m_fields, *chosen, !chosen->primary) + QStringLiteral(", rowid");
}

CompiledFilter Table::activeCondition() const {
    return m_filtered ? m_condition : CompiledFilter{};
}

// The order index is ensured first, then the rowids are selected with the filter's SQL and binds.
// The new list replaces m_keys in one swap, and m_currentKey is reset to -1 so it matches no key.
void Table::reloadKeys() {
    ensureOrderIndex();
    const CompiledFilter condition = activeCondition();
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(recordsTable());
    if (!condition.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition.sql;
    sql += QStringLiteral(" ORDER BY ") + orderClause();
    Statement select(m_db, sql);
    select.bindAll(condition.binds);
    std::vector<Bookmark> keys;
    // The reserve assumes the new list is about as long as the old one.
    keys.reserve(m_keys.size() + 16);
    while (select.step())
        keys.push_back(sqlite3_column_int64(select.get(), 0));
    m_keys.swap(keys);
    m_currentKey = -1;
}

// If the key is still present, the cursor moves onto it. Otherwise it keeps its row number within
// range: position 7 with 5 keys becomes 4, and position -1 becomes 0.
void Table::locate(Bookmark key) {
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    if (it != m_keys.end())
        setPosition(static_cast<int>(it - m_keys.begin()));
    else
        setPosition(m_keys.empty() ? -1 : std::min(std::max(m_pos, 0), recordCount() - 1));
}

// Both flags are cleared unless the list is empty, which forces position -1 with both flags set.
// first and others set m_bof again afterwards.
void Table::setPosition(int pos) {
    m_pos = pos;
    m_eof = m_bof = false;
    if (m_keys.empty()) {
        m_pos = -1;
        m_eof = m_bof = true;
    }
    notifyCurrent();
}

void Table::notifyCurrent() {
    if (m_disableCount == 0)
        emit currentChanged();
}

// While notifications are disabled, the change is remembered in m_dataSetDirty instead of being
// lost.
void Table::notifyDataSet() {
    if (m_disableCount > 0) {
        m_dataSetDirty = true;
        return;
    }
    emit dataSetChanged();
}

// Posting a pending edit or insert first means the cursor never moves or reloads past unsaved
// changes.
void Table::requireBrowse() {
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Table::setIndexName(const QString& name) {
    // Unknown names are refused only while the table is open; while it is closed the name is
    // stored unchecked. An empty name selects the primary index.
    if (isOpen() && !name.isEmpty()) {
        bool known = false;
        for (const IndexDef& index : m_indexes)
            known = known || SameTextIgnoringCase(index.name, name);
        if (!known)
            throw QuillonError(QStringLiteral("Die Tabelle hat keinen Index „%1“.").arg(name));
    }
    m_indexName = name;
    if (!isOpen())
        return;
    requireBrowse();
    const Bookmark current = bookmark();
    reloadKeys();
    locate(current);
    notifyDataSet();
}

void Table::setFilter(const QString& expression) {
    if (isOpen() && m_filtered) {
        // The expression is compiled before anything changes, so a bad one throws with the old
        // filter still in force. When the table is closed or unfiltered, the text is only stored,
        // and it takes effect on open or setFiltered(true).
        const CompiledFilter compiled = FilterParser::compile(expression, m_fields);
        requireBrowse();
        m_filterText = expression;
        m_appliedFilter = expression;
        m_condition = compiled;
        reloadKeys();
        setPosition(m_keys.empty() ? -1 : 0);
        notifyDataSet();
        return;
    }
    m_filterText = expression;
}

void Table::setFiltered(bool on) {
    if (!isOpen()) {
        m_filtered = on;
        return;
    }
    if (on && m_filtered && m_appliedFilter == m_filterText) {
        // Already applied by setFilter: only the move to the first record is left.
        first();
        return;
    }
    CompiledFilter compiled;
    // Switching off keeps an empty compiled condition, and activeCondition ignores m_condition
    // anyway while m_filtered is false.
    if (on)
        compiled = FilterParser::compile(m_filterText, m_fields);
    requireBrowse();
    m_appliedFilter = m_filterText;
    m_filtered = on;
    m_condition = compiled;
    reloadKeys();
    setPosition(m_keys.empty() ? -1 : 0);
    m_bof = true;
    notifyDataSet();
}

void Table::refresh() {
    requireBrowse();
    const Bookmark current = bookmark();
    reloadKeys();
    locate(current);
    notifyDataSet();
}

// A full reload is needed only when a filter is on or the field is part of the chosen order,
// because only then can the set or its order change. Otherwise the current key is reset and the
// cursor is placed again.
void Table::refreshAfterChangeOf(const QString& field) {
    requireBrowse();
    const int position = chosenIndex();
    bool ordered = false;
    if (position >= 0)
        for (const QString& name : m_indexes[position].fieldNames())
            ordered = ordered || SameTextIgnoringCase(name, field);
    if (m_filtered || ordered)
        return refresh();
    const Bookmark current = bookmark();
    m_currentKey = -1;
    locate(current);
    notifyDataSet();
}

void Table::first() {
    requireBrowse();
    setPosition(m_keys.empty() ? -1 : 0);
    m_bof = true;
}

void Table::last() {
    requireBrowse();
    setPosition(m_keys.empty() ? -1 : recordCount() - 1);
}

void Table::next() {
    requireBrowse();
    // At the last record, eof is set without moving and without a notification; prior does the
    // same with bof.
    if (m_keys.empty() || m_pos >= recordCount() - 1) {
        m_eof = true;
        return;
    }
    setPosition(m_pos + 1);
}

void Table::prior() {
    requireBrowse();
    if (m_keys.empty() || m_pos <= 0) {
        m_bof = true;
        return;
    }
    setPosition(m_pos - 1);
}

void Table::moveTo(int row) {
    requireBrowse();
    if (m_keys.empty())
        return setPosition(-1);
    // The row is clamped into range: 99 with 10 keys gives 9, and a negative row gives 0.
    setPosition(std::clamp(row, 0, recordCount() - 1));
}

Table::Bookmark Table::bookmark() const {
    // -1 when there is no current record.
    return m_pos >= 0 ? m_keys[m_pos] : -1;
}

bool Table::gotoBookmark(Bookmark bookmark) {
    requireBrowse();
    // This is a linear search over the keys. When the bookmark is not found, the cursor stays
    // where it was and the result is false.
    const auto it = std::find(m_keys.begin(), m_keys.end(), bookmark);
    if (it == m_keys.end())
        return false;
    setPosition(static_cast<int>(it - m_keys.begin()));
    return true;
}

bool Table::bookmarkValid(Bookmark bookmark) const {
    return std::find(m_keys.begin(), m_keys.end(), bookmark) != m_keys.end();
}
