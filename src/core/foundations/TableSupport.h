#pragma once

#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreStatement.h"
#include "core/foundations/TableDefinition.h"

#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// The pieces Table's sources share: SQL types and names, value conversion, connections.
namespace TableSupport {

inline constexpr int kMaxTextSize = 255;

using Statement = StoreStatement;

QString sqliteMessage(sqlite3* db);

QuillonError storeError(sqlite3* db);

bool isTextKind(FieldKind kind);

QString sqlType(FieldKind kind);

void exec(sqlite3* db, const QString& sql);

// Storage form of a value: QDate and QTime as ISO text, bool as 0/1.
QVariant toStorage(const FieldDef& field, const QVariant& value);

QVariant fromColumn(const FieldDef& field, sqlite3_stmt* stmt, int column);

int findFieldIn(const QList<FieldDef>& fields, const QString& name);

// The field that serves as SQLite's rowid: a primary index over one auto-increment field.
int rowidFieldOf(const QList<FieldDef>& fields, const QList<IndexDef>& indexes);

// Secondary orders sort text in German dictionary order; a primary index compares exactly, as
// its uniqueness must.
QString indexColumns(const QList<FieldDef>& fields, const IndexDef& index, bool dictionary);

// The SQL index standing for index definition number position; none for a primary index
// that is the rowid itself.
QString sqlIndexName(const IndexDef& index, int position);

// SQLite keeps the statement in its schema without "IF NOT EXISTS", so the kept form tells
// whether an index of a file is the one the store builds today.
QString indexStatement(const QList<FieldDef>& fields, const IndexDef& index, int position,
                       bool kept = false);

void validate(const TableDefinition& definition);

sqlite3* openConnection(const QString& path, int flags);

} // namespace TableSupport
