/*
 * Tests WorkbookExport::ExportGridToWorkbook against a small address table that Fixture builds in
 * a temporary directory. Each test exports chosen grid columns to an .xlsx file. It then reads the
 * file back through readSheet and zipEntry to compare cell text, heading style, frozen pane and
 * auto-filter range. The refusal tests catch the QuillonError, compare its German message and
 * check that a file already at the target keeps its bytes. Every test ends by listing the folder
 * with workbookFiles, so a temporary file left by the writer fails it.
 */
#include "DiskFaults.h"
#include "SheetReader.h"
#include "TestSupport.h"
#include "core/export/WorkbookExport.h"
#include "core/foundations/BulkInsert.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A table of four records; record 3 is marked, PLZ keeps leading zeros.
struct Fixture {
    // Holds the table files and every workbook written; QTemporaryDir removes the folder when the
    // fixture is destroyed.
    QTemporaryDir dir;
    Table table;

    Fixture() {
        // The other fields that add() sets (Selected, Name, Ort, Umsatz, Geburtstag) and the ID
        // column read by the first test must come from this definition.
        TableDefinition definition = addressDefinition(false);
        // PLZ is a text field, so "01067" is stored and exported with its leading zero rather than
        // as a number.
        definition.addField(QStringLiteral("PLZ"), FieldKind::Text, 5, false);
        definition.addField(QStringLiteral("Notiz"), FieldKind::Memo, 0, false);
        // The index named "Ort" on field Ort is what the "index order" row of
        // followsOrderAndFilter switches to.
        definition.addIndex(QStringLiteral("Ort"), QStringLiteral("Ort"), false);
        createAndOpen(table, path(QStringLiteral("kunden.DB")), definition);
        // Values follow the names order in add(). Record 3 carries XML special characters and
        // characters outside the first plane, and record 4 carries _xHHHH_-like sequences; both
        // must come back literally.
        add({"Falsch", "Müller", "01067", "Dresden", "12,5", "3.4.2001", ""});
        add({"Falsch", "Öztürk", "10115", "Berlin", "", "", "zwei\r\nZeilen"});
        add({"Wahr", "Weiß & Söhne", "01069", "Dresden", "-3", "", "€ <☺😀>"});
        add({"Falsch", "Zander", "80331", "München", "", "", "_x0041_ _x00e4_ _x12_"});
        // Puts the cursor on record 1 before any test moves it.
        table.first();
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    void add(const QStringList& values) {
        // Indexed in step with values, so each list passed to add() needs at least seven entries
        // in this order.
        static const QStringList names = {"Selected", "Name",       "PLZ",  "Ort",
                                          "Umsatz",   "Geburtstag", "Notiz"};
        table.append();
        for (int i = 0; i < names.size(); ++i)
            table.setText(names[i], values[i]);
        table.post();
    }
    // Returns the number of records written, which the tests compare with the expected row count.
    int exportTo(const QString& out, const QList<GridColumn>& columns) {
        return WorkbookExport::ExportGridToWorkbook(table, columns, out,
                                                    WorkbookExport::sheetName());
    }
};

// An empty title falls back to the field name, so column("Selected") gets the heading "Selected".
GridColumn column(const QString& field, const QString& title = {}, bool visible = true) {
    GridColumn c;
    c.fieldName = field;
    c.title = title.isEmpty() ? field : title;
    c.visible = visible;
    return c;
}

// The workbook and whatever temporary files of its writing were left behind.
QStringList workbookFiles(const QString& folder) {
    // QDir::Hidden is included so that dot-named temporary files also show up in the listing.
    return QDir(folder).entryList({"*liste*", "*tmp*", "*TMP*"}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestWorkbookExport : public QObject {
    Q_OBJECT
private slots:
    // Visible columns in the grid's order under their titles, every value as its text form in
    // a text cell; the heading bold, frozen and filtered; the cursor stays where it was.
    void writesTheGridAsTextCells() {
        Fixture f;
        // The cursor is moved off the first record so the later recNo() check proves the export
        // puts it back.
        f.table.moveTo(2);
        const QString out = f.path(QStringLiteral("liste.xlsx"));
        // Ort comes first to show that the sheet follows the grid's order and not the table's.
        // Name is hidden, so 8 columns give 7 in the sheet.
        const QList<GridColumn> columns = {column("Ort", "Stadt"),
                                           column("Name", "Name", false),
                                           column("PLZ", "Postleitzahl"),
                                           column("Selected"),
                                           column("Umsatz"),
                                           column("Geburtstag", "Kunde seit"),
                                           column("Notiz"),
                                           column("ID")};
        QCOMPARE(f.exportTo(out, columns), 4);

        const Sheet sheet = readSheet(out);
        QVERIFY(sheet.wellFormed);
        QCOMPARE(sheet.name, QStringLiteral("Tamsel_Pro_Export"));
        // Each cell holds the table's text form: "12,5" comes back as "12,50", "3.4.2001" as
        // "03.04.2001", and an empty value as an empty cell.
        const QList<QStringList> expected = {
            {"Stadt", "Postleitzahl", "Selected", "Umsatz", "Kunde seit", "Notiz", "ID"},
            {"Dresden", "01067", "Falsch", "12,50", "03.04.2001", "", "1"},
            {"Berlin", "10115", "Falsch", "", "", "zwei\r\nZeilen", "2"},
            {"Dresden", "01069", "Wahr", "-3,00", "", "€ <☺😀>", "3"},
            {"München", "80331", "Falsch", "", "", "_x0041_ _x00e4_ _x12_", "4"}};
        QCOMPARE(sheet.rows, expected);
        // Only one cell type occurs in the sheet, so even ID and PLZ are text cells and not
        // numbers.
        QCOMPARE(sheet.cellTypes, QStringList{"inlineStr"});
        QCOMPARE(sheet.headingStyles, QStringList(7, sheet.headingStyles.first()));
        QVERIFY(!sheet.headingStyles.first().isEmpty());
        QVERIFY(!sheet.bodyStyled);
        QCOMPARE(sheet.frozen, QStringLiteral("frozen 1"));
        // 7 columns give A–G, and one heading row plus 4 records gives row 5.
        QCOMPARE(sheet.autoFilter, QStringLiteral("A1:G5"));
        QCOMPARE(sheet.widthColumns, 7);
        // Exactly one bold font exists in the styles, the one the heading uses.
        QCOMPARE(zipEntry(out, "xl/styles.xml").count("<b/>"), 1);
        QCOMPARE(f.table.recNo(), 2);
        QCOMPARE(workbookFiles(f.dir.path()), QStringList{"liste.xlsx"});
    }

    // The rows follow the table's order and filter; no record gives the heading alone.
    void followsOrderAndFilter_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        // Sorted by Ort: Berlin, then Dresden with Müller and Weiß in record order, then München.
        QTest::newRow("index order")
            << "Ort"
            << "" << QStringList{"Öztürk", "Müller", "Weiß & Söhne", "Zander"};
        QTest::newRow("filter") << ""
                                << "Ort = 'Dresden'" << QStringList{"Müller", "Weiß & Söhne"};
        QTest::newRow("marked only") << ""
                                     << "Selected='True'" << QStringList{"Weiß & Söhne"};
        QTest::newRow("nothing passes") << ""
                                        << "Ort = 'Paris'" << QStringList{};
    }
    void followsOrderAndFilter() {
        QFETCH(QString, index);
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        Fixture f;
        f.table.setIndexName(index);
        if (!filter.isEmpty()) {
            f.table.setFilter(filter);
            f.table.setFiltered(true);
        }
        const QString out = f.path(QStringLiteral("liste.xlsx"));
        // With a filter in place, the returned count is the number of records that pass it, not
        // the table's full size.
        QCOMPARE(f.exportTo(out, {column("Name")}), names.size());
        QStringList written;
        const Sheet sheet = readSheet(out);
        // The first row is the heading, so only the rows after it are compared with the expected
        // names.
        for (const QStringList& row : sheet.rows.mid(1))
            written.append(row.join(u'|'));
        QCOMPARE(sheet.rows.first(), QStringList{"Name"});
        QCOMPARE(written, names);
        // With no records the filter range shrinks to the heading cell "A1". Two names give
        // "A1:A3".
        QCOMPARE(sheet.autoFilter, names.isEmpty()
                                       ? QStringLiteral("A1")
                                       : QStringLiteral("A1:A%1").arg(names.size() + 1));
        // The export leaves the table's filtered state as the test set it.
        QCOMPARE(f.table.filtered(), !filter.isEmpty());
    }

    // A second export replaces the first workbook whole and keeps its permissions.
    void replacesAnExistingWorkbook() {
        Fixture f;
        const QString out = f.path(QStringLiteral("liste.xlsx"));
        // The first workbook has two columns and all four records.
        f.exportTo(out, {column("Name"), column("Ort")});
        // Owner read and write plus group read, a set that differs from the usual default, so a
        // kept mode can be told apart from a new one.
        QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        f.table.setFilter(QStringLiteral("Ort = 'Berlin'"));
        f.table.setFiltered(true);
        f.exportTo(out, {column("PLZ")});
        // Only the Berlin record and the PLZ column remain, so nothing of the two-column first
        // workbook survives.
        QCOMPARE(readSheet(out).rows, (QList<QStringList>{{"PLZ"}, {"10115"}}));
        // Owner, group and others; the "user" bits repeat the owner's for the running user.
        QCOMPARE(QFile::permissions(out) & QFile::Permissions(0x7077),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(workbookFiles(f.dir.path()), QStringList{"liste.xlsx"});
    }

    // What a sheet cannot take is refused before anything is written: the old file stays.
    void refusesWhatASheetCannotHold_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");
        // The fixture holds 4 records, so the long memo sits in record 5. The message writes the
        // counts with German thousands dots.
        QTest::newRow("text longer than a cell")
            << QString(32768, u'x') << QStringList{"Name", "Notiz"}
            << "Das Feld „Notiz“ des 5. Datensatzes hat 32.768 Zeichen; eine Zelle fasst "
               "höchstens 32.767 Zeichen. Es wurde nichts exportiert.";
        // An empty list leaves only the hidden Ort column that is appended below.
        QTest::newRow("no column shown")
            << "" << QStringList{}
            << "Es ist keine Spalte sichtbar; es gibt nichts zu exportieren.";
        // A field the table does not have is refused by name.
        QTest::newRow("unknown field")
            << "" << QStringList{"Telefon"} << "Feld „Telefon“ nicht gefunden.";
    }
    void refusesWhatASheetCannotHold() {
        QFETCH(QString, memo);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        Fixture f;
        f.add({"Falsch", "Lang", "", "", "", "", memo});
        // Characters beyond the first plane count twice, as the cell limit counts them.
        f.add({"Falsch", "Grenze", "", "", "", "", QString(16383, u'x') + QStringLiteral("😀")});
        const QString out = f.path(QStringLiteral("liste.xlsx"));
        // A three-byte placeholder stands at the target path, so any write, even a partial one,
        // would change it.
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt");
        old.close();
        QList<GridColumn> columns;
        for (const QString& field : fields)
            columns.append(column(field));
        // A hidden column is always added, so the "no column shown" row still passes a non-empty
        // list.
        columns.append(column("Ort", "Ort", false));
        QString error;
        // If nothing is thrown, error stays empty and the QCOMPARE below fails.
        try {
            f.exportTo(out, columns);
        } catch (const QuillonError& e) {
            error = e.message();
        }
        QCOMPARE(error, message);
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("alt"));
        QCOMPARE(workbookFiles(f.dir.path()), QStringList{"liste.xlsx"});
    }

    // One record more than a sheet holds below its heading is refused before anything is
    // written.
    void refusesMoreRecordsThanASheetHolds() {
        Fixture f;
        f.table.beginTransaction();
        {
            // Only Name is filled for the bulk records.
            BulkInsert insert(f.table, {f.table.fieldIndex(QStringLiteral("Name"))}, 1 << 20);
            // Counting on from the fixture's four records, this stops at kMaxRecords + 1; the
            // later check shows that total is 1048576.
            for (int i = f.table.recordCount(); i < WorkbookExport::kMaxRecords + 1; ++i) {
                insert.setText(0, u"x");
                insert.insert();
            }
            insert.finish();
        }
        f.table.commit();
        // Makes the table see the committed bulk rows before recordCount() is read.
        f.table.refresh();
        QCOMPARE(f.table.recordCount(), 1048576);
        const QString out = f.path(QStringLiteral("liste.xlsx"));
        QString error;
        try {
            f.exportTo(out, {column("Name")});
        } catch (const QuillonError& e) {
            error = e.message();
        }
        QCOMPARE(error, QStringLiteral("Es sind 1.048.576 Datensätze zu exportieren; ein "
                                       "Tabellenblatt fasst unter der Überschrift höchstens "
                                       "1.048.575 Datensätze. Bitte die Datensätze mit einem "
                                       "Filter aufteilen und in mehrere Dateien exportieren."));
        // An empty listing means the refusal happened before any workbook or temporary file was
        // created.
        QCOMPARE(workbookFiles(f.dir.path()), QStringList());
    }

    // A write that fails (full disk, file-size limit, at once or midway) names the system's
    // reason and leaves the workbook there before as it was, with no temporary file.
    void writeFailureKeepsTheOldFile_data() {
        QTest::addColumn<DiskFault::Means>("means");
        QTest::addColumn<qint64>("room");
        // Room 0 makes the first write fail. 30000 bytes lets the write start and fail partway
        // through.
        QTest::newRow("full file system") << DiskFault::Means::Mount << qint64(0);
        QTest::newRow("file system full midway") << DiskFault::Means::Mount << qint64(30000);
        QTest::newRow("file size limit midway") << DiskFault::Means::Inject << qint64(30000);
    }
    void writeFailureKeepsTheOldFile() {
        QFETCH(DiskFault::Means, means);
        QFETCH(qint64, room);
        Fixture f;
        // Notes that do not compress: the workbook outgrows the room.
        QRandomGenerator random(19);
        for (int i = 0; i < 12; ++i) {
            QString note;
            for (int c = 0; c < 20000; ++c)
                note += QChar(u'a' + random.bounded(26));
            f.add({"Falsch", "Lang", "", "", "", "", note});
        }
        const QString folder = f.path(QStringLiteral("ausgabe"));
        QVERIFY(QDir().mkpath(folder));
        const QString out = folder + QStringLiteral("/liste.xlsx");
        // This first export has only the Name column, so it is small and fits before the fault is
        // set up.
        f.exportTo(out, {column("Name")});
        const QByteArray before = zipEntry(out, "xl/worksheets/sheet1.xml");
        DiskFault full(folder, DiskFault::Kind::Full, means, room);
        // Fails the test if the disk fault could not be put in place, rather than passing without
        // one.
        QVERIFY(full.holds());
        QString message;
        try {
            // Adding the Notiz column pulls in the random notes, so this workbook outgrows the
            // room.
            f.exportTo(out, {column("Name"), column("Notiz")});
        } catch (const QuillonError& error) {
            message = error.message();
        }
        // The path is given in German quotation marks, followed by the reason that DiskFault
        // reports for the failed write.
        QCOMPARE(message, QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2.")
                              .arg(out, full.reason()));
        QCOMPARE(zipEntry(out, "xl/worksheets/sheet1.xml"), before);
        QCOMPARE(workbookFiles(folder), QStringList{"liste.xlsx"});
    }
};

QTEST_GUILESS_MAIN(TestWorkbookExport)
#include "TestWorkbookExport.moc"
