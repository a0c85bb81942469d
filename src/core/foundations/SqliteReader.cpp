#include "core/foundations/SqliteReader.h"

#include "core/foundations/QuillonError.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>

namespace {

// Counts every BUSY or LOCKED step over the whole copy, not only consecutive ones, so with the 100
// ms sleep the source may stay locked for about 2 seconds in total before the copy is refused.
constexpr int kBusyRetries = 20; // times 100 ms
// Pages per sqlite3_backup_step call; e.g. a 3000-page database takes two steps returning OK
// (1024, 2048 pages done) and a third that copies the last 952 and returns DONE.
constexpr int kPagesPerStep = 1024;

// Prefers the connection's own message, because a failed sqlite3_open_v2 can still leave a handle
// carrying a detailed error; without a handle, or with a null message, it falls back to the
// generic text for rc.
QString reason(sqlite3* db, int rc) {
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(text ? text : sqlite3_errstr(rc));
}

// Only the file's base name goes into the message, so folder parts of path never appear; why
// follows in parentheses.
QString damaged(const QString& path, const QString& why) {
    return QStringLiteral("Die Datenbank „%1“ ist beschädigt oder keine SQLite-Datenbank "
                          "(%2).")
        .arg(QFileInfo(path).fileName(), why);
}

// Closes its handle when the scope ends, so every throw in snapshot closes both connections;
// sqlite3_close_v2 on a null pointer does nothing.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

} // namespace

// Compares the first 16 bytes, the terminating NUL included, with the SQLite header; an unreadable
// file or one shorter than 16 bytes gives false.
bool SqliteReader::isDatabaseFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

void SqliteReader::snapshot(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        throw QuillonError(
            QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(QFileInfo(source).fileName()));
    // Checked before opening because sqlite3_open_v2 succeeds on a file that is not a database;
    // the error would only surface at the first read.
    if (!isDatabaseFile(source))
        throw QuillonError(damaged(source, QStringLiteral("der Dateikopf fehlt")));
    // A journal left by an earlier copy would otherwise be played into the new one.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    // Declared before any open so both handles are closed on each later throw, in reverse order of
    // declaration.
    Connection from;
    Connection to;
    const QByteArray sourceName = QFile::encodeName(source);
    int rc = sqlite3_open_v2(sourceName.constData(), &from.db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw QuillonError(QStringLiteral("Die Datenbank „%1“ kann nicht geöffnet werden: %2")
                               .arg(QFileInfo(source).fileName(), reason(from.db, rc)));
    const QByteArray targetName = QFile::encodeName(target);
    rc = sqlite3_open_v2(targetName.constData(), &to.db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw QuillonError(QStringLiteral("Die Kopie „%1“ kann nicht angelegt werden: %2")
                               .arg(target, reason(to.db, rc)));
    // A null return leaves its error on the destination handle, which is why to.db is asked for
    // the reason.
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        throw QuillonError(QStringLiteral("Die Datenbank „%1“ kann nicht kopiert werden: %2")
                               .arg(QFileInfo(source).fileName(), reason(to.db, 0)));
    int busy = 0;
    for (;;) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_DONE)
            break;
        // OK means pages remain, so the next step follows at once.
        if (rc == SQLITE_OK)
            continue;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy <= kBusyRetries) {
            QThread::msleep(100);
            continue;
        }
        // Any other code, or BUSY/LOCKED once the retries are used up, ends the loop with rc still
        // holding it for the error path below.
        break;
    }
    // Releases the backup and its locks; the decision below rests on rc from the last step.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString why = reason(from.db, rc);
        // The half-written copy is closed first, then deleted, so no partial file remains under
        // the target name.
        sqlite3_close_v2(to.db);
        to.db = nullptr;
        QFile::remove(target);
        // A source still locked after all retries gets the message asking to close its program;
        // every other failure is reported as damage with SQLite's reason.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw QuillonError(QStringLiteral("Die Datenbank „%1“ ist von ihrem Programm gesperrt; "
                                              "bitte das Programm schließen und erneut versuchen.")
                                   .arg(QFileInfo(source).fileName()));
        throw QuillonError(damaged(source, why));
    }
    // A copy of a database with a write-ahead log would want one too, which a read-only
    // connection cannot create.
    sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

// The display name replaces the path in every message; path itself is only used to open the file.
SqliteReader::SqliteReader(const QString& path, const QString& displayName)
    : m_name(displayName.isEmpty() ? QFileInfo(path).fileName() : displayName) {
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &m_db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open may still return a handle holding the message, so the reason is read before
    // closing it; m_db is nulled because the destructor does not run when a constructor throws.
    if (rc != SQLITE_OK) {
        const QString why = reason(m_db, rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw QuillonError(damaged(m_name, why));
    }
    QString check;
    try {
        // An intact database gives one row reading ok; otherwise rows describe the problems. The
        // callback keeps the first row and stops.
        select(QStringLiteral("PRAGMA quick_check"), {}, [&](const Row& row) {
            check = row.text(0);
            return false;
        });
    } catch (const QuillonError&) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
    // Anything other than exactly ok, including no row at all, counts as damage; the report is cut
    // to 200 characters for the message.
    if (check != u"ok") {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw QuillonError(damaged(m_name, check.left(200)));
    }
}

// Statements are finalized before the connection closes, so the close is not left pending on open
// statements.
SqliteReader::~SqliteReader() {
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

QString SqliteReader::failure(const QString& what) const {
    return damaged(m_name, what);
}

QStringList SqliteReader::columns(const QString& table) const {
    QStringList names;
    select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, [&](const Row& row) {
        names.append(row.text(0));
        return true;
    });
    return names;
}

// SQL NULL gives a null pointer and so a null QString; the byte length is passed so text with
// embedded NUL characters stays whole.
QString SqliteReader::Row::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

// A NULL and a zero-length blob both give a null pointer here, and so an empty QByteArray.
QByteArray SqliteReader::Row::bytes(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return data ? QByteArray(data, sqlite3_column_bytes(m_statement, column)) : QByteArray();
}

qint64 SqliteReader::Row::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

void SqliteReader::select(const QString& sql, const QList<QVariant>& binds,
                          const std::function<bool(const Row&)>& row) const {
    // Statements are keyed by the exact SQL text, so two spellings of one query are prepared
    // separately; PERSISTENT tells SQLite each is reused many times.
    sqlite3_stmt* statement = m_statements.value(sql);
    if (!statement) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw QuillonError(failure(reason(m_db, 0)));
        m_statements.insert(sql, statement);
    }
    // Resetting rewinds a statement an earlier call left mid-result; clearing drops its old binds
    // so an unbound parameter is NULL, not a stale value.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& value = binds[i];
        // Only Int and LongLong variants bind as integers; every other type binds as its string
        // form, e.g. a double 1.5 binds as the text 1.5.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed at the end of
            // this iteration.
            sqlite3_bind_text(statement, i + 1, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
        }
    }
    // One Row wraps the statement for the whole loop; its accessors read whichever row the last
    // step produced, so it is only valid inside the callback.
    const Row current(statement);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        // The reason is read before the reset so the message reflects this step's failure.
        if (rc != SQLITE_ROW) {
            const QString why = reason(m_db, rc);
            sqlite3_reset(statement);
            throw QuillonError(failure(why));
        }
        if (!row(current))
            break;
    }
    // Reset after both the normal end and an early stop, so no statement is left mid-read on the
    // connection.
    sqlite3_reset(statement);
}
