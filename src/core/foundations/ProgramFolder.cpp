/*
 * Finds the program folder and creates a user copy when none exists. choose tries the installation
 * beside the executable, then an existing user folder, then copies a template through
 * createFromTemplate. The copy goes into a per-process folder beside the target, built by copyTree
 * and copyFile, which return errno values rather than throwing. Only then is it renamed into
 * place. Every failure ends in fail as a QuillonError.
 */
#include "core/foundations/ProgramFolder.h"

#include "core/foundations/ErrorTexts.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Never returns, so callers need no path after it.
[[noreturn]] void fail(const QString& target, int errnum) {
    throw QuillonError(
        QStringLiteral("Der persönliche Programmordner %1 konnte nicht angelegt "
                       "werden: %2.")
            .arg(QDir::toNativeSeparators(target), ErrorTexts::systemReason(errnum)));
}

// Returns 0 or the errno of the first failing step.
int copyFile(const QString& source, const QString& target) {
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // The user owns the copy and may change it, whatever the template's modes are.
    const int out = ::open(QFile::encodeName(target).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // O_EXCL makes an existing target fail with EEXIST instead of being overwritten; errno is
    // saved before close can change it.
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            // An interrupted read is retried; a read of 0 bytes is the end of the file.
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        // write may store fewer bytes than asked, so the loop resumes at done until the whole
        // chunk is out.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = errno;
                break;
            }
            done += put;
        }
        if (error)
            break;
    }
    ::close(in);
    // A failing close can report a lost write, so its errno counts, but only when no earlier error
    // is kept.
    if (::close(out) != 0 && !error)
        error = errno;
    return error;
}

// mkdir fails with EEXIST when target exists. Every entry is copied, hidden ones included,
// recursing into folders. The first error stops the walk and leaves the partial copy for the
// caller to remove.
int copyTree(const QString& source, const QString& target) {
    if (::mkdir(QFile::encodeName(target).constData(), 0755) != 0)
        return errno;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString to = target + u'/' + entry.fileName();
        const int error = entry.isDir() ? copyTree(entry.absoluteFilePath(), to)
                                        : copyFile(entry.absoluteFilePath(), to);
        if (error)
            return error;
    }
    return 0;
}

// Write and search permission on the folder, checked for the real user by access().
bool writableFolder(const QString& dir) {
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

} // namespace

namespace ProgramFolder {

QString userDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quillon");
}

QString templateDirFor(const QString& executableDir) {
    return QDir::cleanPath(executableDir + QStringLiteral("/../share/quillon"));
}

bool holdsInstallation(const QString& dir) {
    return FileNames::exists(WithTrailingSeparator(dir) + QStringLiteral("Buttons.ini"));
}

// An existing user folder is taken as it is, whatever it holds.
QString choose(const QString& executableDir, const QString& templateDir, const QString& user) {
    if (holdsInstallation(executableDir) && writableFolder(executableDir))
        return WithTrailingSeparator(executableDir);
    if (QFileInfo(user).isDir())
        return WithTrailingSeparator(user);
    QString source;
    if (holdsInstallation(templateDir))
        source = templateDir;
    else if (holdsInstallation(executableDir))
        source = executableDir;
    else
        return WithTrailingSeparator(executableDir);
    // Throws on failure, so the user folder is returned only when it exists.
    createFromTemplate(source, user);
    return WithTrailingSeparator(user);
}

QString choose(const QString& executableDir) {
    return choose(executableDir, templateDirFor(executableDir), userDir());
}

void createFromTemplate(const QString& templateDir, const QString& target) {
    const QString clean = QDir::cleanPath(target);
    const QFileInfo info(clean);
    // Cleared so a mkpath failure that sets no errno is reported as EACCES rather than a stale
    // code.
    errno = 0;
    if (!QDir().mkpath(info.absolutePath()))
        fail(clean, errno ? errno : EACCES);
    // A name of its own per process, so two first starts at once do not share a copy.
    const QString partial = info.absolutePath() + QStringLiteral("/Quillon-neu-%1-%2")
                                                      .arg(QCoreApplication::applicationPid())
                                                      .arg(info.fileName());
    // A leftover from an earlier run with the same pid would make the mkdir in copyTree fail, so
    // it goes first.
    QDir(partial).removeRecursively();
    int error = copyTree(templateDir, partial);
    if (!error &&
        ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(clean).constData()) != 0)
        error = errno;
    if (!error)
        return;
    QDir(partial).removeRecursively();
    // rename fails with EEXIST or ENOTEMPTY when target already holds files; if that folder holds
    // an installation, it is kept and this copy is dropped.
    if ((error == EEXIST || error == ENOTEMPTY) && holdsInstallation(clean))
        return;
    fail(clean, error);
}

} // namespace ProgramFolder
