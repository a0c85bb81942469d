/*
 * Builds the benchmark's input: a copy of a shipped installation tree, that copy's address table
 * filled with n generated records, and the same n records as a comma-delimited text file. Both
 * writers take record i from AddressGenerator::address(i) for i from 1 to n, so the table and the
 * text hold the same rows in the same order. fillDatabase opens Database.ini inside the folder it
 * is given, so copyInstallation must have run on that folder first. The optional poll callback is
 * called from time to time; a caller can stop a long fill by throwing from it.
 */
#include "BenchData.h"

#include "AddressGenerator.h"
#include "core/definitions/DatabaseSession.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/GermanCollation.h"
#include "core/foundations/ProductConfig.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <sqlite3.h>

namespace {

// SQLITE_DONE and SQLITE_ROW also count as success, so this one check can wrap sqlite3_step as
// well as prepare and exec. Any other code becomes a QuillonError carrying the connection's last
// error message.
void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw QuillonError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

namespace BenchData {

// Each file keeps its path relative to shippedDir, so shippedDir/Data/x lands at dir/Data/x.
// Parent folders are created before each copy because QFile::copy creates none. QFile::copy also
// refuses to overwrite, so the target files must not exist yet.
void copyInstallation(const QString& shippedDir, const QString& dir) {
    const QDir source(shippedDir);
    QDirIterator it(shippedDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = dir + u'/' + source.relativeFilePath(from);
        QDir().mkpath(QFileInfo(to).path());
        if (!QFile::copy(from, to))
            throw QuillonError(QStringLiteral("Kann %1 nicht kopieren").arg(from));
    }
}

// Lines are gathered in memory and written once the buffer passes 1 MiB (1 << 20 bytes), which
// keeps write calls few. poll runs only at those writes, so for a small n it may never run. Fields
// are joined with commas and are not quoted.
void writeDelimitedFile(const QString& path, std::int64_t n, const Poll& poll) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw QuillonError(file.errorString());
    const AddressGenerator generator;
    QByteArray chunk;
    for (std::int64_t i = 1; i <= n; ++i) {
        chunk += generator.address(i).join(u',').toUtf8();
        chunk += '\n';
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
            if (poll)
                poll();
        }
    }
    // Writes the last, partial buffer, which can be everything when n is small.
    file.write(chunk);
    if (!file.flush())
        throw QuillonError(file.errorString());
}

void fillDatabase(const QString& installationDir, std::int64_t n, const Poll& poll) {
    DatabaseSession session(Folders::forProgramDir(
        installationDir + u'/', installationDir + QStringLiteral("/MyLetters/")));
    // The session opens the table that the raw connection below writes to. That connection opens
    // the file without SQLITE_OPEN_CREATE, so the file must already exist by then.
    session.open(QStringLiteral("Database.ini"));
    // While data is prepared a notice is an error.
    if (const QStringList notices = session.takeNotices(); !notices.isEmpty())
        throw QuillonError(notices.join(u'\n'));
    Table* table = session.activeTable();
    if (!table)
        throw QuillonError(QStringLiteral("Die Adressdatenbank ist nicht offen."));
    // Written through a connection of its own: filling is set-up, not a measured operation,
    // and one plain prepared insert is the quickest way to a million records.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(FileNames::resolve(table->tableName())).constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails. The message is therefore read
        // before the handle is closed and the error thrown.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw QuillonError(reason);
    }
    // Closes the raw connection on every way out of this function from here on, including a throw
    // from check.
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    // The table's indexes sort in German dictionary order.
    GermanCollation::registerOn(db);

    QStringList columns = AddressGenerator::columns();
    QString sql = QStringLiteral("INSERT INTO records (Selected, Invalid");
    for (const QString& column : columns)
        sql += QStringLiteral(", \"%1\"").arg(column);
    // With columns A and B the statement reads INSERT INTO records (Selected, Invalid, "A", "B")
    // VALUES (0, 0, ?, ?). Both flags start at 0, and each generated column gets one placeholder,
    // in order.
    sql += QStringLiteral(") VALUES (0, 0") + QStringLiteral(", ?").repeated(columns.size()) + u')';
    sqlite3_stmt* insert = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &insert, nullptr));
    // All n inserts run in one transaction that is committed once after the loop, instead of one
    // transaction per insert.
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    const AddressGenerator generator;
    for (std::int64_t i = 1; i <= n; ++i) {
        const QStringList values = generator.address(i);
        // Value c binds to placeholder c + 1 because SQLite numbers parameters from 1. This needs
        // address(i) to return values in the same order and number as columns(). An empty value is
        // stored as NULL, not as empty text.
        for (int c = 0; c < values.size(); ++c) {
            if (values[c].isEmpty()) {
                sqlite3_bind_null(insert, c + 1);
            } else {
                const QByteArray utf8 = values[c].toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes. The copy is needed because utf8
                // dies at the end of this block, before the step runs.
                sqlite3_bind_text(insert, c + 1, utf8.constData(), static_cast<int>(utf8.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        check(db, sqlite3_step(insert));
        // Reset lets the one prepared statement run again. The next record's binds replace the old
        // values.
        sqlite3_reset(insert);
        // For a million records, poll runs 100 times.
        if (poll && i % 10000 == 0)
            poll();
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

} // namespace BenchData
