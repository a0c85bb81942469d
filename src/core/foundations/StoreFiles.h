#pragma once

#include <QString>
#include <QtGlobal>

// The store's files as files: copies that a reader can trust, and the checks that go with
// them. Every copy is written under a hidden temporary name beside its target, synced and
// renamed into place, so a copy cut short never leaves a torn file under a real name.
namespace StoreFiles {

// True when the file begins like a table file of the store.
bool isTableFile(const QString& path);
// The store's working files beside a table (rollback journal, write-ahead log): they belong
// to the moment they were written and never to a copy.
bool isJournalName(const QString& fileName);

// Copies the table file as it stands at one moment, even while another connection writes to
// it: under a read transaction of its own, which no commit passes, into a temporary file that
// is synced and renamed to the target (a table in write-ahead mode goes through the store's
// online backup). A QuillonError naming the file and the reason when it fails; the target is
// then untouched. Returns the copy's checksum (see digestText).
quint64 snapshot(const QString& source, const QString& target);

// The checksum of a file's bytes as text, the form `xxhsum -H3` writes and checks.
QString digestText(quint64 digest);

// A copy made under a hidden temporary name beside its target and synced, not yet in place:
// a restore makes every copy first and replaces nothing until all of them arrived whole.
struct Staged {
    QString temporary;
    QString target;
    quint64 digest = 0; // of the bytes copied
};
// A QuillonError naming the file and the reason when the copy fails; nothing is left then.
Staged stage(const QString& source, const QString& target);
// Renames the copy over its target; a QuillonError when it cannot.
void commit(const Staged& staged);
// Removes a copy that is not going to be used.
void discard(const Staged& staged);

// Empty when the table file's structure is whole (every page, link and record readable);
// otherwise the store's report, in German. Index contents are not compared with the records:
// that takes twenty times as long on a large table.
QString checkIntegrity(const QString& path);

// Lets the store finish with a table that a program ending midway left with a journal, so
// that the file alone holds committed data. A QuillonError when the store cannot.
void settle(const QString& path);

// Copies a file whole under the target's name (the same temporary-and-rename path); the
// target gets the source's permissions, with the owner allowed to write.
void copyFile(const QString& source, const QString& target);

// Gives the file a second name in another folder of the same file system without copying;
// false (nothing made) where the file system cannot.
bool linkFile(const QString& source, const QString& target);

// Removes the temporary files a copy killed midway left in the folder.
void removeLeftovers(const QString& folder);

} // namespace StoreFiles
