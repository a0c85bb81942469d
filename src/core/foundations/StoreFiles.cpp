/*
 * Copies and checks table files on disk. snapshot holds a table still with a read transaction and
 * copies it into a hidden temporary beside the target, either byte by byte through SQLite's own
 * file handle when the table keeps a rollback journal or through the online backup in WAL mode;
 * putInPlace then syncs the temporary and renames it over the target, and an XXH3 checksum of the
 * bytes is returned. stage and commit split that temporary-then-rename pattern into two calls,
 * with discard dropping a staged copy, and copyFile does both at once, preferring copy_file_range.
 * removeLeftovers deletes temporaries by their marked name; checkIntegrity and settle open a file
 * to check it or let SQLite settle it.
 */
#include "core/foundations/StoreFiles.h"

#include "core/foundations/AtomicFile.h"
#include "core/foundations/ErrorTexts.h"
#include "core/foundations/GermanCollation.h"
#include "core/foundations/QuillonError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace {

// Part of every temporary name; removeLeftovers matches on it, so both must keep using this
// constant.
const QString kTemporaryMark = QStringLiteral(".quillon-copy-");

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The temporary lives in the target's folder so the final rename stays on one file system; e.g.
// target /d/T.db gives /d/.T.db.quillon-copy- followed by a random 32-bit number in base 36.
QString temporaryFor(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + kTemporaryMark +
           QString::number(QRandomGenerator::global()->generate(), 36);
}

// The new name is in place whatever this says; a failure here is nothing the caller could mend.
void syncFolderOf(const QString& path) {
    // Syncing the folder makes a rename or a new link survive a crash.
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

[[noreturn]] void failWriting(const QString& target, int errnum) {
    throw QuillonError(AtomicFile::failureMessage(target, errnum));
}

[[noreturn]] void failReading(const QString& source, int errnum) {
    throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2.")
                           .arg(source, ErrorTexts::systemReason(errnum)));
}

// Syncs the finished temporary file and renames it to the target.
void putInPlace(const QString& temporary, const QString& target) {
    // The temporary is reopened by name because its writers have already closed their descriptors;
    // data is synced before the rename so the target never names a file whose contents are not yet
    // on disk.
    const int fd = ::open(native(temporary).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failWriting(target, errno);
    const bool synced = ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!synced)
        failWriting(target, error);
    if (::rename(native(temporary).constData(), native(target).constData()) != 0)
        failWriting(target, errno);
    syncFolderOf(target);
}

// A connection that closes itself.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
    QString reason() const { return ErrorTexts::storeReason(db); }
};

// Closes any earlier handle first, so one Connection can be reopened with other flags, as
// openSource does.
bool openConnection(Connection& connection, const QString& path, int flags) {
    sqlite3_close(connection.db);
    connection.db = nullptr;
    const int rc = sqlite3_open_v2(native(path).constData(), &connection.db, flags, nullptr);
    if (rc == SQLITE_OK) {
        // A 5 s busy timeout lets SQLite wait for a writer's lock instead of failing at once;
        // extended codes are turned off so callers see primary result codes.
        sqlite3_busy_timeout(connection.db, 5000);
        sqlite3_extended_result_codes(connection.db, 0);
    }
    return rc == SQLITE_OK;
}

bool run(Connection& connection, const char* sql) {
    return sqlite3_exec(connection.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The table opened for reading. Writing is asked for first, as only a writer can roll back
// a journal a crashed program left; a folder that is read-only is read as it is.
void openSource(Connection& connection, const QString& source) {
    // A directory is reported as EISDIR and a missing path as ENOENT, so the message fits the
    // case.
    if (!QFileInfo(source).isFile())
        failReading(source, QFileInfo::exists(source) ? EISDIR : ENOENT);
    // Read-write first; when that fails, e.g. in a read-only folder, read-only is tried, and the
    // reason reported is the second attempt's.
    if (openConnection(connection, source, SQLITE_OPEN_READWRITE) ||
        openConnection(connection, source, SQLITE_OPEN_READONLY))
        return;
    throw QuillonError(QStringLiteral("Die Tabelle „%1“ kann nicht geöffnet werden: %2")
                           .arg(source, connection.reason()));
}

// A failure to ask counts as not rollback, which sends snapshot down the backup path.
bool inRollbackMode(Connection& connection) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.db, "PRAGMA journal_mode", -1, &statement, nullptr) !=
        SQLITE_OK)
        return false;
    bool rollback = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray mode(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // Every mode other than wal keeps the committed table in the main file alone, which is
        // what the raw copy needs.
        rollback = mode != "wal";
    }
    sqlite3_finalize(statement);
    return rollback;
}

