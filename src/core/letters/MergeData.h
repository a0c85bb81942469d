#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Table;
struct Folders;

// The marked records as the word processor merges them: the field names of the profile
// from its sixth field on, and per record the text of the table's fields from the sixth on,
// the salutation replaced by its formula.
struct MergeData {
    QStringList fieldNames;
    std::vector<QStringList> records;

    // The merge data file: Windows-1252, every line ended by CR LF, the header's names each
    // followed by "|", every value followed by " |". Values are written unchanged.
    QByteArray fileBytes() const;

    // Values holding characters that Windows-1252 cannot hold (the file has "?" for them),
    // and the records they are in.
    struct Replacements {
        int values = 0;
        int records = 0;
    };
    Replacements replacements() const;
};

namespace MergeDataFile {

QString filePath(const QString& lettersDir);

QString cannotWriteMessage();

// What the user is told after the file was written with "?" for characters; empty when no
// character was replaced.
QString replacementNote(const MergeData& data);
QString replacementNote(const MergeData::Replacements& counts);

// Reads the marked records of the table in its current order. The table ends unfiltered
// on its first record with the filter text "Selected='True'" set, also after an error.
MergeData collect(Table& table, const QStringList& profileLines, const QString& programDir);

// Replaces the file whole; false (and the old file untouched) when it cannot be written.
bool save(const MergeData& data, const QString& lettersDir);

// collect() and save() in one pass, writing each record as it is read instead of holding
// them all: the same file byte for byte and the same table afterwards. Gives the values that
// had characters replaced, or nothing (and the old file untouched) when the file cannot be
// written; a missing salutation file is a QuillonError, as for collect().
std::optional<MergeData::Replacements> write(Table& table, const QStringList& profileLines,
                                             const QString& programDir, const QString& lettersDir);

} // namespace MergeDataFile

// Collects the marked records and writes the merge data file into the letters folder; adds
// the message to the problems and returns false when the file cannot be written. The data written
// is handed back for the merge; without it the file is written as the records are read, and
// only the counts of replaced characters are handed back.
bool WriteSerienbriefFile(Table& table, const QStringList& profileLines, const Folders& folders,
                          QStringList& problems, MergeData* written = nullptr,
                          MergeData::Replacements* replaced = nullptr);
