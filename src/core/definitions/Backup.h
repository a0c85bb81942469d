#pragma once

#include "core/foundations/ProductConfig.h"

#include <QString>
#include <QStringList>
#include <functional>

// Backup and restore of all databases: every file of the data folder and the catalogue
// copied into a plain folder with a small marker file, and back. Tables are copied as they
// stand at one moment; every file arrives under a temporary name and is renamed into place.
namespace Backup {

QString markerFileName();
QString markerTitle();
QString catalogueFileName();

// Called after each file with the progress from 0 to 100.
using Progress = std::function<void(int percent)>;

// done × 100 / total rounded to the nearest whole number, a half to the even neighbour.
int progressPercent(int done, int total);

// What the restore list shows for a folder: the title and the backup's date from the marker
// file, the title alone for a folder with the base table and no marker, nothing otherwise.
// A marker file without its date line is a QuillonError.
QStringList describe(const QString& folder);
// True when the folder holds the base table "Database.db" (in any letter case).
bool isBackupFolder(const QString& folder);

// The folder a backup goes to: base itself, or the new subfolder sub of it, which is created
// here. A subfolder that exists already, a name that is no plain folder name or a missing
// base folder is a QuillonError.
QString prepareTarget(const QString& base, const QString& sub);
// True when the target holds an entry named like the first file a backup copies there.
bool wouldOverwrite(const Folders& folders, const QString& target);

struct Outcome {
    int files = 0;        // files the run had to copy
    int copied = 0;       // files that arrived
    QStringList failures; // one message per file that did not
    QString safetyFolder; // restore: where the data before it was kept
    bool complete() const { return failures.isEmpty() && copied == files; }
};

// Copies the data folder and the catalogue into the target folder and, when every file
// arrived, writes the marker file. A file that fails is listed and the others still go.
Outcome backup(const Folders& folders, const QString& target, const Progress& progress = {});
QString backupMessage(const Outcome& outcome);

// Restores a backup folder; the caller has closed every table of the data folder. Before
// anything is replaced the backup's tables are checked and the current data folder and
// catalogue are kept in a dated folder beside the data folder; a failure up to there is a
// QuillonError and changes nothing. The copying then stops at the first file that fails;
// every file is either the old or the new one.
Outcome restore(const Folders& folders, const QString& source, const Progress& progress = {});
QString restoreMessage(const Outcome& outcome);

QString noBackupMessage();
QString overwriteQuestion();
QString notOverwrittenMessage();
QString restoreQuestion();
// The name of the folder the data goes to before a restore, for the date given.
QString safetyFolderName(const QString& date);
// The backup's date: the German short date.
QString today();

} // namespace Backup