// The file's bytes as they stand under the read transaction, read through the store's own
// handle: opening and closing the file a second time would drop this process's locks on it.
// Page by page through the store's online backup takes more than twice as long.
// A running checksum of the bytes copied.
struct Digest {
    // Created in the member initializer so the constructor can turn a failed allocation into
    // std::bad_alloc.
    XXH3_state_t* state = XXH3_createState();
    Digest() {
        if (!state)
            throw std::bad_alloc();
        XXH3_64bits_reset(state);
    }
    ~Digest() { XXH3_freeState(state); }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    void add(const char* bytes, size_t size) { XXH3_64bits_update(state, bytes, size); }
    quint64 value() const { return XXH3_64bits_digest(state); }
};

// Writes the whole piece at the file's end, retrying after interruptions, and starts writing
// it to the disk at once, so the sync at the end waits for little; false with errno set when
// it cannot.
bool writeAll(int fd, const char* bytes, size_t size) {
    // The start offset lets the written range be handed to the kernel for writeback; if the offset
    // cannot be read, the hint is skipped.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    for (size_t done = 0; done < size;) {
        // A short write is continued from where it stopped.
        const ssize_t written = ::write(fd, bytes + done, size - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(written);
    }
    if (start >= 0)
        ::sync_file_range(fd, start, off_t(size), SYNC_FILE_RANGE_WRITE);
    return true;
}

// Both ends of a file copy: the source opened for reading and a new temporary file beside
// the target with the source's permissions (the owner allowed to write). A QuillonError when
// either cannot be opened; nothing is left open then.
struct CopyEnds {
    int from = -1;
    int to = -1;
    QString temporary;
};

// O_EXCL ensures a file already under the random name is never reused; the mode is the source's
// permission bits plus owner read and write, e.g. 0444 gives 0644.
CopyEnds openCopy(const QString& source, const QString& target) {
    const int from = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        failReading(source, errno);
    struct stat info {};
    // Only regular files are copied; a directory is reported as EISDIR although fstat succeeded.
    if (::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(from);
        failReading(source, error);
    }
    const QString temporary = temporaryFor(target);
    const int to = ::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          (info.st_mode & 0777) | S_IRUSR | S_IWUSR);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        failWriting(target, error);
    }
    return {from, to, temporary};
}

// Reads the whole file in 1 MiB pieces; used after a backup copy, whose bytes SQLite writes
// without passing through a Digest.
quint64 digestOfFile(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failReading(path, errno);
    Digest digest;
    // thread_local keeps one buffer per thread across calls instead of allocating each time.
    static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            failReading(path, error);
        }
        digest.add(buffer.constData(), size_t(got));
    }
    ::close(fd);
    return digest.value();
}

// Gets the sqlite3_file behind the connection's main database and copies exactly xFileSize bytes
// of it in 4 MiB pieces, hashing each piece before writing it; e.g. a 10 MiB file goes as 4, 4 and
// 2 MiB.
quint64 copyUnderReadLock(Connection& from, const QString& source, const QString& temporary,
                          const QString& target) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(from.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        throw QuillonError(
            QStringLiteral("Die Tabelle „%1“ kann nicht gelesen werden.").arg(source));
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        failReading(source, EIO);
    const int to =
        ::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (to < 0)
        failWriting(target, errno);
    Digest digest;
    static thread_local QByteArray buffer(4 << 20, Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int piece = int(std::min<sqlite3_int64>(buffer.size(), size - offset));
        if (file->pMethods->xRead(file, buffer.data(), piece, offset) != SQLITE_OK) {
            ::close(to);
            failReading(source, EIO);
        }
        digest.add(buffer.constData(), size_t(piece));
        if (!writeAll(to, buffer.constData(), size_t(piece))) {
            const int error = errno;
            ::close(to);
            failWriting(target, error);
        }
        offset += piece;
    }
    // close can report a delayed write error, so its result is checked; the sync to disk happens
    // later in putInPlace.
    if (::close(to) != 0)
        failWriting(target, errno);
    return digest.value();
}

