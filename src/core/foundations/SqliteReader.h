#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// Reads another program's SQLite database (a mail client's address book) without ever
// writing to it: the file is first copied as one consistent snapshot, then only the copy is
// opened, read-only. Errors are QuillonErrors that name the file and the reason.
class SqliteReader {
public:
    // Copies the database at source into target (replaced) through SQLite's backup, so a
    // database its program holds open, with a write-ahead log, is copied as one state. A
    // source locked by its program is retried for a few seconds, then refused.
    static void snapshot(const QString& source, const QString& target);
    // True when the file starts with the SQLite header.
    static bool isDatabaseFile(const QString& path);

    // Opens the file read-only and checks that it is an intact database; messages name it
    // by displayName (the file's own name when empty).
    explicit SqliteReader(const QString& path, const QString& displayName = QString());
    ~SqliteReader();
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    // The column names of a table; empty when there is no such table.
    QStringList columns(const QString& table) const;

    class Row {
    public:
        explicit Row(sqlite3_stmt* statement) : m_statement(statement) {}
        QString text(int column) const;
        QByteArray bytes(int column) const;
        qint64 integer(int column) const;

    private:
        sqlite3_stmt* m_statement;
    };
    // Runs a query (prepared once per text and kept) and hands every row to the callback
    // until it returns false.
    void select(const QString& sql, const QList<QVariant>& binds,
                const std::function<bool(const Row&)>& row) const;

private:
    QString failure(const QString& what) const;

    QString m_name;
    sqlite3* m_db = nullptr;
    mutable QHash<QString, sqlite3_stmt*> m_statements;
};
