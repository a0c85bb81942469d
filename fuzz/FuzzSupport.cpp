/*
 * Gives the fuzz targets one temporary folder per process, writes each input into it as a file,
 * wraps input bytes as a QByteArray and aborts with a message when an invariant breaks. writeInput
 * calls workDir itself, so the folder exists before any file is written. Failing to make the
 * folder or to write the whole file aborts instead of returning, because no target can run without
 * its file.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FuzzSupport {

const QString& workDir() {
    // Held in a function-local static, the QTemporaryDir is made on the first call and its
    // destructor removes the folder at normal exit.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quillon-fuzz-XXXXXX"));
        if (!made->isValid()) {
            std::fprintf(stderr, "cannot create a temporary folder under %s\n", qPrintable(base));
            std::abort();
        }
        return made;
    }();
    // Cached with a trailing slash so callers append a file name directly.
    static const QString path = dir->path() + u'/';
    return path;
}

QString writeInput(const QString& name, const uint8_t* data, size_t size) {
    const QString path = workDir() + name;
    QFile file(path);
    // A short write counts as failure just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace FuzzSupport
