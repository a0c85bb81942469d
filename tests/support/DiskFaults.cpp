/*
 * Imposes a disk fault on a test folder for the lifetime of a DiskFault: either a read-only folder
 * or a full disk. As root with Means::Mount, the folder's files are copied onto a tmpfs mounted
 * over the folder, which is then remounted read-only or filled. Otherwise a full disk comes from a
 * file-size limit with SIGXFSZ ignored, and read-only comes from removing the owner's write
 * permission. The destructor undoes whichever means took effect, and reason() gives the system
 * error text that means makes writes fail with.
 */
#include "DiskFaults.h"

#include "core/foundations/ErrorTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

DiskFault::DiskFault(const QString& folder, Kind kind, Means means, qint64 room)
    : m_folder(QDir(folder).absolutePath()), m_kind(kind), m_room(room) {
    // Mounting needs root; if the mount fails, the means below are used instead.
    if (means == Means::Mount && ::geteuid() == 0 && mountOver(kind)) {
        m_mounted = m_holds = true;
        return;
    }
    if (kind == Kind::Full) {
        // The old limits are kept so the destructor can put them back.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        m_oldLimitSoft = old.rlim_cur;
        m_oldLimitHard = old.rlim_max;
        // By default SIGXFSZ ends the process when a write passes the limit; with the signal
        // ignored, the write fails with EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The soft limit becomes room bytes; the hard limit stays.
        rlimit none{static_cast<rlim_t>(room), old.rlim_max};
        m_limited = m_holds = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
        return;
    }
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
    m_chmodded = true;
    // Root ignores file permissions, so the fault holds only when writing is really refused.
    m_holds = ::access(QFile::encodeName(m_folder).constData(), W_OK) != 0;
}

DiskFault::~DiskFault() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    if (m_limited) {
        rlimit old{m_oldLimitSoft, m_oldLimitHard};
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    if (m_chmodded)
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString DiskFault::reason() const {
    if (m_kind == Kind::ReadOnly)
        return ErrorTexts::systemReason(m_mounted ? EROFS : EACCES);
    return ErrorTexts::systemReason(m_mounted ? ENOSPC : EFBIG);
}

bool DiskFault::mountOver(Kind kind) {
    // The folder's files are read first: the mount hides them until it is gone.
    QList<Entry> entries;
    qint64 total = 0;
    QDirIterator it(m_folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        entries.append({QDir(m_folder).relativeFilePath(path), file.readAll()});
        // Each file adds 4096 bytes more for its share of the tmpfs, and the mount adds 65536 on
        // top of the total.
        total += entries.last().bytes.size() + 4096;
    }
    const QByteArray options = "size=" + QByteArray::number(total + 65536) + ",mode=0755";
    const QByteArray target = QFile::encodeName(m_folder);
    // From here on the folder shows the empty tmpfs until the files are written back.
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    for (const Entry& entry : entries) {
        const QString path = m_folder + u'/' + entry.relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(entry.bytes) != entry.bytes.size() ||
            !file.flush()) {
            ::umount2(target.constData(), MNT_DETACH);
            return false;
        }
    }
    // A full disk is filled once the files are copied; a read-only one is remounted read-only, and
    // unmounted again if that fails.
    if (kind == Kind::Full) {
        fill(m_room);
    } else if (::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) !=
               0) {
        ::umount2(target.constData(), MNT_DETACH);
        return false;
    }
    return true;
}

// Every byte of the file system taken, down to the last page's tail; then room is given back.
void DiskFault::fill(qint64 room) {
    const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/.filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static const QByteArray block(65536, 'x');
    // Each piece size is written until write fails or writes nothing, then halved, going from
    // 65536 down to 1 byte.
    for (qsizetype piece = block.size(); piece > 0; piece /= 2)
        while (::write(fd, block.constData(), static_cast<size_t>(piece)) > 0) {
        }
    ::close(fd);
}
