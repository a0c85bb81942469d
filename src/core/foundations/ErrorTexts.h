#pragma once

#include <QString>

struct sqlite3;

// German texts for the errors the system and the store report in English.
namespace ErrorTexts {

// The reason of an errno value as a German sentence without final full stop
// ("Auf dem Gerät ist kein Speicherplatz mehr verfügbar"); rare values keep the system's
// own text with their number.
QString systemReason(int errnum);

// A store error as a German sentence, keyed by SQLite's (extended) result code. A text of
// the generic code that is not one of SQLite's own is ours already and is kept as it is.
QString storeReason(int extendedCode, const QString& sqliteText);
// The last error of the connection, translated.
QString storeReason(sqlite3* db);

} // namespace ErrorTexts
