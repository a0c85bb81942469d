/*
 * Drives the command-line tool from outside and checks its exit status, its stdout and stderr
 * text, and the files it leaves in the data folder. Each slot starts from a fresh TestInstallation
 * and mostly calls the tool through runCli. The concurrency and kill tests start the binary with
 * QProcess themselves. Many slots seed records with "add" and read the outcome back through
 * "count" and "list", so those two commands are the yardstick for all others. Across the slots,
 * status 0 is success, 1 a refused value or operation, 2 a malformed command line and 3 a store
 * held by another process.
 */
#include "DiskFaults.h"
#include "TableFileWriters.h"
#include "TestSupport.h"
#include "core/definitions/GridLayout.h"
#include "core/foundations/StoreLock.h"
#include "core/import/TextImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}
#include <QTest>
#include <memory>

// QTest runs every private slot as a test; a slot named with the suffix _data supplies the rows
// that QFETCH reads in the slot of the same name without the suffix.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    // A first "count" on a fresh installation must create database.DB. Records then get IDs 1 and
    // 2 in the order they were added, and "add" prints that ID.
    void addCountList() {
        TestInstallation installation;
        CliRun run = runCli(installation, {QStringLiteral("count")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("0\n"));
        QVERIFY(QFileInfo::exists(installation.dataDir() + QStringLiteral("database.DB")));

        // The logical field takes "Wahr" on input and lists it back as "Wahr", while the filter
        // below matches the same value as 'True'.
        run = runCli(installation, {"add", "Name=Müller", "Ort=Köln", "Selected=Wahr"});
        QCOMPARE(run.out, QStringLiteral("1\n"));
        run = runCli(installation, {"add", "Name=Adler", "PLZ=01067", "Ort=Dresden"});
        QCOMPARE(run.out, QStringLiteral("2\n"));

        run = runCli(installation, {"count", "--filter", "Selected='True'"});
        QCOMPARE(run.out, QStringLiteral("1\n"));
        // The field name "ort" is matched in spite of its case; otherwise the run would fail
        // rather than print 0. The zero therefore comes from 'KÖLN' not matching "Köln".
        run = runCli(installation, {"count", "--filter", "ort = 'KÖLN'"});
        QCOMPARE(run.out, QStringLiteral("0\n")); // only a to z ignore case
        // Columns come out in the order given to --fields, joined by "|", and an empty value
        // leaves nothing between separators: Adler has no Selected value, Müller no PLZ.
        run = runCli(installation, {"list", "--fields", "ID,Name,Selected,PLZ"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("1|Müller|Wahr|\n2|Adler||01067\n"));
        // Without --fields every field is listed. Sixteen separators on one line mean one record
        // of seventeen fields, with Name eighth after ID and six empty fields. The wildcard 'Adl*'
        // matches only Adler.
        run = runCli(installation, {"list", "--filter", "Name='Adl*'"});
        QCOMPARE(run.out.count(u'|'), 16);
        QVERIFY(run.out.startsWith(QStringLiteral("2|||||||Adler|")));
        // The store's lock is gone once the tool has ended.
        QVERIFY(!QFileInfo::exists(installation.dataDir() + StoreLock::lockFileName()));
    }

    // German numbers through the store's own conversion: the dot groups thousands.
    void addTakesGermanNumbers() {
        // The profile is read as Latin-1 and split on CRLF. Two field lines are appended so the
        // table gets a currency field and an integer field that the store converts itself.
        TestInstallation installation;
        QStringList profile =
            QString::fromLatin1(installation.readBytes(QStringLiteral("Data/database.pro")))
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        profile.append(QStringLiteral("Umsatz|ftCurrency|False|0| | | |False|Umsatz"));
        profile.append(QStringLiteral("Anzahl|ftInteger|False|0| | | |False|Anzahl"));
        installation.writeFile(QStringLiteral("Data/database.pro"), profile);

        // "1.234,5" reads as 1234.5 because the comma is the decimal mark and the dot groups
        // thousands. "1.500" reads as the integer 1500.
        QCOMPARE(runCli(installation, {"add", "Umsatz=1.234,5", "Anzahl=1.500"}).out,
                 QStringLiteral("1\n"));
        // Several groups are accepted, so "1.000.000" is 1000000.
        QCOMPARE(runCli(installation, {"add", "Umsatz=1.000.000"}).status, 0);
        // Where "1.500" was taken as 1500, "1.5" is not valid thousands grouping and is refused
        // with status 1. The message quotes both the value and the field in „“.
        const CliRun refused = runCli(installation, {"add", "Umsatz=1.5"});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("„1.5“")) &&
                     refused.err.contains(QStringLiteral("„Umsatz“")),
                 qPrintable(refused.err));
        // Only two records exist because the refused add stored nothing. Currency is listed with
        // two decimals after a comma ("1234,50"), and record 2 has no Anzahl.
        QCOMPARE(runCli(installation, {"list", "--fields", "ID,Umsatz,Anzahl"}).out,
                 QStringLiteral("1|1234,50|1500\n2|1000000,00|\n"));
    }

    // Each row gives the arguments, the expected status and a fragment stderr must contain. Status
    // 1 rows carry a value or name the store rejects; status 2 rows are command lines the tool
    // cannot parse.
    void errorsAndUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("filter the store cannot read")
            << QStringList{"count", "--filter", "Name = 'x"} << 1 << "Filterausdruck";
        QTest::newRow("value too long") << QStringList{"add", "PLZ=12345678901"} << 1 << "„PLZ“";
        QTest::newRow("logical not of its kind")
            << QStringList{"add", "Selected=vielleicht"} << 1 << "„Selected“";
        QTest::newRow("unknown field") << QStringList{"add", "Telefon=1"} << 1 << "„Telefon“";
        QTest::newRow("unknown list field")
            << QStringList{"list", "--fields", "Nix"} << 1 << "„Nix“";
        // --db must name a file inside the data folder; a name climbing out with ".." is refused
        // with status 1 before any table is opened.
        QTest::newRow("table list outside the data folder")
            << QStringList{"--db", "../x.ini", "count"} << 1
            << "Ungültiger Name „../x.ini“ für --db";
        QTest::newRow("no command") << QStringList{} << 2 << "Aufruf:";
        QTest::newRow("unknown command") << QStringList{"zaehlen"} << 2 << "unbekannter Befehl";
        QTest::newRow("assignment without =") << QStringList{"add", "Name"} << 2 << "FELD=WERT";
        QTest::newRow("option without value")
            << QStringList{"count", "--filter"} << 2 << "--filter";
        QTest::newRow("extra argument") << QStringList{"count", "x"} << 2 << "„x“";
    }
    // One record is added first and counted again at the end, so every row must leave the store
    // exactly as it was. For example, a too long PLZ must not leave a partial record behind.
    void errorsAndUsage() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestInstallation installation;
        runCli(installation, {"add", "Name=Meier"});
        const CliRun run = runCli(installation, args);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(runCli(installation, {"count"}).out, QStringLiteral("1\n"));
    }

    // A table the store refuses to create is reported first, then the error that stops the run.
    void refusedTableIsReportedBeforeTheError() {
        // The appended field line is one the store refuses when it creates the table. Deleting
        // database.DB below forces that creation on the next run.
        TestInstallation installation;
        QStringList profile =
            QString::fromLatin1(installation.readBytes(QStringLiteral("Data/database.pro")))
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        profile.append(QStringLiteral("Zweit|ftInteger|False|0|Zweit|Zweit|x|False|Zweit"));
        installation.writeFile(QStringLiteral("Data/database.pro"), profile);
        QFile::remove(installation.dataDir() + QStringLiteral("database.DB"));
        const CliRun run = runCli(installation, {"count"});
        QCOMPARE(run.status, 1);
        // indexOf gives -1 when a text is missing, so the check covers both that each message
        // appears and that the notice comes first.
        const qsizetype notice = run.err.indexOf(QStringLiteral("Database not created!\n"));
        const qsizetype error = run.err.indexOf(QStringLiteral("wurde nicht gefunden"));
        QVERIFY2(notice >= 0 && error > notice, qPrintable(run.err));
    }

    // Rows give the arguments, the status, and the exact stdout on success or a stderr fragment on
    // failure. They also give the IDs left marked, joined by commas, and the record count
    // afterwards. The fixture marks records 1 and 4, so "1,4" means the marking did not change.
    void bulkCommands_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("left");
        // Only newly marked records are counted: records 2 and 3 of the four, since 1 and 4 were
        // already marked.
        QTest::newRow("mark-all") << QStringList{"mark-all"} << 0 << "2 Datensätze markiert\n"
                                  << "1,2,3,4" << 4;
        // 'köln' matches record 3 and also record 1's "Köln", because K and k fold. Record 1 was
        // already marked, so the report says one.
        QTest::newRow("mark-all with a filter")
            << QStringList{"mark-all", "--filter", "Ort='köln'"} << 0 << "1 Datensatz markiert\n"
            << "1,3,4" << 4;
        // Selected='False' matches records 2 and 3. Marking them makes the filter stop matching,
        // yet both end up marked and both are counted.
        QTest::newRow("mark-all under a filter the marking changes")
            << QStringList{"mark-all", "--filter", "Selected='False'"} << 0
            << "2 Datensätze markiert\n"
            << "1,2,3,4" << 4;
        // The count covers the records that were marked, 1 and 4, and afterwards none is marked.
        QTest::newRow("unmark-all") << QStringList{"unmark-all"} << 0 << "2 Datensätze unmarkiert\n"
                                    << "" << 4;
        // The range is inclusive by ID, so 2 to 3 marks records 2 and 3.
        QTest::newRow("mark-range")
            << QStringList{"mark-range", "2", "3"} << 0 << "2 Datensätze markiert\n"
            << "1,2,3,4" << 4;
        // A start above the end is an empty range, not an error: nothing is marked and the status
        // is still 0.
        QTest::newRow("mark-range start above end")
            << QStringList{"mark-range", "3", "2"} << 0 << "0 Datensätze markiert\n"
            << "1,4" << 4;
        // Blanks around a bound are trimmed, so " 2 " to "2" marks only record 2.
        QTest::newRow("mark-range trims")
            << QStringList{"mark-range", " 2 ", "2"} << 0 << "1 Datensatz markiert\n"
            << "1,2,4" << 4;
        // "köln" matches Köln in record 1 and köln in record 3, since only a to z fold. Record 1
        // was marked already, so one newly marked record is reported.
        QTest::newRow("mark-text ignores the case of a to z")
            << QStringList{"mark-text", "köln"} << 0 << "1 Datensatz markiert\n"
            << "1,3,4" << 4;
        // Ö does not fold to ö, so neither Köln nor köln matches.
        QTest::newRow("mark-text umlaut in another case")
            << QStringList{"mark-text", "KÖLN"} << 0 << "0 Datensätze markiert\n"
            << "1,4" << 4;
        // The marked records 1 and 4 go and records 2 and 3 remain unmarked.
        QTest::newRow("delete-marked")
            << QStringList{"delete-marked"} << 0 << "2 Datensätze gelöscht\n"
            << "" << 2;
        // Emptying deletes all four records regardless of marking and reports the number deleted.
        QTest::newRow("empty") << QStringList{"empty"} << 0
                               << "Datenbank geleert: 4 Datensätze gelöscht\n"
                               << "" << 0;
        QTest::newRow("mark-range not a number")
            << QStringList{"mark-range", "abc", "3"} << 1 << "„abc“ ist keine gültige ganze Zahl"
            << "1,4" << 4;
        // 2147483648 is one above the largest signed 32-bit integer, so it is refused with status
        // 1 and the marking stays as it was.
        QTest::newRow("mark-range above 32 bits")
            << QStringList{"mark-range", "1", "2147483648"} << 1 << "„2147483648“"
            << "1,4" << 4;
        QTest::newRow("mark-range without end")
            << QStringList{"mark-range", "1"} << 2 << "VON und BIS"
            << "1,4" << 4;
        // An empty text marks nothing rather than every record.
        QTest::newRow("mark-text empty marks nothing")
            << QStringList{"mark-text", ""} << 0 << "0 Datensätze markiert\n"
            << "1,4" << 4;
        QTest::newRow("mark-all with a filter the store refuses")
            << QStringList{"mark-all", "--filter", "Name='x"} << 1 << "Filterausdruck"
            << "1,4" << 4;
        QTest::newRow("unmark-all with an argument") << QStringList{"unmark-all", "x"} << 2 << "„x“"
                                                     << "1,4" << 4;
    }
    // Four records are seeded: 1 and 4 marked with Wahr, 3 explicitly Falsch and 2 with no
    // Selected value. The marked set is then read back through a filtered list of IDs.
    void bulkCommands() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, marked);
        QFETCH(int, left);
        TestInstallation installation;
        runCli(installation, {"add", "Name=Müller", "Ort=Köln", "Selected=Wahr"});
        runCli(installation, {"add", "Name=Adler", "Ort=Dresden"});
        runCli(installation, {"add", "Name=Meier", "Ort=köln", "Selected=Falsch"});
        runCli(installation, {"add", "Name=Schmidt", "Ort=Berlin", "Selected=Wahr"});
        const CliRun run = runCli(installation, args);
        QCOMPARE(run.status, status);
        if (status == 0)
            QCOMPARE(run.out, message);
        else
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        const CliRun list =
            runCli(installation, {"list", "--filter", "Selected='True'", "--fields", "ID"});
        // The listed IDs, one per line, are joined with commas; an empty output joins to "", which
        // matches the rows that leave nothing marked.
        QCOMPARE(list.out.split(u'\n', Qt::SkipEmptyParts).join(u','), marked);
        QCOMPARE(runCli(installation, {"count"}).out, QString::number(left) + u'\n');
    }

    // A column layout is written next to the table before "empty". Afterwards GridLayout::read
    // must return the same columns, while "list" prints no record at all.
    void emptyKeepsTheGridLayout() {
        TestInstallation installation;
        runCli(installation, {"add", "Name=Meier"});
        const QString layout = installation.dataDir() + QStringLiteral("Database.grd");
        const QList<GridColumn> columns = {
            {"Name", 120, "Nachname", true}, {"Ort", 80, "Ort", true}, {"ID", 40, "Nr.", false}};
        GridLayout::write(layout, columns);
        QCOMPARE(runCli(installation, {"empty"}).status, 0);
        QList<GridColumn> read;
        QVERIFY(GridLayout::read(layout, &read));
        QCOMPARE(read, columns);
        QCOMPARE(runCli(installation, {"list", "--fields", "ID,Name"}).out, QString());
    }

    // A data folder that cannot be changed: the table file that cannot be deleted is named
    // with the reason, and every record stays.
    void emptyOnReadOnlyFolderNamesTheTable() {
        // The one record is the evidence: after the refused "empty" it must still be counted.
        TestInstallation installation;
        runCli(installation, {"add", "Name=Meier"});
        GridLayout::write(installation.dataDir() + QStringLiteral("Database.grd"),
                          {{"Name", 120, "Nachname", true}});
        CliRun run;
        {
            // The block confines DiskFault to the "empty" run and its stderr check; the status and
            // count checks below run only after the object is gone.
            DiskFault readOnly(installation.dataDir(), DiskFault::Kind::ReadOnly);
            // When holds() reports the folder could not be made read-only, the test is skipped
            // rather than failed.
            if (!readOnly.holds())
                QSKIP("neither a read-only mount nor folder permissions work here");
            run = runCli(installation, {"empty"});
            // stderr must be exactly this one message, with the full path of database.DB and the
            // text from reason(), and nothing else.
            QCOMPARE(run.err, QStringLiteral("Die Datei „%1“ kann nicht gelöscht werden: %2.\n")
                                  .arg(installation.dataDir() + QStringLiteral("database.DB"),
                                       readOnly.reason()));
        }
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(runCli(installation, {"count"}).out, QStringLiteral("1\n"));
    }

    void tableNameOutsideTheDataFolderIsRefused() {
        // The table list names a table "../evil", which would resolve outside the data folder. The
        // run must fail naming it and create neither evil.DB nor evil.log in the program folder.
        TestInstallation installation;
        installation.writeFile(
            QStringLiteral("Data/evil.ini"),
            {QStringLiteral("TABLE        TABELNAME"), QStringLiteral("Table1      |../evil")});
        installation.writeFile(
            QStringLiteral("evil.pro"),
            {QStringLiteral("h"), QStringLiteral("ID|ftAutoInc|False|0|ID|ID|x")});
        const CliRun run = runCli(installation, {"--db", "evil.ini", "count"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("../evil")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(installation.programDir() + QStringLiteral("evil.DB")));
        QVERIFY(!QFileInfo::exists(installation.programDir() + QStringLiteral("evil.log")));
    }

    void refusesWhileAnotherProgramHoldsTheDatabases() {
        TestInstallation installation;
        // The shell opens the lock file as descriptor 9, with $0 being the first argument after
        // the script, which is the lock path. It takes a shared flock and then execs into sleep,
        // which keeps that descriptor and so the lock for up to 30 seconds.
        QProcess holder;
        const QString lock = installation.dataDir() + StoreLock::lockFileName();
        holder.start(QStringLiteral("sh"),
                     {"-c", "exec 9>\"$0\"; flock -s 9; exec sleep 30", lock});
        QVERIFY(holder.waitForStarted());
        // QTRY_VERIFY polls until the lock is seen as held, so the tool never starts before the
        // holder has it.
        QTRY_VERIFY(StoreLock::isHeld(lock));
        const CliRun run = runCli(installation, {"count"});
        // Killing the holder releases its lock; waitForFinished reaps it before the result is
        // checked.
        holder.kill();
        holder.waitForFinished();
        // Status 3 with the in-use message, and no database.DB created: the tool stopped before
        // touching the store.
        QCOMPARE(run.status, 3);
        QVERIFY(run.err.startsWith(
            QStringLiteral("Datenbank ist in Benutzung durch einen andern Benutzer!")));
        QVERIFY(!QFileInfo::exists(installation.dataDir() + QStringLiteral("database.DB")));
    }

    // Runs started at the same moment never work on the tables together: each one runs whole
    // or is refused with the in-use message, and every record is accounted for by the
    // messages (what the imports added less what each emptying deleted).
    void runsStartedTogether() {
        TestInstallation installation;
        // Each line "NameN;Ort" becomes one record, so a complete import adds exactly kLines
        // records.
        constexpr int kLines = 20000;
        QByteArray bytes;
        for (int i = 0; i < kLines; ++i)
            bytes += "Name" + QByteArray::number(i) + ";Ort\n";
        installation.writeFile(QStringLiteral("viele.csv"), {QString::fromLatin1(bytes)});
        const QString in = installation.programDir() + QStringLiteral("viele.csv");
        QCOMPARE(runCli(installation, {"count"}).out, QStringLiteral("0\n"));
        const QString inUse =
            QStringLiteral("Datenbank ist in Benutzung durch einen andern Benutzer!");
        qint64 expected = 0;
        int ran = 0;
        // Each of six rounds starts eight processes without waiting between them: imports with
        // different maps, two empties and two counts.
        for (int round = 0; round < 6; ++round) {
            const QList<QStringList> commands = {
                {"import", in, "--map", "Name=1,Ort=2"}, {"empty"}, {"import", in}, {"count"},
                {"import", in, "--map", "Name=1"},       {"empty"}, {"import", in}, {"count"}};
            std::vector<std::unique_ptr<QProcess>> processes;
            for (const QStringList& args : commands) {
                processes.push_back(std::make_unique<QProcess>());
                processes.back()->start(QStringLiteral(QUILLON_BIN_DIR "/quillon-cli"),
                                        QStringList{"--home", installation.programDir(),
                                                    "--letters", installation.lettersDir()} +
                                            args);
            }
            // Results are read in start order. A run that exits with 3 must have printed only the
            // in-use message, with empty stdout, and is left out of the tally.
            for (size_t i = 0; i < processes.size(); ++i) {
                QProcess& process = *processes[i];
                QVERIFY(process.waitForFinished(120000));
                const QString out = QString::fromUtf8(process.readAllStandardOutput());
                const QString err = QString::fromUtf8(process.readAllStandardError());
                const QString what = commands[int(i)].first() + u' ' + out + err;
                if (process.exitCode() == 3) {
                    QVERIFY2(err.startsWith(inUse) && out.isEmpty(), qPrintable(what));
                    continue;
                }
                QVERIFY2(process.exitCode() == 0, qPrintable(what));
                ++ran;
                // The first run of digits is the number imported, deleted by "empty" or counted,
                // and an output without digits yields 0. Since runs never share the tables, each
                // is a whole multiple of kLines; for example, an empty after two imports reports
                // 40000.
                static const QRegularExpression number(QStringLiteral("(\\d+)"));
                const qint64 n = number.match(out).captured(1).toLongLong();
                QVERIFY2(n % kLines == 0, qPrintable(what));
                // Imports add their count to the expected total and empties subtract what they
                // deleted; a count is only checked for being a multiple.
                if (commands[int(i)].first() == u"import") {
                    QCOMPARE(out, QStringLiteral("%1 Datensätze importiert\n").arg(kLines));
                    expected += n;
                } else if (commands[int(i)].first() == u"empty") {
                    expected -= n;
                }
            }
            // After every round the real count must equal the tally built from the messages.
            QCOMPARE(runCli(installation, {"count"}).out, QString::number(expected) + u'\n');
        }
        // At least four of the 48 runs must have got through, and no lock file may remain.
        QVERIFY(ran >= 4);
        QVERIFY(!QFileInfo::exists(installation.dataDir() + StoreLock::lockFileName()));
    }

    // An import killed midway leaves a table that opens (the next run takes over the lock)
    // and holds whole committed steps from the start of the file.
    void killedImportKeepsWholeSteps() {
        TestInstallation installation;
        // Ten times the lines of runsStartedTogether, so the import is still running while the
        // table grows past the 1 MiB mark checked below.
        constexpr int kLines = 200000;
        QByteArray bytes;
        for (int i = 0; i < kLines; ++i)
            bytes += "Name" + QByteArray::number(i) + ";Ort\n";
        QFile file(installation.programDir() + QStringLiteral("viele.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(runCli(installation, {"count"}).status, 0);
        const QString table = installation.dataDir() + QStringLiteral("database.DB");
        // The first "count" creates the empty table; its size is the baseline for measuring
        // growth.
        const qint64 emptySize = QFileInfo(table).size();

        QProcess import;
        import.start(QStringLiteral(QUILLON_BIN_DIR "/quillon-cli"),
                     {"--home", installation.programDir(), "--letters", installation.lettersDir(),
                      "import", file.fileName(), "--map", "Name=1,Ort=2"});
        QVERIFY(import.waitForStarted());
        // Killed once the file holds more than a step: later steps may be half written.
        while (import.state() == QProcess::Running &&
               QFileInfo(table).size() < emptySize + 1024 * 1024)
            QTest::qWait(1);
        import.kill();
        // The kill comes once the table has grown by 1 MiB or the import has ended by itself, in
        // which case all kLines records may be kept.
        QVERIFY(import.waitForFinished());

        const CliRun count = runCli(installation, {"count"});
        QCOMPARE(count.status, 0);
        const int kept = count.out.trimmed().toInt();
        // A run killed midway may keep only whole steps of TextImport::kCommitEvery records. kept
        // == kLines covers an import that finished before the kill.
        QVERIFY2(kept > 0 && (kept % TextImport::kCommitEvery == 0 || kept == kLines),
                 qPrintable(count.out));
        // IDs start at 1 while names start at Name0, so record kept must hold Name(kept-1). For
        // example, kept equal to kCommitEvery shows the first kCommitEvery lines arrived in order.
        const CliRun last = runCli(installation, {"list", "--fields", "ID,Name", "--filter",
                                                  QStringLiteral("ID = '%1'").arg(kept)});
        QCOMPARE(last.out, QStringLiteral("%1|Name%2\n").arg(kept).arg(kept - 1));
    }

    // ".db" and ".dbf" in any case go to the table-file import with the same mapping.
    void importTableFiles() {
        TestInstallation installation;
        const QString dbf = installation.programDir() + QStringLiteral("alt.Dbf");
        // A dBase file with two character columns of width 20 and two rows, written with the
        // mixed-case extension ".Dbf".
        TableFileWriters::writeDbase(dbf, {{"NAME", 'C', 20}, {"ORT", 'C', 20}},
                                     {{"M\x81ller", "K\x94ln"}, {"Adler", "Dresden"}}, "LDID/2");
        const QString db = installation.programDir() + QStringLiteral("alt.dB");
        // A Paradox file with one alpha column "Ort" of width 20, of pxlib's pxfAlpha type, and
        // one row.
        TableFileWriters::writeParadox(db, {{"Ort", pxfAlpha, 20}}, {{QByteArray("Ulm")}});
        // Column numbers in --map start at 1 here as in a text import, so Name and Ort come from
        // the first two dBase columns.
        CliRun run = runCli(installation, {"import", dbf, "--map", "Name=1,Ort=2"});
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("2 Datensätze importiert\n"));
        run = runCli(installation, {"import", db, "--map", "Ort=1"});
        QCOMPARE(run.out, QStringLiteral("1 Datensatz importiert\n"));
        // --trim drops padding and --no-header the header line. Every field, the last included, is
        // followed by the delimiter, and each line ends in CRLF. The Paradox record has no Name.
        run = runCli(installation, {"export-csv", installation.programDir() + "out.csv", "--fields",
                                    "Name,Ort", "--no-header", "--trim", "--encoding", "utf-8"});
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(installation.readBytes(QStringLiteral("out.csv"))),
                 QStringLiteral("Müller;Köln;\r\nAdler;Dresden;\r\n;Ulm;\r\n"));
    }

    void importThenExport() {
        TestInstallation installation;
        installation.writeFile(QStringLiteral("in.csv"),
                               {"Müller,Köln,x", "", "\"Adler\",Dresden", "Zu,Lang,12345678901"});
        const QString in = installation.programDir() + QStringLiteral("in.csv");
        CliRun run =
            runCli(installation, {"import", in, "--map", "Name=1,Ort=2", "--delimiter", ","});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("3 Datensätze importiert\n"));
        run = runCli(installation, {"import", in, "--map", "PLZ=3", "--delimiter", ","});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Zeile 4")) &&
                     run.err.contains(QStringLiteral("„PLZ“")),
                 qPrintable(run.err));
        QCOMPARE(runCli(installation, {"count"}).out, QStringLiteral("5\n"));
        // The ".DBF" extension sends the file to the table-file import, which refuses it with
        // status 1 and the format message.
        run = runCli(installation, {"import", installation.programDir() + "alt.DBF"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Ungültiges Datenbankformat!")),
                 qPrintable(run.err));

        // "Ohne" is the one record not added by an import. The --marked export below writes 5 of
        // the 6 records, leaving it out.
        runCli(installation, {"add", "Name=Ohne"});
        const QString out = installation.programDir() + QStringLiteral("out.csv");
        // A delimiter may be several characters, and fields come in the order given, Ort before
        // Name. The last two lines are the PLZ-only records with empty Ort and Name.
        run = runCli(installation, {"export-csv", out, "--fields", "Ort,Name", "--marked", "--trim",
                                    "--no-header", "--delimiter", " | "});
        QCOMPARE(run.out, QStringLiteral("5 Datensätze exportiert\n"));
        QCOMPARE(installation.readBytes(QStringLiteral("out.csv")),
                 QByteArray("M\xFCller | K\xF6ln | \r\nAdler | Dresden | \r\nZu | Lang | \r\n | "
                            " | \r\n |  | \r\n"));
        // Without --trim the header is padded: "Name" plus 66 blanks fills 70 characters before
        // the delimiter.
        run = runCli(installation, {"export-csv", out, "--fields", "Name"});
        QCOMPARE(run.out, QStringLiteral("6 Datensätze exportiert\n"));
        QVERIFY(installation.readBytes(QStringLiteral("out.csv"))
                    .startsWith("Name" + QByteArray(66, ' ') + ";\r\n"));
        // export-csv without a file name is a usage error.
        QCOMPARE(runCli(installation, {"export-csv"}).status, 2);
    }

    // A CSV export read back with --csv --header into the emptied database gives every
    // mappable field back as it was, with either delimiter: delimiters, quotes, line breaks,
    // blanks at the ends, umlauts and characters Windows-1252 lacks.
    void csvRoundTrip() {
        // The first record holds delimiters, blanks at both ends, quotes, a CRLF and a leading LF,
        // a lone quote, characters outside Windows-1252 and an emoji, all of which must survive
        // the round trip.
        TestInstallation installation;
        runCli(installation, {"add", "Name=Müller; Meier & Co. KG", "Vorname=  Anna ",
                              "Betreff=Er sagte \"Hallo\"", "Str=Zeile 1\r\nZeile 2", "Ort=Łódź 😀",
                              "Mail=a,b@x.de", "Land=\nneu", "Tel=\""});
        runCli(installation, {"add", "Name=Adler", "PLZ=01067"});
        const QStringList list = {"list", "--fields",
                                  "Mail,Anrede,Betreff,Name,Vorname,Ansprechpartner,Str,PLZ,Ort,"
                                  "Land,Tel,Fax,Kategorie"};
        // The reference listing leaves out ID, so records renumbered by the re-import still
        // compare equal.
        const QString before = runCli(installation, list).out;
        QVERIFY2(before.contains(QStringLiteral("|  Anna ||Zeile 1\r\nZeile 2||Łódź 😀|\nneu|\"|")),
                 qPrintable(before));
        const QString out = installation.programDir() + QStringLiteral("out.csv");
        // Each pass exports with --csv, whose header begins with fields not in the reference
        // listing (ID, Selected, Invalid, LetztesMail). It then empties the store, re-imports by
        // header names and requires the listing to match exactly.
        for (const QString delimiter : {",", ";"}) {
            CliRun run =
                runCli(installation, {"export-csv", out, "--csv", "--delimiter", delimiter});
            QCOMPARE(run.out, QStringLiteral("2 Datensätze exportiert\n"));
            QVERIFY(installation.readBytes(QStringLiteral("out.csv"))
                        .startsWith(QStringLiteral("ID%1Selected%1Invalid%1LetztesMail%1Mail%1")
                                        .arg(delimiter)
                                        .toUtf8()));
            runCli(installation, {"empty"});
            run = runCli(installation,
                         {"import", out, "--csv", "--header", "--delimiter", delimiter});
            QCOMPARE(run.err, QString());
            QCOMPARE(run.out, QStringLiteral("2 Datensätze importiert\n"));
            QCOMPARE(runCli(installation, list).out, before);
        }
        // Classic rules cannot: the quoted comma splits the name.
        runCli(installation, {"empty"});
        // out.csv still holds the semicolon export from the last pass. Without --csv the quoted
        // first value is split, so Name must no longer begin with "Müller;".
        runCli(installation, {"import", out, "--header", "--delimiter", ";", "--map", "Name=8"});
        QVERIFY(!runCli(installation, {"list", "--fields", "Name"}).out.startsWith(u"Müller;"));
    }

    // --dry-run shows the first 5 records as they would arrive and writes nothing; header
    // names map by --map; "\t" is a tab.
    void dryRunAndTab() {
        TestInstallation installation;
        // Three header names and six data rows; each Notes value is quoted and holds a tab, so a
        // quote-aware reader keeps "a\tb" as one field.
        QByteArray bytes("First Name\tE-mail Address\tNotes\n");
        for (int i = 1; i <= 6; ++i)
            bytes += QStringLiteral("V%1\tm%1@x.de\t\"a\tb\"\n").arg(i).toUtf8();
        const QString in = installation.programDir() + QStringLiteral("in.tsv");
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // "\\t" passes the two characters backslash and t, which the tool reads as a tab.
        const QStringList import = {"import",      in,    "--csv", "--header",
                                    "--delimiter", "\\t", "--map"};
        // A header name in quotes and a column number can be mixed in one map.
        const QString map = QStringLiteral("Mail=\"E-mail Address\",Vorname=1");
        CliRun run = runCli(installation, import + QStringList{map, "--dry-run"});
        QCOMPARE(run.status, 0);
        // The heading counts 7 lines, the header line included, for 6 records. Then come the
        // mapped column names and the first record.
        QCOMPARE(run.out.split(u'\n').mid(0, 3),
                 (QStringList{"Vorschau (5 Datensätze von 7 Zeilen, nichts importiert):",
                              "Mail | Vorname", "m1@x.de | V1"}));
        // Seven newlines: the heading, the column line and five preview records.
        QCOMPARE(run.out.count(u'\n'), 7);
        QCOMPARE(runCli(installation, {"count"}).out, QStringLiteral("0\n"));
        // Adding Betreff=3 pulls in the quoted Notes column, and its tab arrives intact.
        run = runCli(installation, import + QStringList{map + ",Betreff=3"});
        QCOMPARE(run.out, QStringLiteral("6 Datensätze importiert\n"));
        QCOMPARE(runCli(installation, {"list", "--fields", "Vorname,Mail,Betreff"})
                     .out.section(u'\n', 0, 0),
                 QStringLiteral("V1|m1@x.de|a\tb"));
    }

    // Characters Windows-1252 cannot hold are written as "?" with a note on stderr; UTF-8
    // keeps them.
    void exportEncodings() {
        TestInstallation installation;
        // Three records, each with characters that Windows-1252 cannot encode except Kraków.
        runCli(installation, {"add", "Name=Dvořák", "Ort=Łódź"});
        runCli(installation, {"add", "Name=Nowak", "Ort=Kraków"});
        runCli(installation, {"add", "Name=Čapek 😀", "Ort=Brno"});
        const QString out = installation.programDir() + QStringLiteral("out.csv");
        const QStringList fields = {"--fields", "Name,Ort", "--trim", "--no-header"};
        CliRun run = runCli(installation, QStringList{"export-csv", out} + fields);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("3 Datensätze exportiert\n"));
        // Three values in two records: Dvořák and Łódź in the first, "Čapek 😀" in the third. Nowak
        // and Kraków encode fine, and the export still succeeds.
        QCOMPARE(run.err, QStringLiteral("Hinweis: 3 Werte in 2 Datensätzen enthalten Zeichen, "
                                         "die Windows-1252 nicht kennt; sie wurden in der Datei "
                                         "als „?“ geschrieben. Mit der Kodierung UTF-8 bleiben "
                                         "sie erhalten.\n"));
        // Each character that cannot be encoded becomes one "?", the emoji too although it takes
        // two UTF-16 units.
        QCOMPARE(installation.readBytes(QStringLiteral("out.csv")),
                 QByteArray("Dvo?\xE1k;?\xF3"
                            "d?;\r\nNowak;Krak\xF3w;\r\n?apek ?;Brno;\r\n"));

        // The encoding name is matched whatever its case, and with UTF-8 nothing is replaced, so
        // stderr stays empty.
        run = runCli(installation, QStringList{"export-csv", out, "--encoding", "UTF-8"} + fields);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(installation.readBytes(QStringLiteral("out.csv")),
                 QStringLiteral("Dvořák;Łódź;\r\nNowak;Kraków;\r\nČapek 😀;Brno;\r\n").toUtf8());
        // Naming windows-1252 explicitly gives the same note; without --fields all fields are
        // written.
        run = runCli(installation, {"export-csv", out, "--encoding", "windows-1252", "--trim"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.startsWith(QStringLiteral("Hinweis: 3 Werte")));
        // An encoding the tool does not offer is a usage error that quotes the given name.
        run = runCli(installation, {"export-csv", out, "--encoding", "latin1"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("„latin1“")), qPrintable(run.err));
    }

    void staleLockFileDoesNotStopTheTool() {
        // An empty Paradox.lck left in the data folder must not block the run, and the run removes
        // it.
        TestInstallation installation;
        installation.writeFile(QStringLiteral("Data/Paradox.lck"), {});
        QCOMPARE(runCli(installation, {"count"}).status, 0);
        QVERIFY(!QFileInfo::exists(installation.dataDir() + QStringLiteral("Paradox.lck")));
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
