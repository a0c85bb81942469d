// Table, continued: fields and values of the current record, editing, statements and
// transactions, and the store's own access to the connection.

#include "core/foundations/ErrorTexts.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/GermanCollation.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/StoreStatement.h"
#include "core/foundations/Table.h"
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

int Table::findField(const QString& name) const {
    return findFieldIn(m_fields, name);
}

int Table::fieldIndex(const QString& name) const {
    const int index = findField(name);
    if (index < 0)
        throw QuillonError(QStringLiteral("Feld „%1“ nicht gefunden.").arg(name));
    return index;
}

// Prepares the lookup once and keeps it in m_rowStatement for every later call. Column i of the
// statement is field i, so the values line up with m_fields. A key with no record gives a vector
// of null values of field count, not an error. The reset before binding clears any earlier run,
// and the reset after it ends the read.
QVector<QVariant> Table::readRecord(Bookmark key) const {
    if (!m_rowStatement) {
        QStringList columns;
        for (const FieldDef& field : m_fields)
            columns.append(quoteIdentifier(field.name));
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                   .arg(columns.join(QStringLiteral(", ")), recordsTable())
                                   .toUtf8();
        if (sqlite3_prepare_v3(m_db, sql.constData(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &m_rowStatement, nullptr) != SQLITE_OK)
            throw storeError(m_db);
    }
    sqlite3_reset(m_rowStatement);
    sqlite3_bind_int64(m_rowStatement, 1, key);
    QVector<QVariant> values(m_fields.size());
    const int rc = sqlite3_step(m_rowStatement);
    if (rc == SQLITE_ROW) {
        for (int i = 0; i < m_fields.size(); ++i)
            values[i] = fromColumn(m_fields[i], m_rowStatement, i);
    } else if (rc != SQLITE_DONE) {
        throw storeError(m_db);
    }
    sqlite3_reset(m_rowStatement);
    return values;
}

QVector<QVariant> Table::rowValues(int row) const {
    requireOpen();
    if (row < 0 || row >= recordCount())
        return QVector<QVariant>(m_fields.size());
    // While editing, the current row shows the unposted buffer. An inserted record has no row yet,
    // so the insert state is not matched.
    if (row == m_pos && (m_state == State::Edit))
        return m_buffer;
    return readRecord(m_keys[row]);
}

QVariant Table::value(int field) const {
    requireOpen();
    if (field < 0 || field >= m_fields.size())
        throw QuillonError(QStringLiteral("Feldnummer %1 gibt es nicht.").arg(field));
    // Edit and insert read the buffer. Browse reads through the cache in m_current, which is read
    // again whenever m_currentKey no longer matches the current key. Post, delete and execute set
    // m_currentKey to -1 to force that.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[field];
    if (m_pos < 0)
        return {};
    if (m_currentKey != m_keys[m_pos]) {
        m_current = readRecord(m_keys[m_pos]);
        m_currentKey = m_keys[m_pos];
    }
    return m_current[field];
}

QString Table::text(int field) const {
    return FieldValues::toText(m_fields[field], value(field));
}

void Table::setValue(int field, const QVariant& value) {
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        throw QuillonError(QStringLiteral("Die Tabelle ist nicht im Bearbeitungsmodus."));
    if (field < 0 || field >= m_fields.size())
        throw QuillonError(QStringLiteral("Feldnummer %1 gibt es nicht.").arg(field));
    // An AutoInc field accepts only null, which leaves post to fill it.
    if (m_fields[field].kind == FieldKind::AutoInc && !value.isNull())
        throw QuillonError(QStringLiteral("Das Feld „%1“ vergibt die Tabelle selbst; es kann "
                                          "nicht gesetzt werden.")
                               .arg(m_fields[field].name));
    m_buffer[field] = value;
    // Post writes only the fields marked here, so untouched columns keep their stored values.
    m_modified[field] = true;
    if (m_disableCount == 0)
        emit recordChanged();
}

void Table::setText(int field, const QString& text) {
    // Checked here because fromText reads m_fields[field] before setValue can check the number.
    if (field < 0 || field >= m_fields.size())
        throw QuillonError(QStringLiteral("Feldnummer %1 gibt es nicht.").arg(field));
    setValue(field, FieldValues::fromText(m_fields[field], text));
}

void Table::append() {
    requireBrowse();
    // All values are null and none are marked. Posting an untouched record therefore inserts
    // default values, apart from AutoInc fields.
    m_buffer = QVector<QVariant>(m_fields.size());
    m_modified = QVector<bool>(m_fields.size(), false);
    setState(State::Insert);
    if (m_disableCount == 0)
        emit recordChanged();
}

void Table::edit() {
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_pos < 0)
        throw QuillonError(QStringLiteral("Die Tabelle enthält keinen Datensatz zum Bearbeiten."));
    // The buffer is filled through value() before the state changes. In the edit state, value()
    // would read the buffer it is meant to fill.
    m_buffer.resize(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        m_buffer[i] = value(i);
    m_modified = QVector<bool>(m_fields.size(), false);
    setState(State::Edit);
}

void Table::checkRequired() const {
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef& field = m_fields[i];
        // AutoInc fields are left out because post assigns them.
        if (field.required && field.kind != FieldKind::AutoInc && m_buffer[i].isNull())
            throw QuillonError(
                QStringLiteral("Das Feld „%1“ muss einen Wert haben.").arg(field.name));
    }
}

