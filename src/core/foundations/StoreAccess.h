#pragma once

#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class Table;
struct sqlite3;
struct sqlite3_stmt;

// The way into a table's SQLite connection for the store's own code in this folder (its
// operations, the bulk insert). Everything outside the store uses the named operations of
// Table and StoreOperations instead.
class StoreAccess {
public:
    static sqlite3* connection(const Table& table);
    // The SQL condition of the table's active filter (empty when none) and its binds.
    static CompiledFilter activeCondition(const Table& table);
    // The ORDER BY terms of the cursor's order.
    static QString orderClause(const Table& table);
    static void execute(Table& table, const QString& sql, const QList<QVariant>& binds = {});
    // Hands every result row to the callback until it returns false.
    static void forEachRow(const Table& table, const QString& sql, const QList<QVariant>& binds,
                           const std::function<bool(sqlite3_stmt*)>& row);
    // "Fehler der Tabelle: <reason>", the one form every store failure takes.
    static QuillonError storeError(sqlite3* db);
};

// A larger page cache for the length of one bulk change, so its pages are written at the
// commit instead of being spilled to the file (with a sync each time) midway.
class ScopedPageCache {
public:
    ScopedPageCache(Table& table, int kibibytes);
    ~ScopedPageCache();
    ScopedPageCache(const ScopedPageCache&) = delete;
    ScopedPageCache& operator=(const ScopedPageCache&) = delete;

private:
    Table& m_table;
    qint64 m_before = 0;
};
