#pragma once

#include "FuzzSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"

#include <QStringList>

// The descriptor targets read the input as the program reads the file: whole, as
// Windows-1252 lines. A file the reader refuses ends the case quietly.
template <typename Use>
int fuzzDescriptor(const QString& fileName, const uint8_t* data, size_t size, Use use) {
    const QString path = FuzzSupport::writeInput(fileName, data, size);
    try {
        const QStringList lines = TextFile::readLines(path);
        use(path, lines);
    } catch (const QuillonError&) {
    }
    return 0;
}

// A name a descriptor file gives, once accepted, must lead to files inside the data folder.
inline void requireInsideDataDir(const QString& dataDir, const QString& path) {
    if (!path.startsWith(dataDir) || path.indexOf(u'/', dataDir.size()) >= 0 ||
        path.size() == dataDir.size())
        FuzzSupport::fail("a derived file leaves the data folder", path);
}
