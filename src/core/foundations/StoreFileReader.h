#pragma once

#include "core/foundations/TableDefinition.h"

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// Reads a table file of the store that belongs to someone else (another installation's
// database) without changing it: opened read-only, no lock taken, no index rebuilt. The
// records come in the order they were added.
class StoreFileReader {
public:
    // A file that is not a readable table file is a QuillonError.
    explicit StoreFileReader(const QString& path);
    ~StoreFileReader();
    StoreFileReader(const StoreFileReader&) = delete;
    StoreFileReader& operator=(const StoreFileReader&) = delete;

    const QList<FieldDef>& fields() const { return m_fields; }
    qint64 recordCount() const { return m_count; }
    bool next();
    // The field's text form as the store shows it.
    QString text(int field) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_rows = nullptr;
    QList<FieldDef> m_fields;
    qint64 m_count = 0;
};