void Table::post() {
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    checkRequired();
    const bool inserting = m_state == State::Insert;
    // The key of an edited record is taken before the buffer is cleared; an insert learns its key
    // from the store.
    Bookmark key = inserting ? -1 : m_keys[m_pos];
    QStringList names;
    QList<QVariant> binds;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_modified[i])
            continue;
        names.append(quoteIdentifier(m_fields[i].name));
        binds.append(toStorage(m_fields[i], m_buffer[i]));
    }
    if (inserting) {
        for (int i = 0; i < m_fields.size(); ++i) {
            // Each AutoInc field other than the rowid field gets one more than its largest stored
            // value. With a maximum of 41 it gets 42, and in an empty table ifnull makes it 1. The
            // rowid field is left to the store.
            if (m_fields[i].kind == FieldKind::AutoInc && i != m_rowidField) {
                names.append(quoteIdentifier(m_fields[i].name));
                Statement next(m_db, QStringLiteral("SELECT ifnull(max(%1),0)+1 FROM %2")
                                         .arg(quoteIdentifier(m_fields[i].name), recordsTable()));
                next.step();
                binds.append(static_cast<qint64>(sqlite3_column_int64(next.get(), 0)));
            }
        }
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(recordsTable());
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks.append(QStringLiteral("?"));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(recordsTable(), names.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        }
        Statement insert(m_db, sql);
        insert.bindAll(binds);
        insert.step();
        key = sqlite3_last_insert_rowid(m_db);
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (const QString& name : names)
            sets.append(name + QStringLiteral(" = ?"));
        Statement update(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                   .arg(recordsTable(), sets.join(QStringLiteral(", "))));
        binds.append(key);
        update.bindAll(binds);
        update.step();
    }
    m_buffer.clear();
    // Forces value() to read the record again rather than return the cache from before the change.
    m_currentKey = -1;
    setState(State::Browse);
    const bool orderedByRowid = orderClause() == u"rowid";
    // The keys are kept where possible. An insert that is unfiltered in rowid order is appended at
    // the end. An insert under a filter or another order, or a changed edit there, reloads the
    // keys because the record may move or drop out. Anything else keeps the keys and only
    // notifies.
    if (inserting && !m_filtered && orderedByRowid) {
        m_keys.push_back(key);
        setPosition(recordCount() - 1);
        notifyDataSet();
    } else if (inserting || (!names.isEmpty() && (m_filtered || !orderedByRowid))) {
        reloadKeys();
        locate(key);
        notifyDataSet();
    } else {
        notifyCurrent();
        if (m_disableCount == 0)
            emit recordChanged();
    }
    emit afterPost();
}

void Table::cancel() {
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_buffer.clear();
    setState(State::Browse);
    notifyCurrent();
    if (m_disableCount == 0)
        emit recordChanged();
}

void Table::deleteRecord() {
    requireOpen();
    // An inserted record is not stored yet, so cancelling is all there is to delete.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_pos < 0)
        throw QuillonError(QStringLiteral("Die Tabelle enthält keinen Datensatz zum Löschen."));
    const Bookmark key = m_keys[m_pos];
    Statement remove(m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(recordsTable()));
    remove.bindAll({key});
    remove.step();
    // After the erase, m_pos already points to the following record. Deleting the last of 5
    // (position 4) gives min(4, 3) = 3, and deleting the only record gives -1.
    m_keys.erase(m_keys.begin() + m_pos);
    m_currentKey = -1;
    setPosition(m_keys.empty() ? -1 : std::min(m_pos, recordCount() - 1));
    notifyDataSet();
    emit afterDelete();
}

void Table::execute(const QString& sql, const QList<QVariant>& binds) {
    requireOpen();
    Statement statement(m_db, sql);
    statement.bindAll(binds);
    // Rows the statement returns are stepped over and dropped.
    while (statement.step()) {
    }
    // The statement may have changed the current record, so the cache is read again on the next
    // access.
    m_currentKey = -1;
}

