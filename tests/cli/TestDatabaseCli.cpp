/*
 * Tests the commands that manage several databases: create-db, list-dbs and delete-db, and
 * transfer between them. --db chooses the table list a command works on. Each slot starts from a
 * fresh TestInstallation whose base database lists as "Adressen|Database.ini", and checks outcomes
 * through runCli's status, stdout and stderr.
 */
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestDatabaseCli : public QObject {
    Q_OBJECT
private slots:
    void createListAndDelete() {
        TestInstallation installation;
        // The returned file name folds " Vereine " to "_vereine_": lower case, with each blank
        // turned into "_". The empty --column still takes place 2, so Bestellnummer becomes
        // Spalte3.
        CliRun run = runCli(installation, {"create-db", " Vereine ", "--column", "Gewinnspielfrage",
                                           "--column", "", "--column", "Bestellnummer"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("_vereine_.ini\n"));
        // The table is there at once, with the extra columns numbered by their place.
        run =
            runCli(installation, {"--db", "_vereine_.ini", "list", "--fields", "Spalte1,Spalte3"});
        QCOMPARE(run.status, 0);
        // Folding keeps every name a plain file name of the data folder.
        run = runCli(installation, {"create-db", "../Ober/Liga"});
        // "../Ober/Liga" folds to "__xoberxliga": each dot becomes "_", each slash "x" and the
        // letters go to lower case.
        QCOMPARE(run.out, QStringLiteral("__xoberxliga.ini\n"));
        QVERIFY(QFileInfo::exists(installation.dataDir() + "__xoberxliga.pro"));

        run = runCli(installation, {"list-dbs"});
        // Each line pairs the name as given (trimmed for " Vereine ") with its file, base database
        // first, then in creation order.
        QCOMPARE(run.out, QStringLiteral("Adressen|Database.ini\nVereine|_vereine_.ini\n"
                                         "../Ober/Liga|__xoberxliga.ini\n"));
        // "database" clashes with the existing Database.ini without regard to case.
        run = runCli(installation, {"create-db", "database"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("Eine Datenbank mit dem Namen \"database\" existiert "
                                         "bereits. Bitte wählen Sie einen anderen Namen!\n"));

        // The base database cannot be deleted, even when named in capitals.
        run = runCli(installation, {"delete-db", "DATABASE.INI"});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.startsWith("Die Grunddatenbank"));
        // The database in use through --db may delete itself, and the file name is matched without
        // regard to case.
        run = runCli(installation, {"--db", "_vereine_.ini", "delete-db", "_VEREINE_.ini"});
        QCOMPARE(run.status, 0);
        QVERIFY(!QFileInfo::exists(installation.dataDir() + "_vereine_.DB"));
        run = runCli(installation, {"delete-db", "_vereine_.ini"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("Die Datenbank „_vereine_.ini“ gibt es nicht.\n"));
        run = runCli(installation, {"list-dbs"});
        QCOMPARE(run.out, QStringLiteral("Adressen|Database.ini\n../Ober/Liga|__xoberxliga.ini\n"));
    }

    // The target gets one extra column, Spalte1, called Stadt. --map gives target=source, and
    // target field names match without regard to case ("plz").
    void transfers() {
        TestInstallation installation;
        runCli(installation,
               {"add", "Name=Adler", "Vorname=Eva", "Ort=Köln", "PLZ=50667", "Selected=Wahr"});
        runCli(installation, {"add", "Name=Berg", "Ort=Bonn"});
        QCOMPARE(runCli(installation, {"create-db", "Ziel", "--column", "Stadt"}).status, 0);
        const QStringList ziel{"--db", "ziel.ini"};

        CliRun run = runCli(installation, ziel + QStringList{"transfer", "Database.ini", "--map",
                                                             "Spalte1=Ort", "--map", "plz=PLZ"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("2 Datensätze übernommen\n"));
        run = runCli(installation, ziel + QStringList{"transfer", "Database.ini", "--marked"});
        QCOMPARE(run.out, QStringLiteral("1 Datensatz übernommen\n"));
        run = runCli(installation, ziel + QStringList{"list", "--fields",
                                                      "ID,Selected,Name,Vorname,PLZ,Ort,Spalte1"});
        // Record 1 shows Ort going to Spalte1 and leaving the target's Ort empty. Record 3 is the
        // --marked transfer of the only marked source record.
        QCOMPARE(run.out, QStringLiteral("1|Wahr|Adler|Eva|50667||Köln\n"
                                         "2||Berg||||Bonn\n"
                                         "3|Wahr|Adler|Eva|||\n"));

        // The source is recognised as the target in spite of the different case.
        run = runCli(installation, ziel + QStringList{"transfer", "ZIEL.ini"});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.startsWith("Quell und Zieldatenbank identisch!"));
        run = runCli(installation,
                     ziel + QStringList{"transfer", "Database.ini", "--map", "Name=Ort"});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.startsWith("Die Ziel-Datenbank hat kein Feld „Name“, das zugeordnet"));
        // A map without "=" is a usage error.
        run = runCli(installation, ziel + QStringList{"transfer", "Database.ini", "--map", "Ort"});
        QCOMPARE(run.status, 2);

        // A damaged source table is refused before anything is appended.
        QFile table(installation.dataDir() + "database.DB");
        // Overwriting database.DB with 4096 bytes of 'x' damages the source. The refused transfer
        // must leave the target at its 3 records.
        QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write(QByteArray(4096, 'x'));
        table.close();
        run = runCli(installation, ziel + QStringList{"transfer", "Database.ini"});
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(runCli(installation, ziel + QStringList{"count"}).out, QStringLiteral("3\n"));
    }

    void aTooLongValueStopsTheTransfer() {
        // Ansprechpartner holds 60 characters, Tel 30: such a pair goes value by value.
        TestInstallation installation;
        // Kurz's 30 characters fit Tel, while Lang's 31 do not. The run stops at record 2, so
        // Danach is never reached and only Kurz arrives in the target.
        runCli(installation, {"add", "Name=Kurz", "Ansprechpartner=" + QString(30, u'b')});
        runCli(installation, {"add", "Name=Lang", "Ansprechpartner=" + QString(31, u'b')});
        runCli(installation, {"add", "Name=Danach"});
        runCli(installation, {"create-db", "Ziel", "--column", "Thema"});
        const QStringList ziel{"--db", "ziel.ini"};
        CliRun run = runCli(installation, ziel + QStringList{"transfer", "Database.ini", "--map",
                                                             "Tel=Ansprechpartner"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith("Der Transfer wurde beim Datensatz 2 von 3 abgebrochen:\n"),
                 qPrintable(run.err));
        QVERIFY(run.err.contains("„Tel“"));
        QVERIFY(run.err.endsWith("Bereits übernommen: 1 Datensatz.\n"));
        run = runCli(installation, ziel + QStringList{"list", "--fields", "Name,Tel"});
        QCOMPARE(run.out, "Kurz|" + QString(30, u'b') + "\n");
    }
};

QTEST_MAIN(TestDatabaseCli)
#include "TestDatabaseCli.moc"
