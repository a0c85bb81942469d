/*
 * Replaces a file whole: bytes go to a hidden, randomly named temporary beside the target, which
 * is renamed over the target only after fsync and close succeed, and then the folder is synced.
 * Every failing step goes through fail(), which closes and unlinks the temporary before throwing;
 * the destructor does the same when commit() never ran.
 */
#include "core/foundations/AtomicFile.h"

#include "core/foundations/ErrorTexts.h"
#include "core/foundations/QuillonError.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder for the temporary and the sync: "a/b.xlsx" gives "a", "/b.xlsx" gives "/", a bare
// "b.xlsx" gives ".".
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Best effort: the new name is in place whatever the folder's sync says, and the caller
// could not do anything about a failure here.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const QString& path) : m_path(path), m_target(QFile::encodeName(path)) {
    const QByteArray folder = folderOf(m_target);
    const QByteArray name = m_target.mid(m_target.lastIndexOf('/') + 1);
    // O_EXCL makes open fail with EEXIST when the random name is taken; that draws a new name, up
    // to 101 attempts, while any other error ends at once.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = folder + "/." + name + '.' +
                      QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            // Cleared before fail() so discard() does not unlink a file this object did not
            // create.
            m_temporary.clear();
            fail(error);
        }
    }
    // The new file keeps the old one's permissions; a link's target is never looked at.
    struct stat old {};
    // lstat does not follow a link, so only a regular file passes its mode bits on; otherwise the
    // new file keeps 0666 less the umask.
    if (::lstat(m_target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::write(QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        // A short write is retried; the retry reports why the rest does not fit.
        data += written;
        left -= written;
    }
}

void AtomicFile::commit() {
    if (::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    // Set to -1 before close so that after a failed close discard() does not close the descriptor
    // again.
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    // The temporary name is gone after the rename, so the destructor's discard() has nothing to
    // remove.
    m_temporary.clear();
    syncFolder(folderOf(m_target));
}

QString AtomicFile::failureMessage(const QString& path, int errnum) {
    return QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2.")
        .arg(path, ErrorTexts::systemReason(errnum));
}

void AtomicFile::fail(int errnum) {
    discard();
    throw QuillonError(failureMessage(m_path, errnum));
}

void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}
