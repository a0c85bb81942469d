#include "core/foundations/TableSupport.h"

#include "core/foundations/ErrorTexts.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/GermanCollation.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/StoreStatement.h"
#include "core/foundations/Table.h"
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

namespace TableSupport {

QString sqliteMessage(sqlite3* db) {
    return ErrorTexts::storeReason(db);
}

QuillonError storeError(sqlite3* db) {
    return StoreAccess::storeError(db);
}

bool isTextKind(FieldKind kind) {
    return kind == FieldKind::Text || kind == FieldKind::Picture || kind == FieldKind::Memo;
}

QString sqlType(FieldKind kind) {
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::AutoInc:
    case FieldKind::Logical:
        return QStringLiteral("INTEGER");
    case FieldKind::Float:
    case FieldKind::Currency:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}


void exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        throw storeError(db);
    }
}

// Storage form of a value: QDate and QTime as ISO text, bool as 0/1.
QVariant toStorage(const FieldDef& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.kind) {
    case FieldKind::Logical:
        return qint64(value.toBool() ? 1 : 0);
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return value.toLongLong();
    case FieldKind::Float:
    case FieldKind::Currency:
        return value.toDouble();
    case FieldKind::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldKind::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

QVariant fromColumn(const FieldDef& field, sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    switch (field.kind) {
    case FieldKind::Logical:
        return sqlite3_column_int64(stmt, column) != 0;
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return static_cast<qint64>(sqlite3_column_int64(stmt, column));
    case FieldKind::Float:
    case FieldKind::Currency:
        return sqlite3_column_double(stmt, column);
    default:
        break;
    }
    const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const QString text = QString::fromUtf8(raw, sqlite3_column_bytes(stmt, column));
    if (field.kind == FieldKind::Date)
        return QDate::fromString(text, Qt::ISODate);
    if (field.kind == FieldKind::Time)
        return QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    return text;
}

int findFieldIn(const QList<FieldDef>& fields, const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
        if (SameTextIgnoringCase(fields[i].name, name))
            return i;
    return -1;
}

// The field that serves as SQLite's rowid: a primary index over one auto-increment field.
int rowidFieldOf(const QList<FieldDef>& fields, const QList<IndexDef>& indexes) {
    for (const IndexDef& index : indexes) {
        if (!index.primary)
            continue;
        const QStringList names = index.fieldNames();
        if (names.size() == 1) {
            const int field = findFieldIn(fields, names.first());
            if (field >= 0 && fields[field].kind == FieldKind::AutoInc)
                return field;
        }
    }
    return -1;
}

// Secondary orders sort text in German dictionary order; a primary index compares exactly, as
// its uniqueness must.
QString indexColumns(const QList<FieldDef>& fields, const IndexDef& index, bool dictionary) {
    QStringList columns;
    for (const QString& name : index.fieldNames()) {
        const FieldDef& field = fields[findFieldIn(fields, name)];
        columns.append(quoteIdentifier(field.name) +
                       (dictionary && isTextKind(field.kind)
                            ? QStringLiteral(" COLLATE ") + QLatin1String(GermanCollation::kName)
                            : QString()));
    }
    return columns.join(QStringLiteral(", "));
}

// The SQL index standing for index definition number position; none for a primary index
// that is the rowid itself.
QString sqlIndexName(const IndexDef& index, int position) {
    return QStringLiteral("ix%1_").arg(position) + index.name;
}

// SQLite keeps the statement in its schema without "IF NOT EXISTS", so the kept form tells
// whether an index of a file is the one the store builds today.
QString indexStatement(const QList<FieldDef>& fields, const IndexDef& index, int position,
                       bool kept) {
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
        .arg(index.primary ? QStringLiteral("UNIQUE ") : QString(),
             kept ? QString() : QStringLiteral("IF NOT EXISTS "),
             quoteIdentifier(sqlIndexName(index, position)), Table::recordsTable(),
             indexColumns(fields, index, !index.primary));
}

void validate(const TableDefinition& definition) {
    const QList<FieldDef>& fields = definition.fields();
    if (fields.isEmpty())
        throw QuillonError(QStringLiteral("Die Tabelle hat keine Felder."));
    for (const FieldDef& field : fields) {
        if (field.name.isEmpty())
            throw QuillonError(QStringLiteral("Ein Feld hat keinen Namen."));
        if (field.kind == FieldKind::Text && (field.size < 1 || field.size > kMaxTextSize))
            throw QuillonError(QStringLiteral("Die Größe %1 des Textfelds „%2“ ist nicht "
                                              "erlaubt (1 bis %3).")
                                   .arg(field.size)
                                   .arg(field.name)
                                   .arg(kMaxTextSize));
    }
    int primaries = 0;
    for (const IndexDef& index : definition.indexes()) {
        if (index.fieldNames().isEmpty())
            throw QuillonError(
                QStringLiteral("Der Index „%1“ nennt keine Felder.").arg(index.name));
        for (const QString& name : index.fieldNames())
            if (findFieldIn(fields, name) < 0)
                throw QuillonError(QStringLiteral("Der Index „%1“ nennt das unbekannte Feld „%2“.")
                                       .arg(index.name, name));
        if (index.primary)
            ++primaries;
    }
    if (primaries > 1)
        throw QuillonError(QStringLiteral("Die Tabelle hat mehr als einen Primärindex."));
    if (primaries == 0 && !definition.indexes().isEmpty())
        throw QuillonError(
            QStringLiteral("Sekundärindizes verlangen einen Primärindex der Tabelle."));
}

sqlite3* openConnection(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            db ? sqliteMessage(db)
               : ErrorTexts::storeReason(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(db);
        throw QuillonError(
            QStringLiteral("Die Tabelle „%1“ kann nicht geöffnet werden: %2").arg(path, message));
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 0);
    // No memory map for reading: a read error or a file cut short by another computer on a
    // shared folder would then end the program instead of being reported.
    try {
        GermanCollation::registerOn(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

} // namespace TableSupport
