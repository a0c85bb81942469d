/*
 * Wraps one prepared SQLite statement so that it is finalised when the object leaves scope,
 * whether the scope ends normally or by an exception. The constructor prepares the SQL and throws
 * the store's error when preparing fails. Callers then bind values with bindAll or bindVariant,
 * call step until it returns false, and read text columns with textAt. Copying is deleted, so only
 * one object finalises each statement.
 */
#pragma once

#include "core/foundations/StoreAccess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

// A statement that finalises itself.
class StoreStatement {
public:
    StoreStatement(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt,
                               nullptr) != SQLITE_OK)
            throw StoreAccess::storeError(db);
    }
    ~StoreStatement() { sqlite3_finalize(m_stmt); }
    StoreStatement(const StoreStatement&) = delete;
    StoreStatement& operator=(const StoreStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    void bindAll(const QList<QVariant>& values) {
        // SQLite numbers parameters from 1, so the list's first value goes to ?1.
        for (int i = 0; i < values.size(); ++i)
            bindVariant(i + 1, values[i]);
    }
    // An invalid variant binds NULL, and Int, Bool and LongLong bind as 64-bit integers, so true
    // binds 1. Every other type, a QDate for example, binds as its string form. SQLITE_TRANSIENT
    // makes SQLite copy the bytes, which is needed because utf8 is destroyed at the end of this
    // block.
    void bindVariant(int index, const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(m_stmt, index);
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
        }
        }
    }
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw StoreAccess::storeError(m_db);
    }
    QString textAt(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The text is read before the byte count, and the count keeps embedded NULs. A NULL column
        // gives a null QString.
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
