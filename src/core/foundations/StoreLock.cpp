#include "core/foundations/StoreLock.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/StartupChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Held {
    int fd = -1;
    int count = 0;
    QByteArray path;
};

QHash<QString, Held>& heldLocks() {
    static QHash<QString, Held> locks;
    return locks;
}

// One folder reached by two spellings must share the lock: a second flock of our own would
// refuse us.
QString key(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
}

// True when the open file is the one the name points to now.
bool isNamedFile(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

enum class Outcome { Locked, InUse, NoLock };

// Opens (creating when it can) and locks the file at the path exclusively. A lock taken on a
// file its last holder removed meanwhile is let go, and the name opened again.
Outcome lockExclusively(const QByteArray& path, bool create, int* fd) {
    // Each retry means another process took and released the name meanwhile; a few suffice.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *fd = ::open(path.constData(), (create ? O_RDWR | O_CREAT : O_RDWR) | O_CLOEXEC, 0644);
        if (*fd < 0 && (errno == EACCES || errno == EROFS || errno == EISDIR))
            *fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (*fd < 0)
            return Outcome::NoLock;
        if (::flock(*fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(*fd);
            *fd = -1;
            return error == EWOULDBLOCK ? Outcome::InUse : Outcome::NoLock;
        }
        if (isNamedFile(*fd, path))
            return Outcome::Locked;
        ::close(*fd);
        *fd = -1;
        if (!create && ::access(path.constData(), F_OK) != 0)
            return Outcome::NoLock;
    }
    return Outcome::InUse;
}

} // namespace

QString StoreLock::lockFileName() {
    return QStringLiteral("Pdoxusrs.lck");
}

void StoreLock::acquire(const QString& folder) {
    const QString folderKey = key(folder);
    Held& held = heldLocks()[folderKey];
    // A folder we cannot write (a read-only installation, or one not there yet) goes without
    // a lock file; a later table of it tries again.
    if (held.fd < 0) {
        held.path = QFile::encodeName(folderKey + u'/' + lockFileName());
        if (lockExclusively(held.path, true, &held.fd) == Outcome::InUse) {
            if (held.count == 0)
                heldLocks().remove(folderKey);
            throw QuillonError(StartupChecks::inUseMessage());
        }
    }
    ++held.count;
}

void StoreLock::release(const QString& folder) {
    auto it = heldLocks().find(key(folder));
    if (it == heldLocks().end() || --it->count > 0)
        return;
    if (it->fd >= 0) {
        // Removed while still locked: a process that opened the name before sees, once it
        // has the lock, that the file is no longer the named one.
        if (isNamedFile(it->fd, it->path))
            ::unlink(it->path.constData());
        ::close(it->fd);
    }
    heldLocks().erase(it);
}

bool StoreLock::isHeld(const QString& lockFilePath) {
    const QByteArray native = QFile::encodeName(lockFilePath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool StoreLock::removeUnlessHeld(const QString& lockFilePath) {
    const QByteArray native = QFile::encodeName(lockFilePath);
    int fd = -1;
    switch (lockExclusively(native, false, &fd)) {
    case Outcome::InUse:
        return false;
    case Outcome::NoLock:
        // Nothing there, or a file we cannot open: try to remove it all the same.
        ::unlink(native.constData());
        return true;
    case Outcome::Locked:
        ::unlink(native.constData());
        ::close(fd);
        return true;
    }
    return true;
}
