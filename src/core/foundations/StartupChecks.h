#pragma once

#include <QString>
#include <QStringList>

namespace StartupChecks {

// The lock files the table store holds in the data folder while tables are open.
QStringList lockFileNames();

// Takes the program's lock on the data folder, held until releaseDataFolder (or the end of
// the process), and removes stale lock files; false, holding nothing, when a running program
// holds one, i.e. the databases are in use.
bool claimDataFolder(const QString& dataDir);
void releaseDataFolder(const QString& dataDir);

QString inUseMessage();

// Checks Serienbrief.ini in the program folder; the messages for what is missing, each to be
// shown as an error.
QStringList checkSettingsFile(const QString& programDir);

} // namespace StartupChecks
