/*
 * Finds files under a case-blind name, checks or removes them, and checks that file names read
 * from the data cannot leave the data folder. resolve is the common first step of exists, remove
 * and removeFile.
 */
#include "core/foundations/FileNames.h"

#include "core/foundations/ErrorTexts.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace FileNames {

QString resolve(const QString& path) {
    QFileInfo info(path);
    // An existing path, or a dangling symbolic link, is taken as it stands, so an exact match wins
    // over the directory scan.
    if (info.exists() || info.isSymLink())
        return path;
    const QString name = info.fileName();
    // A path ending in a separator has no file name to match.
    if (name.isEmpty())
        return path;
    QDir dir = info.dir();
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (SameTextIgnoringCase(entry, name))
            return path.left(path.size() - name.size()) + entry;
    return path;
}

bool exists(const QString& path) {
    return QFileInfo::exists(resolve(path));
}

bool remove(const QString& path) {
    const QString actual = resolve(path);
    if (!QFileInfo::exists(actual))
        return true;
    return QFile::remove(actual);
}

void removeFile(const QString& path) {
    const QString actual = resolve(path);
    // A file that is already gone counts as removed. errno is copied before the message is built,
    // because later calls may change it.
    if (::unlink(QFile::encodeName(actual).constData()) == 0 || errno == ENOENT)
        return;
    const int error = errno;
    throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht gelöscht werden: %2.")
                           .arg(actual, ErrorTexts::systemReason(error)));
}

QString baseName(const QString& fileName) {
    return ExtractWord(1, fileName, QStringLiteral("."));
}

bool isPlainFileName(const QString& name) {
    // Also rejects an embedded NUL character.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." &&
           name != u".." && !name.contains(QChar(0));
}

void requirePlainFileName(const QString& name, const QString& sourceFile) {
    if (!isPlainFileName(name))
        throw QuillonError(
            QStringLiteral("Ungültiger Dateiname „%1“ in „%2“: erlaubt ist nur ein einfacher "
                           "Dateiname im Datenordner.")
                .arg(name, sourceFile));
}

} // namespace FileNames
