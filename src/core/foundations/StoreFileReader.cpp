/*
 * Opens a table file read-only through a URI, reads its field list from quillon_fields in position
 * order, counts the records and prepares one statement that selects every field column in rowid
 * order. next steps that statement, and text turns the current row's column into the store's
 * display text through FieldValues, using the field's kind to choose how the stored value is read.
 * text's column index matches the order of fields(), and it needs next to have returned true
 * first.
 */
#include "core/foundations/StoreFileReader.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <sqlite3.h>

namespace {

// Expects a valid handle; it is only called after an open that returned a handle.
QString message(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

StoreFileReader::StoreFileReader(const QString& path) {
    // mode=ro: the store neither writes nor creates anything beside the file.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(path, "/") + "?mode=ro";
    const int rc =
        sqlite3_open_v2(uri.constData(), &m_db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // Always throws; inside the try below the catch closes the handle before passing the error on.
    const auto fail = [&](const QString& reason) {
        throw QuillonError(QStringLiteral("„%1“ ist keine lesbare Tabelle: %2").arg(path, reason));
    };
    // A failed open can still return a handle with the message; it is closed and nulled here since
    // the destructor does not run for a throwing constructor.
    if (rc != SQLITE_OK) {
        const QString reason = m_db ? message(m_db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        fail(reason);
    }
    try {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db,
                               "SELECT name, kind, size, required FROM quillon_fields "
                               "ORDER BY position",
                               -1, &statement, nullptr) != SQLITE_OK)
            fail(message(m_db));
        int step = SQLITE_ROW;
        // step keeps the last code, so an error midway is told apart from the normal end after the
        // loop.
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            FieldDef field;
            field.name =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            const QString kind =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
            field.size = sqlite3_column_int(statement, 2);
            field.required = sqlite3_column_int(statement, 3) != 0;
            // The statement is finalized here because the catch only finalizes m_rows.
            if (!fieldKindFromName(kind, &field.kind)) {
                sqlite3_finalize(statement);
                fail(QStringLiteral("unbekannte Feldart"));
            }
            m_fields.append(field);
        }
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE)
            fail(message(m_db));
        // A table with no fields is refused; the column list below would otherwise be empty and
        // its SELECT invalid.
        if (m_fields.isEmpty())
            fail(QStringLiteral("keine Felder"));

        const QString table = Table::recordsTable();
        if (sqlite3_prepare_v2(m_db, QStringLiteral("SELECT count(*) FROM %1").arg(table).toUtf8(),
                               -1, &statement, nullptr) != SQLITE_OK)
            fail(message(m_db));
        // count(*) yields exactly one row; any result but SQLITE_ROW is reported as an error.
        step = sqlite3_step(statement);
        m_count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        if (step != SQLITE_ROW)
            fail(message(m_db));

        QStringList columns;
        for (const FieldDef& field : std::as_const(m_fields))
            columns.append(quoteIdentifier(field.name));
        // Quoted columns in position order, so result column i always belongs to m_fields[i].
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                   .arg(columns.join(QStringLiteral(", ")), table)
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_rows, nullptr) != SQLITE_OK)
            fail(message(m_db));
    } catch (...) {
        sqlite3_finalize(m_rows);
        sqlite3_close(m_db);
        throw;
    }
}

StoreFileReader::~StoreFileReader() {
    sqlite3_finalize(m_rows);
    sqlite3_close(m_db);
}

// Returns false once the rows are exhausted and throws on every other result but a new row.
bool StoreFileReader::next() {
    const int rc = sqlite3_step(m_rows);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw QuillonError(QStringLiteral("Fehler der Tabelle: %1").arg(message(m_db)));
}

QString StoreFileReader::text(int index) const {
    // NULL gives an empty string for every kind, before the kind is looked at.
    if (sqlite3_column_type(m_rows, index) == SQLITE_NULL)
        return {};
    const FieldDef& field = m_fields[index];
    const auto stored = [&] {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_rows, index)),
                                 sqlite3_column_bytes(m_rows, index));
    };
    QVariant value;
    // e.g. a Currency column holding 12.5 is read as a double and formatted by
    // FieldValues::toText; Date and Time columns hold text, and text that does not parse gives an
    // invalid QDate or QTime.
    switch (field.kind) {
    case FieldKind::Logical:
        value = sqlite3_column_int64(m_rows, index) != 0;
        break;
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        value = static_cast<qint64>(sqlite3_column_int64(m_rows, index));
        break;
    case FieldKind::Float:
    case FieldKind::Currency:
        value = sqlite3_column_double(m_rows, index);
        break;
    case FieldKind::Date:
        value = QDate::fromString(stored(), Qt::ISODate);
        break;
    case FieldKind::Time:
        value = QTime::fromString(stored(), QStringLiteral("hh:mm:ss"));
        break;
    // Remaining kinds are returned as their stored text without formatting.
    default:
        return stored();
    }
    return FieldValues::toText(field, value);
}
