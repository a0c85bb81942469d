/*
 * Checks the export-xlsx command end to end. Two records are added and exported first in full and
 * then with --fields and --filter, and each workbook is read back with readSheet to compare its
 * rows. Wrong usage and an unknown field must fail without replacing the workbook written before.
 */
#include "SheetReader.h"
#include "TestSupport.h"

#include <QTest>

class TestWorkbookCli : public QObject {
    Q_OBJECT
private slots:
    // All fields in table order by default; the named fields in the order named, and the
    // records the filter lets through; wrong usage and unknown fields are refused.
    void exportsFieldsAndFilter() {
        TestInstallation installation;
        runCli(installation, {"add", "Name=Müller", "PLZ=01067", "Ort=Dresden"});
        runCli(installation, {"add", "Name=Adler", "PLZ=10115", "Ort=Berlin"});
        const QString out = installation.programDir() + QStringLiteral("liste.xlsx");

        CliRun run = runCli(installation, {"export-xlsx", out});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("2 Datensätze exportiert\n"));
        Sheet sheet = readSheet(out);
        // One header row plus two records give 3 rows; the full export has 17 columns, starting
        // with ID and Selected.
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.rows[0].size(), 17);
        QCOMPARE(sheet.rows[0].mid(0, 2), (QStringList{"ID", "Selected"}));
        // Selected was never set for these records and exports as an empty cell.
        QCOMPARE(sheet.rows[1].mid(0, 2), (QStringList{"1", ""}));
        // PLZ keeps its leading zero, so it is exported as text.
        QVERIFY(sheet.rows[1].contains(QStringLiteral("01067")));

        run = runCli(installation,
                     {"export-xlsx", out, "--fields", "PLZ, Name", "--filter", "Ort='Dresden'"});
        QCOMPARE(run.out, QStringLiteral("1 Datensatz exportiert\n"));
        QCOMPARE(readSheet(out).rows, (QList<QStringList>{{"PLZ", "Name"}, {"01067", "Müller"}}));

        // A missing path is wrong usage and gives status 2.
        QCOMPARE(runCli(installation, {"export-xlsx"}).status, 2);
        run = runCli(installation, {"export-xlsx", out, "--fields", "Telefon"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("„Telefon“")), qPrintable(run.err));
        // Two rows are still the previous filtered export, which shows the refused call wrote
        // nothing.
        QCOMPARE(readSheet(out).rows.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookCli)
#include "TestWorkbookCli.moc"
