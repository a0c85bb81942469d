#pragma once

#include "core/foundations/ProductConfig.h"

#include <QString>
#include <QStringList>

// Creating, listing and deleting the databases of the catalogue Buttons.ini. All files of a
// created database share one base name, the typed name folded; the base database
// (Database.ini, table "database") is permanent.
namespace Databases {

// One entry of the catalogue: the display name (trimmed) and the table-list file name.
struct Entry {
    QString displayName;
    QString tableList;
};

QString catalogueFile(const Folders& folders);
// The entries of lines 1 to the last, in catalogue order.
QList<Entry> entries(const QStringList& catalogueLines);

bool isBaseDatabase(const QString& tableListName);
// The message shown when the base database is chosen for deletion.
QString baseDatabaseMessage();

// The standard fields every database begins with, as the new-database window lists them.
QStringList standardFieldNames();
// The profile line of the n-th extra column (n from 1) captioned with the trimmed text.
QString extraColumnLine(int n, const QString& caption);

// The message for a name whose folded form is already taken in the data folder.
QString nameTakenMessage(const QString& foldedName);
// True when an entry of the data folder (file or folder, any letter case) has the folded
// name as the part of its name before the first dot, or the name is one of the store's
// working files.
bool isNameTaken(const QString& dataDir, const QString& foldedName);
// Checks a typed name for a new database and returns its folded form. A blank name, one
// with control characters, "|" or characters the descriptor files cannot hold, one too long
// for a file name, and one whose folded form is taken are a QuillonError with the message
// the user sees.
QString checkNewName(const QString& dataDir, const QString& typedName);

// Writes the new database's files from the base database's templates and appends its
// catalogue line (the typed name keeps its blanks); returns the table-list name. Every
// extra column line (one per entry, counting from 1) that is not blank adds a text field.
// A failure before the catalogue is written removes the files written here, so the name
// stays free for another try.
QString create(const Folders& folders, const QString& typedName, const QStringList& extraColumns);

// Deletes a database: its catalogue line and every "<base>.*" file of the data folder
// (never "<base>_alt.*" or "<base>x.*"). The base database is refused, as is a name that is
// no plain file name or that neither the catalogue nor the data folder knows. The catalogue
// is written first; the files that could not be removed are returned with the system's
// reason, one text each (they stay, the database is gone from the catalogue all the same).
QStringList remove(const Folders& folders, const QString& tableListName);
// The message after a deletion that left files behind.
QString filesLeftMessage(const QStringList& leftBehind);

} // namespace Databases
