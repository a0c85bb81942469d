/*
 * Turns the English error reports of the operating system (errno values) and of SQLite (result
 * code plus message text) into German sentences for the user. systemReason maps each errno it
 * knows to a fixed text without a full stop. storeReason first tries a few extended SQLite codes
 * and then the primary code. Only for codes it has no text for does it fall back to genericReason,
 * which translates SQLite's messages by their beginning. The pointer overload reads the code and
 * the message from a connection and passes them to the two-argument form.
 */
#include "core/foundations/ErrorTexts.h"

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace ErrorTexts {

QString systemReason(int errnum) {
    switch (errnum) {
    case ENOSPC:
        return QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
    case EDQUOT:
        return QStringLiteral("Der zugeteilte Speicherplatz (Quota) ist aufgebraucht");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case EACCES:
        return QStringLiteral("Keine Berechtigung");
    case EPERM:
        return QStringLiteral("Die Operation ist nicht erlaubt");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist schreibgeschützt");
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner existiert nicht");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EISDIR:
        return QStringLiteral("An dieser Stelle steht ein Ordner");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele Ebenen symbolischer Verknüpfungen");
    // The per-process and the system-wide limit on open files get the same text.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher verfügbar");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei ist in Benutzung");
    case EEXIST:
        return QStringLiteral("Die Datei existiert bereits");
    case EXDEV:
        return QStringLiteral("Umbenennen über Dateisystemgrenzen hinweg ist nicht möglich");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht verfügbar");
    // Any other value keeps its number and the C library's own text, read in the local 8-bit
    // encoding, so a rare value can still be looked up.
    default:
        return QStringLiteral("Systemfehler %1 (%2)")
            .arg(errnum)
            .arg(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

namespace {

// The English texts SQLite gives under its generic code, by their beginning.
struct GenericText {
    // The start of SQLite's English message. It is matched as a prefix, not as the whole text.
    const char* english;
    // The replacement in UTF-8, with a final full stop like storeReason's other texts.
    const char* german;
};

// Checked in order, and the first matching prefix wins. Several SQLite messages may share one
// German text.
constexpr GenericText kGenericTexts[] = {
    {"too many columns", "Die Tabelle hat zu viele Felder."},
    {"parser stack overflow", "Der Ausdruck ist zu tief verschachtelt."},
    {"Expression tree is too large", "Der Ausdruck ist zu groß."},
    {"too many SQL variables", "Der Ausdruck enthält zu viele Werte."},
    {"too many terms in compound SELECT", "Der Ausdruck ist zu groß."},
    {"duplicate column name", "Ein Feldname kommt doppelt vor."},
    {"disk I/O error", "Ein- oder Ausgabefehler des Datenträgers."},
    {"out of memory", "Nicht genügend Arbeitsspeicher verfügbar."},
    {"interrupted", "Der Vorgang wurde abgebrochen."},
};

// Reached only for codes that storeReason's switches leave unhandled, so the message is the only
// clue. The order is: the two "no such" messages, which quote a name; then the prefix table; then
// SQLite's empty or meaningless texts; then any syntax error. A text that matches none of these is
// returned unchanged.
QString genericReason(const QString& sqliteText) {
    // "no such column: Ort" names what the table file lacks.
    const QString missing = sqliteText.section(QStringLiteral(": "), 1).trimmed();
    if (sqliteText.startsWith(QLatin1String("no such column")))
        return QStringLiteral("Das Feld „%1“ fehlt in der Tabellendatei.").arg(missing);
    if (sqliteText.startsWith(QLatin1String("no such table")))
        return QStringLiteral("Die Tabellendatei ist unvollständig: „%1“ fehlt.").arg(missing);
    for (const GenericText& entry : kGenericTexts)
        if (sqliteText.startsWith(QLatin1String(entry.english)))
            return QString::fromUtf8(entry.german);
    if (sqliteText.isEmpty() || sqliteText == u"SQL logic error" || sqliteText == u"not an error")
        return QStringLiteral("Unerwarteter Fehler der Datenbank.");
    // The check uses contains rather than startsWith because SQLite puts the offending token
    // first, as in "near ...: syntax error".
    if (sqliteText.contains(QLatin1String("syntax error")))
        return QStringLiteral("Der Ausdruck ist fehlerhaft.");
    return sqliteText;
}

} // namespace

// Extended codes that need a text of their own are tried first. Every other code falls through to
// its primary code.
QString storeReason(int extendedCode, const QString& sqliteText) {
    switch (extendedCode) {
    case SQLITE_IOERR_NOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher verfügbar.");
    case SQLITE_READONLY_DBMOVED:
        return QStringLiteral("Die Datenbankdatei wurde verschoben oder gelöscht, während sie "
                              "geöffnet war.");
    // A UNIQUE violation and a PRIMARY KEY violation both list the key's columns after the colon.
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
        // "UNIQUE constraint failed: records.Name, records.Ort" names the key's fields.
        QStringList fields;
        // Without a colon no fields are listed and the shorter sentence is used. Each column loses
        // its table prefix: " records.Name, records.Ort" gives Name and Ort, so the sentence ends
        // "(Name, Ort) ist schon vorhanden."
        const qsizetype colon = sqliteText.indexOf(u':');
        if (colon >= 0)
            for (const QString& column : sqliteText.mid(colon + 1).split(u','))
                fields.append(column.section(u'.', -1).trimmed());
        // Drops empty names, such as one left by a trailing comma.
        fields.removeAll(QString());
        if (fields.isEmpty())
            return QStringLiteral("Ein Datensatz mit diesem Schlüssel ist schon vorhanden.");
        return QStringLiteral("Ein Datensatz mit diesem Schlüssel (%1) ist schon vorhanden.")
            .arg(fields.join(QStringLiteral(", ")));
    }
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("Ein Pflichtfeld ist leer.");
    default:
        break;
    }
    // An extended code carries its primary code in the low eight bits. So every SQLITE_IOERR_*
    // variant not handled above ends up at the general I/O text.
    switch (extendedCode & 0xFF) {
    case SQLITE_FULL:
        return QStringLiteral("Der Datenträger ist voll.");
    case SQLITE_READONLY:
        return QStringLiteral("Die Datenbank ist schreibgeschützt.");
    case SQLITE_PERM:
        return QStringLiteral("Keine Berechtigung für die Datenbankdatei.");
    case SQLITE_IOERR:
        return QStringLiteral("Ein- oder Ausgabefehler beim Zugriff auf die Datenbankdatei.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Die Datenbankdatei ist beschädigt.");
    case SQLITE_NOTADB:
        return QStringLiteral("Die Datei ist keine Datenbank.");
    case SQLITE_BUSY:
        return QStringLiteral("Die Datenbank wird gerade von einem anderen Vorgang benutzt.");
    case SQLITE_LOCKED:
        return QStringLiteral("Die Datenbank ist gesperrt.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Die Datenbankdatei kann nicht geöffnet werden.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Der Wert ist zu groß.");
    case SQLITE_NOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher verfügbar.");
    case SQLITE_NOLFS:
        return QStringLiteral("Die Datenbankdatei ist zu groß für das Dateisystem.");
    case SQLITE_PROTOCOL:
        return QStringLiteral("Die Sperre der Datenbank konnte nicht genommen werden.");
    case SQLITE_SCHEMA:
        return QStringLiteral("Der Aufbau der Tabelle hat sich geändert.");
    case SQLITE_MISMATCH:
        return QStringLiteral("Ein Wert hat die falsche Art für sein Feld.");
    case SQLITE_RANGE:
        return QStringLiteral("Ein Wert liegt außerhalb des erlaubten Bereichs.");
    case SQLITE_INTERRUPT:
        return QStringLiteral("Der Vorgang wurde abgebrochen.");
    case SQLITE_ABORT:
        return QStringLiteral("Der Vorgang wurde abgebrochen und rückgängig gemacht.");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("Ein Wert verletzt eine Bedingung der Tabelle.");
    // Codes without a fixed text, SQLITE_ERROR among them, are translated from the message.
    default:
        return genericReason(sqliteText);
    }
}

QString storeReason(sqlite3* db) {
    // A missing connection is reported as SQLite's out-of-memory result, with no message.
    if (!db)
        return storeReason(SQLITE_NOMEM, QString());
    // sqlite3_errmsg returns UTF-8, so the text is read with fromUtf8.
    return storeReason(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace ErrorTexts
