#pragma once

#include <QByteArrayView>
#include <QString>

// Replaces a file as a whole: the bytes go to a temporary file in the same folder, every
// write and the close are checked, the file is synced, renamed over the old one and the
// folder synced. Any failure throws a QuillonError with the system's reason, removes the
// temporary file and leaves the old file as it was.
//
// A symbolic link under the name is replaced by the new file, never written through: a
// link from the data or letters folder to somewhere else must not make the program change
// a file there.
class AtomicFile {
public:
    // Creates the temporary file; the old file's permissions carry over.
    explicit AtomicFile(const QString& path);
    // Removes the temporary file unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(QByteArrayView bytes);
    // For a writer that opens the file by its name (and truncates it) instead of writing
    // through write(): the temporary file, which commit() then syncs and puts in place.
    QByteArray temporaryPath() const { return m_temporary; }
    // Syncs and puts the file in place of the old one.
    void commit();

    // The message of a failure with errno's value, naming the file.
    static QString failureMessage(const QString& path, int errnum);

private:
    [[noreturn]] void fail(int errnum);
    void discard();

    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
};
