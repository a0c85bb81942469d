/*
 * Qt Test cases for the readers of the plain-text descriptor files: profile lines split on '|'
 * into field properties, catalogue and table-list lines, choice lists, filter presets, the file
 * names derived from one another, and the grid layout file written and read back. Most cases are
 * data-driven: each _data slot declares columns and adds named rows, and the matching slot fetches
 * them with QFETCH in the same order. One case reads the files shipped under QUILLON_SHIPPED_DIR.
 * The grid layout cases write into the data folder of a TestInstallation that each case builds for
 * itself.
 */
#include "TestSupport.h"
#include "core/definitions/Descriptors.h"
#include "core/definitions/GridLayout.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

#include <QFile>
#include <QTest>

class TestDescriptors : public QObject {
    Q_OBJECT
private slots:
    void profileLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("columns"); // name,type,index,fields,caption
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("sortable");
        // Columns are name, type, required, size, index, fields, primary, sort and caption. The
        // name is trimmed, and the lone blank in the primary column still counts as a column, so
        // the caption 'Nachname' is read from the ninth.
        QTest::newRow("full line")
            << "Name |ftString|True|60|Name|Name;Vorname| |TRUE|Nachname"
            << QStringList{"Name", "ftString", "Name", "Name;Vorname", "Nachname"} << true << true;
        // The empty fifth column is skipped rather than read as blank. 'Feld' therefore lands in
        // the index column, and with no caption column left, caption() falls back to the name.
        QTest::newRow("empty column moves the rest left")
            << "Feld|ftString|False|20||Feld" << QStringList{"Feld", "ftString", "Feld", "", "Feld"}
            << false << false;
        // With no ninth column caption() gives the name, and the flags are matched ignoring case:
        // 'false' is not required and 'true' is sortable.
        QTest::newRow("eight columns show the field name")
            << "Ort|ftString|false|40|Ort|Ort| |true"
            << QStringList{"Ort", "ftString", "Ort", "Ort", "Ort"} << false << true;
        // With only four columns the index and fields read empty and the caption is the name.
        QTest::newRow("required in lower case")
            << "X|ftString|true|1" << QStringList{"X", "ftString", "", "", "X"} << true << false;
    }
    void profileLines() {
        QFETCH(QString, line);
        QFETCH(QStringList, columns);
        QFETCH(bool, required);
        QFETCH(bool, sortable);
        // fromLine parses the whole line at once; the four fields and caption() are compared as
        // one list, so a failing row shows all five values together.
        const ProfileField field = ProfileField::fromLine(line);
        QCOMPARE((QStringList{field.name, field.typeName, field.indexName, field.indexFields,
                              field.caption()}),
                 columns);
        QCOMPARE(field.isRequired(), required);
        QCOMPARE(field.isSortable(), sortable);
    }

    void shippedProfileHoldsTheStandardFields() {
        const QStringList lines =
            TextFile::readLines(QStringLiteral(QUILLON_SHIPPED_DIR "/Data/database.pro"));
        QVERIFY(Profile::hasDisplayNames(lines));
        const QStringList standard{
            "ID",   "Selected", "Invalid",         "LetztesMail", "Mail", "Anrede", "Betreff",
            "Name", "Vorname",  "Ansprechpartner", "Str",         "PLZ",  "Ort",    "Land",
            "Tel",  "Fax",      "Kategorie"};
        // The fields must match the standard list in order, not only as a set.
        const QList<ProfileField> fields = Profile::fields(lines);
        QCOMPARE(fields.size(), standard.size());
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(fields[i].name, standard[i]);
            // Every column holds a character, so no column shifts.
            QCOMPARE(CountWords(lines[i + 1], QStringLiteral("|")), 9);
            // A sortable field needs an index to sort by, so its index name must not be empty; the
            // field name is printed when it is.
            if (fields[i].isSortable())
                QVERIFY2(!fields[i].indexName.isEmpty(), qPrintable(fields[i].name));
        }
        QCOMPARE(fields[0].typeName, QStringLiteral("ftAutoInc"));
        QVERIFY(fields[0].isPrimary());
        QCOMPARE(fields[1].typeName, QStringLiteral("ftBoolean"));
        QCOMPARE(Profile::lineOfField(lines, QStringLiteral("Mail")), 5);
        QCOMPARE(Profile::lineOfField(lines, QStringLiteral("mail")), -1);

        const QStringList catalogue =
            TextFile::readLines(QStringLiteral(QUILLON_SHIPPED_DIR "/Buttons.ini"));
        QVERIFY(!AsciiUpper(catalogue.first()).contains(QStringLiteral(".INI")));
        QCOMPARE(Catalogue::tableListName(catalogue[1]), QStringLiteral("Database.ini"));
        const QStringList presets =
            TextFile::readLines(QStringLiteral(QUILLON_SHIPPED_DIR "/Data/database.fil"));
        // The first preset of the shipped filter file has an empty expression.
        QCOMPARE(FilterPresets::expression(presets, 1), QString());
    }

    void catalogueLookup_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("tableList");
        QTest::addColumn<int>("line");
        const QStringList base{"Kopf", "Adressen| cddrive.bmp|Database.ini"};
        QTest::newRow("base") << base << "Database.ini" << 1;
        // Matching ignores case, so 'LIEFERANTEN.INI' finds the entry written as lieferanten.ini.
        QTest::newRow("ignores case")
            << (base + QStringList{"Lieferanten| cddrive.bmp|lieferanten.ini"}) << "LIEFERANTEN.INI"
            << 2;
        QTest::newRow("contained name finds the later line")
            << (base + QStringList{"Alt| cddrive.bmp|OldDatabase.ini"}) << "Database.ini" << 2;
        QTest::newRow("none matches keeps line 1") << base << "x.ini" << 1;
    }
    void catalogueLookup() {
        QFETCH(QStringList, lines);
        QFETCH(QString, tableList);
        QFETCH(int, line);
        QCOMPARE(Catalogue::entryLineFor(lines, tableList), line);
    }

    void catalogueAndTableList() {
        // entryLine builds a catalogue line from the caption and the table name, adding the fixed
        // bitmap column and '.ini' to the name as given.
        QCOMPARE(Catalogue::entryLine(QStringLiteral("Lieferanten"), QStringLiteral("lieferanten")),
                 QStringLiteral("Lieferanten| cddrive.bmp|lieferanten.ini"));
        // A catalogue of two lines does not offer the database commands; one of three lines does.
        QVERIFY(!Catalogue::offersDatabaseCommands({QStringLiteral("h"), QStringLiteral("a")}));
        QVERIFY(Catalogue::offersDatabaseCommands(
            {QStringLiteral("h"), QStringLiteral("a"), QStringLiteral("b")}));
        // linesFor gives a two-line table list: a heading, then Table1 with the table name after
        // '|'.
        QCOMPARE(TableList::linesFor(QStringLiteral("kunden")),
                 (QStringList{"TABLE        TABELNAME", "Table1      |kunden"}));
        // A table name holding relative path parts is refused with QuillonError, and so is a
        // Table1 line with no name after '|'; x.ini is passed only for the message.
        const QStringList bad{QStringLiteral("TABLE        TABELNAME"),
                              QStringLiteral("Table1|../../etc/x")};
        QVERIFY_THROWS_EXCEPTION(QuillonError,
                                 TableList::tableName(bad, 1, QStringLiteral("x.ini")));
        QVERIFY_THROWS_EXCEPTION(
            QuillonError, TableList::tableName({QStringLiteral("h"), QStringLiteral("Table1")}, 1,
                                               QStringLiteral("x.ini")));
    }

    void choiceLists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("choices");
        // Choices are split on ';', trimmed, and emptied of blank entries; a 'value=text' entry
        // keeps only the value before '='.
        QTest::newRow("empty choice dropped")
            << "Herr;Frau;;Firma" << QStringList{"Herr", "Frau", "Firma"};
        QTest::newRow("values only") << "1=Kunde;2=Lieferant" << QStringList{"1", "2"};
        QTest::newRow("trimmed") << " a ; b = x ;c" << QStringList{"a", "b", "c"};
        QTest::newRow("single") << "Deutschland" << QStringList{"Deutschland"};
    }
    void choiceLists() {
        QFETCH(QString, list);
        QFETCH(QStringList, choices);
        const QStringList lines{QStringLiteral("Kopf"), QStringLiteral("Anrede|") + list};
        QCOMPARE(ChoiceLists::choicesFor(lines, QStringLiteral("Anrede")), choices);
        QVERIFY(ChoiceLists::choicesFor(lines, QStringLiteral("anrede")).isEmpty());
    }

    // When a field has two lines, the later one replaces the earlier instead of adding to it.
    void lastChoiceLineCounts() {
        const QStringList lines{QStringLiteral("Kopf"), QStringLiteral("Land|A;B"),
                                QStringLiteral("Land|C")};
        QCOMPARE(ChoiceLists::choicesFor(lines, QStringLiteral("Land")),
                 QStringList{QStringLiteral("C")});
    }

    void presets() {
        // Labels and expressions are both trimmed. expression() takes the line number with the
        // heading as 0, and the 'Alle' preset has an empty expression.
        const QStringList lines{QStringLiteral("Kopf"), QStringLiteral("Alle|"),
                                QStringLiteral(" Markiert | Selected='True' ")};
        QCOMPARE(FilterPresets::labels(lines), (QStringList{"Alle", "Markiert"}));
        QCOMPARE(FilterPresets::expression(lines, 1), QString());
        QCOMPARE(FilterPresets::expression(lines, 2), QStringLiteral("Selected='True'"));
    }

    void nameDerivations() {
        const QString data = QStringLiteral("/home/u/.local/q/Data/");
        // layoutFile swaps '.ini' for '.grd' and keeps the name's case; tableFile appends '.DB' to
        // the bare table name.
        QCOMPARE(DescriptorPaths::layoutFile(data, QStringLiteral("Database.ini")),
                 data + "Database.grd");
        QCOMPARE(DescriptorPaths::tableFile(data, QStringLiteral("database")),
                 data + "database.DB");
        // From a table file the profile, layout and table-list names are derived by swapping the
        // extension; the table-list name comes back without its folder.
        QCOMPARE(DescriptorPaths::profileForTableFile(data + "kunden.DB"), data + "kunden.pro");
        QCOMPARE(DescriptorPaths::layoutForTableFile(data + "kunden.DB"), data + "kunden.grd");
        QCOMPARE(DescriptorPaths::tableListForTableFile(data + "kunden.DB"),
                 QStringLiteral("kunden.ini"));
        // Going back from a table list gives a lower-case '.db', unlike the '.DB' from tableFile.
        QCOMPARE(DescriptorPaths::tableFileForTableList(data, QStringLiteral("kunden.ini")),
                 data + "kunden.db");
        QCOMPARE(DescriptorPaths::profileForTableList(data, QStringLiteral("Database.ini")),
                 data + "Database.pro");
    }

    void gridLayoutRoundTrip() {
        TestInstallation installation;
        const QString path = installation.dataDir() + QStringLiteral("Database.grd");
        // The second caption holds the ';' separator and must still come back whole.
        const QList<GridColumn> columns{
            {QStringLiteral("Name"), 120, QStringLiteral("Nachname"), true},
            {QStringLiteral("ID"), 40, QStringLiteral("Nr.; laufend"), false}};
        GridLayout::write(path, columns);
        QList<GridColumn> read;
        // read returns true, and the columns compare equal to those written, width and flag
        // included.
        QVERIFY(GridLayout::read(path, &read));
        QCOMPARE(read, columns);
    }

    void gridLayoutHundredByteRule() {
        TestInstallation installation;
        const QString path = installation.dataDir() + QStringLiteral("x.grd");
        // An empty layout is at most 100 bytes, so read rejects it and leaves the list passed in
        // untouched: the 'keep' entry stays.
        GridLayout::write(path, {});
        QList<GridColumn> read{{QStringLiteral("keep"), 1, QString(), true}};
        QVERIFY(QFile(path).size() <= 100);
        QVERIFY(!GridLayout::read(path, &read));
        QCOMPARE(read.size(), 1);

        // One column pushes the file past 100 bytes, and it loads.
        GridLayout::write(path, {{QStringLiteral("A"), 1, QString(), true}});
        QVERIFY(QFile(path).size() > 100);
        QVERIFY(GridLayout::read(path, &read));

        // Exactly 100 bytes of a valid file is ignored, 101 is loaded.
        QByteArray bytes = "[Quillon Rasterlayout]\r\nColumn=Name;80;1;";
        // The head is 24 bytes and 'Column=Name;80;1;' is 17 more, 41 in all; 57 'x' and CRLF
        // bring it to exactly 100.
        const QByteArray padded = bytes + QByteArray(100 - bytes.size() - 2, 'x') + "\r\n";
        QCOMPARE(padded.size(), 100);
        TextFile::writeBytes(path, padded);
        QVERIFY(!GridLayout::read(path, &read));
        // One more 'x' makes 101 bytes, which loads, and the column read back is Name.
        TextFile::writeBytes(path, bytes + QByteArray(100 - bytes.size() - 1, 'x') + "\r\n");
        QVERIFY(GridLayout::read(path, &read));
        QCOMPARE(read.first().fieldName, QStringLiteral("Name"));
    }

    void damagedGridLayoutIsIgnored_data() {
        QTest::addColumn<QByteArray>("content");
        // The head plus an 80-dash comment line is long enough that the size rule alone does not
        // reject these rows, so each fails on its content.
        const QByteArray head = "[Quillon Rasterlayout]\r\n; " + QByteArray(80, '-') + "\r\n";
        // 200 bytes with no layout heading at all.
        QTest::newRow("other format") << QByteArray(200, 'z');
        QTest::newRow("width not a number") << head + "Column=Name;breit;1;Name\r\n";
        QTest::newRow("too few parts") << head + "Column=Name;80\r\n";
        QTest::newRow("unknown line") << head + "Spalte=Name;80;1;x\r\n";
        QTest::newRow("binary") << head + QByteArray("\x00\x01\x02", 3) + QByteArray(50, '\xff');
    }
    void damagedGridLayoutIsIgnored() {
        QFETCH(QByteArray, content);
        TestInstallation installation;
        const QString path = installation.dataDir() + QStringLiteral("x.grd");
        TextFile::writeBytes(path, content);
        QList<GridColumn> read;
        // For every rejected file read returns false and adds nothing to the list.
        QVERIFY(!GridLayout::read(path, &read));
        QVERIFY(read.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDescriptors)
#include "TestDescriptors.moc"
