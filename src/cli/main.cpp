/*
 * Entry point of the command-line tool. It reads the leading options --help, --home, --letters and
 * --db, checks the table list name and looks the command up by name. It then picks the program
 * folder if none was given, claims the data folder for the run, opens the session when the command
 * needs it and runs the command. Exit status is 0 for help, 2 for usage errors, 1 for a refused
 * name or a QuillonError, 3 when the data folder is in use, and otherwise the command's own
 * status.
 */
#include "CliCommands.h"
#include "CliHelp.h"
#include "core/definitions/DatabaseSession.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/ProductConfig.h"
#include "core/foundations/ProgramFolder.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StartupChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = app.arguments().mid(1);
    QString home;
    QString letters = Folders::defaultLettersDir();
    QString tableList = QStringLiteral("Database.ini");
    // Options are read only before the command name; the first argument without a leading -- ends
    // them, so later -- arguments stay for the command.
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == u"--help") {
            printUsage(out);
            return 0;
        }
        // Every option except --help needs a value. So a trailing "--home" with nothing after it
        // is refused with status 2, the same as an unknown option.
        if (args.isEmpty() ||
            (option != u"--home" && option != u"--letters" && option != u"--db")) {
            err << "quillon-cli: unbekannte oder unvollständige Option " << option << "\n\n";
            printUsage(err);
            return 2;
        }
        const QString value = args.takeFirst();
        // --home and --letters are made absolute against the current directory; --db is kept as
        // given, since it names a file inside the data folder.
        if (option == u"--home")
            home = QFileInfo(value).absoluteFilePath();
        else if (option == u"--letters")
            letters = QFileInfo(value).absoluteFilePath();
        else
            tableList = value;
    }
    // Checked here, so the refusal names the option the name came from.
    if (!FileNames::isPlainFileName(tableList)) {
        err << "Ungültiger Name „" << tableList
            << "“ für --db: erlaubt ist nur der Name einer Tabellenliste im Datenordner, ohne "
               "Ordner.\n";
        return 1;
    }
    if (args.isEmpty()) {
        printUsage(err);
        return 2;
    }
    const QString name = args.takeFirst();
    const CliCommand* command = nullptr;
    // There is no break here, so if two commands shared a name, the last match would run.
    for (const CliCommand& candidate : cliCommands())
        if (candidate.name == name)
            command = &candidate;
    if (!command) {
        err << "quillon-cli: unbekannter Befehl " << name << "\n\n";
        printUsage(err);
        return 2;
    }

    // Without --home, the program folder is chosen from the executable's folder; a failure there
    // ends with status 1 before any folder is claimed.
    if (home.isEmpty()) {
        try {
            home = ProgramFolder::choose(QCoreApplication::applicationDirPath());
        } catch (const QuillonError& error) {
            err << error.message() << '\n';
            return 1;
        }
    }
    const Folders folders = Folders::forProgramDir(home, letters);
    // Held for the whole run, so a second run started at the same moment waits for nothing
    // and is refused at once.
    if (!StartupChecks::claimDataFolder(folders.dataDir)) {
        err << StartupChecks::inUseMessage() << '\n';
        return 3;
    }
    // The destructor releases the data folder on every return after this point, including the
    // returns inside the catch blocks.
    struct Claim {
        QString dataDir;
        ~Claim() { StartupChecks::releaseDataFolder(dataDir); }
    } claim{folders.dataDir};
    try {
        // The session lives only inside the try, so its tables are freed before the claim on the
        // data folder is released.
        DatabaseSession session(folders);
        if (command->opensDatabase)
            openSession(session, tableList, err);
        CliContext context{session, args, out, err};
        const int status = command->run(context);
        out.flush();
        return status;
    } catch (const CliUsageError& usage) {
        // A usage error names the command, shows the usage text and returns 2.
        err << "quillon-cli " << name << ": " << usage.message << "\n\n";
        printUsage(err);
        return 2;
    } catch (const QuillonError& error) {
        err << error.message() << '\n';
        return 1;
    }
}
