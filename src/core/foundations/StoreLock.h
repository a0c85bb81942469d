#pragma once

#include <QString>

// The advisory lock the program holds on a lock file in a data folder while it works there:
// one exclusive flock, so a second program or command-line run is refused. Counted per
// folder within the process (several tables of one folder share it); the file is removed
// when the last holder lets go.
//
// Taking and removing follow one rule so they never race: the file is removed only by the
// process holding its lock, and a lock counts only when the locked file is still the one the
// name points to (whoever took it on a file removed meanwhile opens the name again).
class StoreLock {
public:
    // Throws QuillonError with the in-use message when another process holds the lock. A
    // folder that cannot take a lock file (read-only) goes without one.
    static void acquire(const QString& folder);
    static void release(const QString& folder);
    // True when some process holds the lock file at the path (tried without waiting).
    static bool isHeld(const QString& lockFilePath);
    // Removes the file at the path unless a process holds its lock; false when one does.
    static bool removeUnlessHeld(const QString& lockFilePath);
    static QString lockFileName();
};
