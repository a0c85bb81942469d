/*
 * Builds one SELECT over the records table from the requested fields, the table's active filter
 * condition and its sort order, then steps through its rows. The accessors read the current row's
 * columns directly from the SQLite statement, so their values are those of the last successful
 * next().
 */
#include "core/foundations/RecordReader.h"

#include "core/foundations/FilterParser.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/StoreStatement.h"
#include "core/foundations/Table.h"

#include <QString>
#include <QStringList>

RecordReader::RecordReader(const Table& table, const QList<int>& fields) {
    QStringList columns;
    for (int field : fields)
        columns.append(quoteIdentifier(table.fields()[field].name));
    // Without fields, rowid is selected so the statement is still valid and next() still walks the
    // passing records.
    if (columns.isEmpty())
        columns.append(QStringLiteral("rowid"));
    const CompiledFilter condition = StoreAccess::activeCondition(table);
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.join(QStringLiteral(", ")), Table::recordsTable());
    if (!condition.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition.sql;
    sql += QStringLiteral(" ORDER BY ") + StoreAccess::orderClause(table);
    m_statement = std::make_unique<StoreStatement>(StoreAccess::connection(table), sql);
    // The filter's values are bound here and never enter the SQL text.
    m_statement->bindAll(condition.binds);
}

RecordReader::~RecordReader() = default;

bool RecordReader::next() {
    return m_statement->step();
}

bool RecordReader::isNull(int column) const {
    return sqlite3_column_type(m_statement->get(), column) == SQLITE_NULL;
}

qint64 RecordReader::integer(int column) const {
    return sqlite3_column_int64(m_statement->get(), column);
}

double RecordReader::real(int column) const {
    return sqlite3_column_double(m_statement->get(), column);
}

QDate RecordReader::date(int column) const {
    // A NULL or malformed value gives an invalid QDate.
    return QDate::fromString(QString::fromUtf8(utf8(column)), Qt::ISODate);
}

QByteArrayView RecordReader::utf8(int column) const {
    // sqlite3_column_bytes is called after sqlite3_column_text, so the length is that of the UTF-8
    // form just produced.
    const auto* raw =
        reinterpret_cast<const char*>(sqlite3_column_text(m_statement->get(), column));
    return QByteArrayView(raw, sqlite3_column_bytes(m_statement->get(), column));
}