// For a table in write-ahead mode, whose file alone is not the table: the store's own
// online backup, page by page.
void copyThroughBackup(Connection& from, const QString& source, const QString& temporary,
                       const QString& target) {
    Connection to;
    if (!openConnection(to, temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                               .arg(target, to.reason()));
    // The copy is private until it is renamed, and synced as a whole before that.
    run(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                               .arg(target, to.reason()));
    // -1 copies all pages in one step.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    // An error from finish takes precedence over the step's code in the message.
    const int rc = finished != SQLITE_OK ? finished : stepped;
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw QuillonError(
            QStringLiteral("Die Tabelle „%1“ kann nicht gesichert werden: %2")
                .arg(source, ErrorTexts::storeReason(rc, QString::fromUtf8(sqlite3_errstr(rc)))));
    // Closed here so all pages are written before the caller hashes and renames the file; db is
    // nulled so the destructor does not close it again.
    if (sqlite3_close(to.db) != SQLITE_OK)
        throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                               .arg(target, to.reason()));
    to.db = nullptr;
}

} // namespace

namespace StoreFiles {

// Compares the first 16 bytes, NUL included, with the SQLite header; an unreadable or shorter file
// gives false.
bool isTableFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArrayView("SQLite format 3\0", 16);
}

// Case-insensitive, so T.DB-WAL counts; only a suffix at the end of the name matches.
bool isJournalName(const QString& fileName) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (fileName.endsWith(QLatin1StringView(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

quint64 snapshot(const QString& source, const QString& target) {
    Connection from;
    openSource(from, source);
    // The read transaction holds the table still from the first page to the last: in the
    // store's rollback mode no writer changes the file while it lasts, the next commit waits
    // for it.
    if (!run(from, "BEGIN; SELECT count(*) FROM sqlite_master;"))
        throw QuillonError(QStringLiteral("Die Tabelle „%1“ kann nicht gelesen werden: %2")
                               .arg(source, from.reason()));
    // Chosen before the try so the catch can remove whatever was written under this name.
    const QString temporary = temporaryFor(target);
    quint64 digest = 0;
    try {
        // Rollback-journal tables are copied raw from their file; WAL tables, whose recent pages
        // may still sit in the log, go through the backup.
        if (inRollbackMode(from)) {
            digest = copyUnderReadLock(from, source, temporary, target);
        } else {
            copyThroughBackup(from, source, temporary, target);
            // The backup's copy is hashed afterwards by reading the finished temporary back.
            digest = digestOfFile(temporary);
        }
        putInPlace(temporary, target);
    } catch (...) {
        // Any failure removes the temporary and ends the read transaction before rethrowing.
        QFile::remove(temporary);
        run(from, "ROLLBACK;");
        throw;
    }
    // Ends the read transaction, letting writers commit again; its result is not checked, as the
    // copy is already in place.
    run(from, "COMMIT;");
    return digest;
}

QString digestText(quint64 digest) {
    // Always 16 hex digits; e.g. 0xabc becomes 0000000000000abc.
    return QString::number(digest, 16).rightJustified(16, u'0');
}

// Copies, hashes, syncs and closes the temporary but leaves it unrenamed; the returned Staged is
// meant for commit or discard.
Staged stage(const QString& source, const QString& target) {
    const auto [from, to, temporary] = openCopy(source, target);
    Staged staged{temporary, target, 0};
    // Closes both ends and deletes the temporary before throwing the read or write error.
    auto fail = [&](int error, bool reading) {
        ::close(from);
        ::close(to);
        ::unlink(native(staged.temporary).constData());
        if (reading)
            failReading(source, error);
        failWriting(target, error);
    };
    // Through this process rather than in the kernel, as the checksum needs the bytes.
    Digest digest;
    static thread_local QByteArray buffer(4 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(errno, true);
        digest.add(buffer.constData(), size_t(got));
        if (!writeAll(to, buffer.constData(), size_t(got)))
            fail(errno, false);
    }
    // Synced here, so commit is only a rename and a folder sync.
    if (::fsync(to) != 0)
        fail(errno, false);
    ::close(from);
    if (::close(to) != 0) {
        const int error = errno;
        ::unlink(native(staged.temporary).constData());
        failWriting(target, error);
    }
    staged.digest = digest.value();
    return staged;
}

// Renames the synced temporary over the target, replacing any file of that name.
void commit(const Staged& staged) {
    if (::rename(native(staged.temporary).constData(), native(staged.target).constData()) != 0)
        failWriting(staged.target, errno);
    syncFolderOf(staged.target);
}

void discard(const Staged& staged) {
    ::unlink(native(staged.temporary).constData());
}

// Returns an empty string when the file is intact, otherwise a message; failures come back as text
// rather than exceptions.
QString checkIntegrity(const QString& path) {
    Connection connection;
    if (!openConnection(connection, path, SQLITE_OPEN_READONLY))
        return connection.reason();
    try {
        // Registered before the check so indexes defined with this collation can be read.
        GermanCollation::registerOn(connection.db);
    } catch (const QuillonError& error) {
        return error.message();
    }
    sqlite3_stmt* statement = nullptr;
    // At most 8 problems are listed; an intact file gives the single row ok.
    if (sqlite3_prepare_v2(connection.db, "PRAGMA quick_check(8)", -1, &statement, nullptr) !=
        SQLITE_OK)
        return connection.reason();
    QStringList problems;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        problems.append(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return connection.reason();
    if (problems == QStringList{QStringLiteral("ok")})
        return {};
    return QStringLiteral("Die Tabellendatei ist beschädigt (%1)")
        .arg(problems.join(QStringLiteral("; ")));
}

// Opens read-write and reads the schema, which lets SQLite roll back a journal a crashed writer
// left; throws when either fails.
void settle(const QString& path) {
    Connection connection;
    if (!openConnection(connection, path, SQLITE_OPEN_READWRITE) ||
        !run(connection, "SELECT count(*) FROM sqlite_master;"))
        throw QuillonError(QStringLiteral("Die Tabelle „%1“ kann nicht geöffnet werden: %2")
                               .arg(path, connection.reason()));
}

// Works like stage followed by commit, but without a checksum, so the kernel may copy the bytes
// itself.
void copyFile(const QString& source, const QString& target) {
    const auto [from, to, temporary] = openCopy(source, target);
    // Set to -1 once the source is closed, so a later fail does not close it a second time.
    int readFd = from;
    auto fail = [&](int error, bool reading) {
        if (readFd >= 0)
            ::close(readFd);
        ::close(to);
        ::unlink(native(temporary).constData());
        if (reading)
            failReading(source, error);
        failWriting(target, error);
    };
    // The kernel copies without a round trip through this process where it can.
    bool inKernel = true;
    for (;;) {
        if (inKernel) {
            // Up to 1 GiB per call; a positive count loops again and 0 means end of file.
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                break;
            if (errno == EINTR)
                continue;
            // These codes mean the kernel cannot copy between these files; the loop falls back to
            // read and write, which continue from the offsets copy_file_range has already
            // advanced.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                fail(errno, false);
            inKernel = false;
        }
        static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
        const ssize_t got = ::read(from, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, true);
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written =
                ::write(to, buffer.constData() + done, static_cast<size_t>(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, false);
            }
            done += written;
        }
    }
    ::close(from);
    readFd = -1;
    if (::fsync(to) != 0)
        fail(errno, false);
    if (::close(to) != 0) {
        const int error = errno;
        ::unlink(native(temporary).constData());
        failWriting(target, error);
    }
    // putInPlace does not remove the temporary itself, so a failed sync or rename is cleaned up
    // here.
    try {
        putInPlace(temporary, target);
    } catch (...) {
        ::unlink(native(temporary).constData());
        throw;
    }
}

// A hard link gives the target the source's data without copying; false, with errno set, when the
// link cannot be made.
bool linkFile(const QString& source, const QString& target) {
    if (::link(native(source).constData(), native(target).constData()) != 0)
        return false;
    syncFolderOf(target);
    return true;
}

// QDir::Hidden is needed because temporary names start with a dot; the pattern matches any file
// carrying the mark, i.e. copies a process left before renaming or removing them.
void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({u'.' + QStringLiteral("*") + kTemporaryMark + u'*'},
                                             QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

} // namespace StoreFiles
