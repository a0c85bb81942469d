#pragma once

#include <QString>

class UserDialogs;

// The save dialog of an export: a name typed without extension gets the export's suffix,
// and the completed name is confirmed again when such a file exists. Empty when cancelled.
QString askExportFileName(UserDialogs& dialogs, const QString& filter, const QString& suffix);
