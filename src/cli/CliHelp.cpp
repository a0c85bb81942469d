/*
 * Prints the command-line help: a fixed block of global options, then each command of cliCommands
 * in table order. Each command gets its synopsis, indented two spaces, and, when summaries has an
 * entry for its name, a one-line description indented six spaces. The descriptions are keyed by
 * command name only, so the two lists are joined when printing and may differ in order or in which
 * names they hold.
 */
#include "CliHelp.h"

#include "CliCommands.h"

#include <QHash>

namespace {

// One line per command name; a command of the table missing here is listed by its synopsis
// alone, so a new command shows up in the help without an entry.
const QHash<QString, QString>& summaries() {
    // Built once on first use. A key here that names no command is never printed, because printing
    // walks the command table and not this hash.
    static const QHash<QString, QString> lines = {
        {QStringLiteral("count"),
         QStringLiteral("Anzahl der Datensätze (die den Filter erfüllen)")},
        {QStringLiteral("list"),
         QStringLiteral("Datensätze ausgeben, einer je Zeile, Felder durch „|“ getrennt")},
        {QStringLiteral("add"),
         QStringLiteral("Datensatz mit diesen Feldwerten anhängen und seine ID ausgeben")},
        {QStringLiteral("mark-all"), QStringLiteral("alle Datensätze (die den Filter erfüllen) "
                                                    "markieren")},
        {QStringLiteral("unmark-all"), QStringLiteral("alle Markierungen aufheben")},
        {QStringLiteral("mark-range"),
         QStringLiteral("Datensätze mit ID von VON bis BIS markieren")},
        {QStringLiteral("mark-text"),
         QStringLiteral("Datensätze markieren, in deren Feldern TEXT vorkommt")},
        {QStringLiteral("delete-marked"), QStringLiteral("markierte Datensätze löschen")},
        {QStringLiteral("empty"), QStringLiteral("alle Datensätze der Datenbank löschen")},
        {QStringLiteral("import"), QStringLiteral("Textdatei mit Trennzeichen importieren")},
        {QStringLiteral("export-csv"),
         QStringLiteral("Datensätze als Textdatei mit Trennzeichen exportieren")},
        {QStringLiteral("export-xlsx"),
         QStringLiteral("Datensätze als Excel-Arbeitsmappe (.xlsx) exportieren")},
        {QStringLiteral("import-vcard"),
         QStringLiteral("jede Person einer vCard-Datei oder eines Ordners importieren")},
        {QStringLiteral("import-addressbook"),
         QStringLiteral("jede Person des (gefundenen) Adressbuchs importieren")},
        {QStringLiteral("merge"),
         QStringLiteral("Seriendatei der markierten Datensätze in den Briefordner schreiben")},
        {QStringLiteral("letter"),
         QStringLiteral("Serienbrief aus einem OpenDocument-Text für die markierten Datensätze")},
        {QStringLiteral("backup"), QStringLiteral("alle Datenbanken in ORDNER sichern")},
        {QStringLiteral("restore"),
         QStringLiteral("alle Datenbanken aus der Sicherung in ORDNER wiederherstellen")},
        {QStringLiteral("list-dbs"), QStringLiteral("Datenbanken auflisten: Name|Tabellenliste")},
        {QStringLiteral("create-db"),
         QStringLiteral("neue Datenbank mit weiteren Spalten anlegen")},
        {QStringLiteral("delete-db"),
         QStringLiteral("Datenbank löschen (nicht die Basisdatenbank)")},
        {QStringLiteral("transfer"),
         QStringLiteral("Datensätze einer anderen Datenbank in die gewählte übernehmen")},
    };
    return lines;
}

} // namespace

void printUsage(QTextStream& stream) {
    // The option block is one run of adjacent string literals. The default folders and database it
    // names are text only and are not checked against anything here.
    stream << "Aufruf: quillon-cli [--home ORDNER] [--letters ORDNER] [--db TABELLENLISTE] "
              "BEFEHL [ARGUMENTE]\n\n"
              "Optionen:\n"
              "  --home ORDNER           Programmordner (sonst der des Programms oder der "
              "persönliche,\n"
              "                          ~/.local/share/Quillon)\n"
              "  --letters ORDNER        Briefordner (sonst ~/MyLetters)\n"
              "  --db TABELLENLISTE      Datenbank (sonst Database.ini, die Basisdatenbank)\n"
              "  --help                  diese Hilfe\n\n"
              "Befehle:\n";
    for (const CliCommand& command : cliCommands()) {
        stream << "  " << command.synopsis << '\n';
        // QHash::value gives an empty QString for an absent key, so an entry whose text is empty
        // is skipped the same way a missing entry is.
        const QString summary = summaries().value(command.name);
        if (!summary.isEmpty())
            stream << "      " << summary << '\n';
    }
}