void Table::forEachRow(const QString& sql, const QList<QVariant>& binds,
                       const std::function<bool(sqlite3_stmt*)>& row) const {
    requireOpen();
    Statement statement(m_db, sql);
    statement.bindAll(binds);
    while (statement.step())
        if (!row(statement.get()))
            break;
}

void Table::forEachRecord(const std::function<bool(const QVector<QVariant>&)>& record,
                          int firstField) const {
    forEachRecordIn(activeCondition(), record, firstField);
}

void Table::forEachRecordWhere(const QString& expression,
                               const std::function<bool(const QVector<QVariant>&)>& record,
                               int firstField) const {
    requireOpen();
    forEachRecordIn(FilterParser::compile(expression, m_fields), record, firstField);
}

void Table::forEachRecordIn(const CompiledFilter& condition,
                            const std::function<bool(const QVector<QVariant>&)>& record,
                            int firstField) const {
    requireOpen();
    // With 5 fields and firstField 2, statement column 0 is field 2 and fields 0 and 1 stay null.
    // When no field is left, rowid is selected only so the rows still come one per record.
    firstField = std::clamp(firstField, 0, static_cast<int>(m_fields.size()));
    QStringList columns;
    for (int i = firstField; i < m_fields.size(); ++i)
        columns.append(quoteIdentifier(m_fields[i].name));
    if (columns.isEmpty())
        columns.append(QStringLiteral("rowid"));
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), recordsTable());
    if (!condition.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition.sql;
    sql += QStringLiteral(" ORDER BY ") + orderClause();
    Statement statement(m_db, sql);
    statement.bindAll(condition.binds);
    // One vector is reused for every row and handed to the callback each time.
    QVector<QVariant> values(m_fields.size());
    while (statement.step()) {
        for (int i = firstField; i < m_fields.size(); ++i)
            values[i] = fromColumn(m_fields[i], statement.get(), i - firstField);
        if (!record(values))
            break;
    }
}

void Table::beginTransaction() {
    requireOpen();
    // Takes the write lock when the transaction begins, not at the first write.
    exec(m_db, QStringLiteral("BEGIN IMMEDIATE;"));
}

void Table::commit() {
    requireOpen();
    exec(m_db, QStringLiteral("COMMIT;"));
}

void Table::rollback() {
    requireOpen();
    // Rolls back only while a transaction is open, as the store may already have ended it;
    // ROLLBACK with none open is an SQLite error.
    if (!sqlite3_get_autocommit(m_db))
        exec(m_db, QStringLiteral("ROLLBACK;"));
}

bool Table::inTransaction() const {
    // False for a closed table, whose m_db is null.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Table::disableControls() {
    ++m_disableCount;
}

void Table::enableControls() {
    // A call without a matching disableControls is ignored. Only the call that brings the count
    // back to zero notifies, and it sends both signals whether or not the set was marked dirty.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    m_dataSetDirty = false;
    emit dataSetChanged();
    emit currentChanged();
}

sqlite3* StoreAccess::connection(const Table& table) {
    table.requireOpen();
    return table.m_db;
}

CompiledFilter StoreAccess::activeCondition(const Table& table) {
    return table.activeCondition();
}

QString StoreAccess::orderClause(const Table& table) {
    return table.orderClause();
}

void StoreAccess::execute(Table& table, const QString& sql, const QList<QVariant>& binds) {
    table.execute(sql, binds);
}

void StoreAccess::forEachRow(const Table& table, const QString& sql, const QList<QVariant>& binds,
                             const std::function<bool(sqlite3_stmt*)>& row) {
    table.forEachRow(sql, binds, row);
}

ScopedPageCache::ScopedPageCache(Table& table, int kibibytes) : m_table(table) {
    // Reads the current setting first, so the destructor can restore it.
    StoreAccess::forEachRow(table, QStringLiteral("PRAGMA cache_size"), {}, [&](sqlite3_stmt* row) {
        m_before = sqlite3_column_int64(row, 0);
        return false;
    });
    // A negative cache_size is a size in KiB for SQLite, not a count of pages.
    StoreAccess::execute(table, QStringLiteral("PRAGMA cache_size = -%1").arg(kibibytes));
}

ScopedPageCache::~ScopedPageCache() {
    // Errors are swallowed because a destructor must not throw, least of all while an exception is
    // unwinding.
    try {
        StoreAccess::execute(m_table, QStringLiteral("PRAGMA cache_size = %1").arg(m_before));
    } catch (...) {
    }
}

QuillonError StoreAccess::storeError(sqlite3* db) {
    return QuillonError(QStringLiteral("Fehler der Tabelle: %1").arg(ErrorTexts::storeReason(db)));
}
