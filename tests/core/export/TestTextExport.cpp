/*
 * Qt Test cases for exporting a table to a text file, either as padded columns whose widths come
 * from the profile or, with the csv option, as CSV quoted by CsvFormat. A Fixture builds a
 * seven-field table with three records in a temporary folder, beside a matching profile.
 * ExportText receives the table, the Options, and a callback that returns the target path, or an
 * empty string to cancel. The cases check the file byte for byte, the Windows-1252 and UTF-8
 * encodings with the note about replaced characters, how the table's filter and current record are
 * left, and that failures keep an earlier file unchanged.
 */
#include "DiskFaults.h"
#include "TestSupport.h"
#include "core/export/CsvFormat.h"
#include "core/export/TextExport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using TextExport::Options;

namespace {

// A table beside its profile with three records:
// 1 Alpha/Nord (marked), 2 Beta/Süd, 3 Gamma/Nord (marked).
struct Fixture {
    QTemporaryDir dir;
    Table table;

    // nameSize goes only into the profile line for Name, so a case can make that size not a
    // number; the table itself always holds Name as 30 characters.
    explicit Fixture(const QString& nameSize = QStringLiteral("30")) {
        TableDefinition definition;
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 30, false);
        definition.addField(QStringLiteral("Ort"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Betrag"), FieldKind::Currency, 0, false);
        definition.addField(QStringLiteral("Seit"), FieldKind::Date, 0, false);
        definition.addField(QStringLiteral("Notiz"), FieldKind::Memo, 0, false);
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        definition.addIndex(QStringLiteral("Ort"), QStringLiteral("Ort"), false);
        Table::create(path(QStringLiteral("kunden.DB")), definition);
        // The profile sizes drive the export widths: Betrag at -10 and Seit at -12 give 0 and -2
        // once 10 is added.
        TextFile::writeLines(path(QStringLiteral("kunden.pro")),
                             {"FELDNAME|TYP|PFLICHT|GROESSE", "ID|ftAutoInc|False|0",
                              "Selected|ftBoolean|False|0", "Name|ftString|False|" + nameSize,
                              "Ort|ftString|False|20", "Betrag|ftCurrency|False|-10",
                              "Seit|ftDate|False|-12", "Notiz|ftMemo|False|0"});
        table.setTableName(path(QStringLiteral("kunden.DB")));
        table.open();
        // The values are text in the order Selected, Name, Ort, Betrag, Seit, Notiz: 'Wahr' and
        // 'Falsch' set the logical field, '12,5' the currency and '3.4.2001' the date.
        add({"Wahr", "Alpha", "Nord", "12,5", "3.4.2001", ""});
        add({"Falsch", "Beta", "Süd", "", "", "zwei\r\nZeilen"});
        add({"Wahr", "Gamma", "Nord", "", "", "€ ☺😀"});
        // first() leaves the table on Alpha before any case exports.
        table.first();
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    void add(const QStringList& values) {
        // ID is not set here; the exports show the records numbered 1 to 3 in it.
        static const QStringList names = {"Selected", "Name", "Ort", "Betrag", "Seit", "Notiz"};
        table.append();
        for (int i = 0; i < names.size(); ++i)
            table.setText(names[i], values[i]);
        table.post();
    }
    QByteArray exported(const Options& options) {
        const QString out = path(QStringLiteral("out.csv"));
        // The callback supplies the path, and the file is read back whole; if none was written,
        // the open fails and readAll gives an empty array.
        TextExport::ExportText(table, options, [&] { return out; });
        QFile file(out);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

// Builds Options from the fields and the header and trim flags, with ';' as the delimiter unless
// another is given; the other options keep their defaults.
Options options(const QStringList& fields, bool header, bool trim,
                const QString& delimiter = QStringLiteral(";")) {
    Options o;
    o.fields = fields;
    o.header = header;
    o.trim = trim;
    o.delimiter = delimiter;
    return o;
}

QByteArray blanks(int n) {
    return QByteArray(n, ' ');
}

} // namespace

class TestTextExport : public QObject {
    Q_OBJECT
private slots:
    // Quoted exactly when a reader would otherwise split, unquote or trim the value.
    void csvQuoting_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QByteArray("Köln") << QByteArray("Köln");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // Only the delimiter passed in forces quotes: ',' stays bare when ';' is the delimiter.
        QTest::newRow("delimiter") << QByteArray("a;b") << QByteArray("\"a;b\"");
        QTest::newRow("other delimiter") << QByteArray("a,b") << QByteArray("a,b");
        // A quote inside the value is doubled, and the whole value is quoted.
        QTest::newRow("quotes doubled") << QByteArray("a\"b") << QByteArray("\"a\"\"b\"");
        QTest::newRow("line break") << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"");
        // A lone CR is quoted, just as CRLF is.
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("\"a\rb\"");
        // A leading or trailing blank or tab is quoted so that a reader does not trim it.
        QTest::newRow("leading blank") << QByteArray(" a") << QByteArray("\" a\"");
        QTest::newRow("trailing tab") << QByteArray("a\t") << QByteArray("\"a\t\"");
    }
    void csvQuoting() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, written);
        QByteArray line;
        CsvFormat::appendValue(line, value, ';');
        QCOMPARE(line, written);
    }

    // CSV writes every kind in its text form, needs no profile, and keeps a record whose
    // values are all empty from becoming a blank line that readers skip.
    void csvRecords() {
        Fixture f;
        QFile::remove(f.path(QStringLiteral("kunden.pro")));
        Options o = options({"Selected", "Betrag", "Seit", "Notiz"}, true, false, ",");
        o.csv = true;
        // CSV adds no widths and no trailing delimiter. The currency is written with two decimals
        // and a comma, so it is quoted under ',', and the date is written as 03.04.2001.
        QCOMPARE(f.exported(o), QStringLiteral("Selected,Betrag,Seit,Notiz\r\n"
                                               "Wahr,\"12,50\",03.04.2001,\r\n"
                                               "Falsch,,,\"zwei\r\nZeilen\"\r\n"
                                               "Wahr,,,€ ☺😀\r\n")
                                    .toUtf8());
        o = options({"Betrag", "Seit"}, false, false, "\t");
        o.csv = true;
        // With a tab as the delimiter, '12,50' needs no quotes. Records 2 and 3 have neither
        // Betrag nor Seit, so their first value is written as "".
        QCOMPARE(f.exported(o), QByteArray("12,50\t03.04.2001\r\n\"\"\t\r\n\"\"\t\r\n"));
    }

    // Widths are the profile size + 10 (a computed 0 is 8, a negative one pads nothing);
    // names are padded also when values are trimmed; fields follow the table's order.
    void bytesOfTheFile_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QByteArray>("bytes");
        // Every value, the last one included, is followed by the delimiter, and trimmed values
        // carry no blanks.
        QTest::newRow("trimmed") << QStringList{"Ort", "Name"} << false << true << ";"
                                 << QByteArray("Alpha;Nord;\r\nBeta;S\xFC"
                                               "d;\r\nGamma;Nord;\r\n");
        // Name is padded to 30 + 10 = 40, so Alpha gets 35 blanks; Ort is padded to 20 + 10 = 30,
        // so Nord gets 26, and Süd, whose ü is the single byte 0xFC, gets 27.
        QTest::newRow("padded") << QStringList{"Name", "Ort"} << false << false << ";"
                                << "Alpha" + blanks(35) + ";Nord" + blanks(26) + ";\r\nBeta" +
                                       blanks(36) +
                                       ";S\xFC"
                                       "d" +
                                       blanks(27) + ";\r\nGamma" + blanks(35) + ";Nord" +
                                       blanks(26) + ";\r\n";
        // ID's size 0 gives width 10 and 8 blanks, and Selected fills 10. Betrag's width 0 becomes
        // 8, two blanks after its name, and Seit's -2 adds none. The values are trimmed, but the
        // header names are not.
        QTest::newRow("header padded when trimmed")
            << QStringList{"ID", "Selected", "Betrag", "Seit"} << true << true << ";"
            << "ID" + blanks(8) +
                   ";Selected  ;Betrag  ;Seit;\r\n1;Wahr;12,50;03.04.2001;\r\n2;"
                   "Falsch;;;\r\n3;Wahr;;;\r\n";
        // An empty delimiter joins the values directly.
        QTest::newRow("no delimiter") << QStringList{"ID", "Name"} << false << true << ""
                                      << QByteArray("1Alpha\r\n2Beta\r\n3Gamma\r\n");
        // With no fields, the header and each of the three records become empty lines: four CRLFs.
        QTest::newRow("long delimiter, no fields")
            << QStringList{} << true << false << " | " << QByteArray("\r\n\r\n\r\n\r\n");
        // The memo keeps its CRLF, € becomes the byte 0x80, and ☺ and the emoji each become one
        // '?'.
        QTest::newRow("memo line break and characters outside Windows-1252")
            << QStringList{"Notiz"} << false << true << ";"
            << QByteArray(";\r\nzwei\r\nZeilen;\r\n\x80 ??;\r\n");
        // A character beyond the first plane is one byte of the width.
        QTest::newRow("memo padded")
            << QStringList{"Notiz"} << false << false << ";"
            << blanks(10) + ";\r\nzwei\r\nZeilen;\r\n\x80 ??" + blanks(6) + ";\r\n";
    }
    void bytesOfTheFile() {
        QFETCH(QStringList, fields);
        QFETCH(bool, header);
        QFETCH(bool, trim);
        QFETCH(QString, delimiter);
        QFETCH(QByteArray, bytes);
        Fixture f;
        // A value longer than its width, like the 12-character memo 'zwei\r\nZeilen' against width
        // 10, is written whole, with no padding and no cut.
        QCOMPARE(f.exported(options(fields, header, trim, delimiter)), bytes);
    }

    // Windows-1252 writes "?" for what it cannot hold and counts the values and records so
    // changed; UTF-8 keeps everything, without byte-order mark, widths counting characters.
    void encodings_data() {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("note");
        // The note counts values and records and switches between singular and plural wording.
        const QString two = QStringLiteral(
            "Hinweis: 3 Werte in 2 Datensätzen enthalten Zeichen, die Windows-1252 nicht "
            "kennt; sie wurden in der Datei als „?“ geschrieben. Mit der Kodierung UTF-8 "
            "bleiben sie erhalten.");
        // Replaced are Gamma's memo and both Łukasz and Plzeň in the added record: 3 values in 2
        // records.
        QTest::newRow("windows-1252 replaced")
            << false << QStringList{"Name", "Ort", "Notiz"} << true << ";"
            << QByteArray("Alpha;Nord;;\r\nBeta;S\xFC"
                          "d;zwei\r\nZeilen;\r\nGamma;Nord;\x80 ??;\r\n?ukasz;Plze?;;\r\n")
            << two;
        // Among ID and Name only Łukasz is replaced, which gives the singular note.
        QTest::newRow("windows-1252 one value")
            << false << QStringList{"ID", "Name"} << true << ";"
            << QByteArray("1;Alpha;\r\n2;Beta;\r\n3;Gamma;\r\n4;?ukasz;\r\n")
            << QStringLiteral("Hinweis: 1 Wert in 1 Datensatz enthält Zeichen, die "
                              "Windows-1252 nicht kennt; sie wurden in der Datei als „?“ "
                              "geschrieben. Mit der Kodierung UTF-8 bleiben sie erhalten.");
        QTest::newRow("windows-1252 nothing replaced")
            << false << QStringList{"Selected", "Betrag"} << true << ";"
            << QByteArray("Wahr;12,50;\r\nFalsch;;\r\nWahr;;\r\nFalsch;;\r\n") << QString();
        // Nothing is replaced, so replacementNote gives an empty string.
        QTest::newRow("utf-8 whole")
            << true << QStringList{"Name", "Ort", "Notiz"} << true << ";"
            << QStringLiteral("Alpha;Nord;;\r\nBeta;Süd;zwei\r\nZeilen;\r\nGamma;Nord;€ ☺😀;"
                              "\r\nŁukasz;Plzeň;;\r\n")
                   .toUtf8()
            << QString();
        // Plzeň gets 25 blanks to reach 30, and '€ ☺😀' counts as 4 and gets 6; the delimiter '→'
        // takes several bytes but no width.
        QTest::newRow("utf-8 padded by characters")
            << true << QStringList{"Ort", "Notiz"} << false << "→"
            << (QStringLiteral("Nord") + QString(26, u' ') + "→" + QString(10, u' ') + "→\r\nSüd" +
                QString(27, u' ') + "→zwei\r\nZeilen→\r\nNord" + QString(26, u' ') + "→€ ☺😀" +
                QString(6, u' ') + "→\r\nPlzeň" + QString(25, u' ') + "→" + QString(10, u' ') +
                "→\r\n")
                   .toUtf8()
            << QString();
    }
    void encodings() {
        QFETCH(bool, utf8);
        QFETCH(QStringList, fields);
        QFETCH(bool, trim);
        QFETCH(QString, delimiter);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, note);
        Fixture f;
        // The fourth record holds characters Windows-1252 lacks, and result.records counts all
        // four records.
        f.add({"Falsch", "Łukasz", "Plzeň", "", "", ""});
        Options o = options(fields, false, trim, delimiter);
        if (utf8)
            o.encoding = TextExport::Encoding::Utf8;
        const QString out = f.path(QStringLiteral("out.csv"));
        const TextExport::Result result = TextExport::ExportText(f.table, o, [&] { return out; });
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(result.records, 4);
        QCOMPARE(TextExport::replacementNote(result), note);
    }

    // Only-marked exports the marked records of the whole table, not of the preset filter,
    // and switches filtering off; the table stands on its record again.
    void onlyMarkedWithPresetFilter() {
        Fixture f;
        // The preset filter selects only Gamma, so the table stands on Gamma.
        f.table.setFilter(QStringLiteral("Name='Gamma'"));
        f.table.setFiltered(true);
        Options o = options({"Name"}, false, true);
        o.onlyMarked = true;
        // Alpha and Gamma are the marked records; Alpha is exported although the preset filter hid
        // it.
        QCOMPARE(f.exported(o), QByteArray("Alpha;\r\nGamma;\r\n"));
        QVERIFY(!f.table.filtered());
        QCOMPARE(f.table.text(QStringLiteral("Name")), QStringLiteral("Gamma"));

        // Without the option the filter in force chooses, in the current order.
        f.table.setFilter(QStringLiteral("Ort='Nord'"));
        f.table.setFiltered(true);
        // In the Ort index Nord comes before Süd, and last() puts the table on Gamma, where it
        // must stand again after the export.
        f.table.setIndexName(QStringLiteral("Ort"));
        f.table.last();
        QCOMPARE(f.exported(options({"Name"}, false, true)), QByteArray("Alpha;\r\nGamma;\r\n"));
        QVERIFY(!f.table.filtered());
        QCOMPARE(f.table.text(QStringLiteral("Name")), QStringLiteral("Gamma"));
        f.table.setFiltered(false);
        // Unfiltered and in Ort order, Beta from Süd comes last.
        QCOMPARE(f.exported(options({"Name"}, false, true)),
                 QByteArray("Alpha;\r\nGamma;\r\nBeta;\r\n"));
    }

    void cancelWritesNothingButSwitchesFilterOff() {
        Fixture f;
        f.table.setFilter(QStringLiteral("Ort='Nord'"));
        f.table.setFiltered(true);
        // An empty path from the callback cancels: result.path is empty and no .csv file exists,
        // yet filtering is off and the filter text is kept.
        const auto result = TextExport::ExportText(f.table, options({"Name"}, true, false),
                                                   [] { return QString(); });
        QVERIFY(result.path.isEmpty());
        QVERIFY(!f.table.filtered());
        QCOMPARE(f.table.filter(), QStringLiteral("Ort='Nord'"));
        QCOMPARE(QDir(f.dir.path()).entryList({"*.csv"}), QStringList{});

        // With only the marked records asked for, their filter text stays set instead.
        f.table.setFiltered(true);
        Options marked = options({"Name"}, true, false);
        marked.onlyMarked = true;
        TextExport::ExportText(f.table, marked, [] { return QString(); });
        QVERIFY(!f.table.filtered());
        // The filter text for marked records replaces the earlier one and remains even after a
        // cancel.
        QCOMPARE(f.table.filter(), QStringLiteral("Selected='True'"));
    }

    // Errors leave the existing file as it was and write nothing.
    void failuresWriteNothing_data() {
        QTest::addColumn<QString>("nameSize");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("inMessage");
        // A size that is not a number fails before the path is asked for; the other rows fail on
        // the folder, which the message names.
        QTest::newRow("size not a number") << "dreißig"
                                           << "out.csv"
                                           << "„dreißig“";
        QTest::newRow("folder that is a file") << "30"
                                               << "kunden.pro/out.csv"
                                               << "kunden.pro";
        QTest::newRow("missing folder") << "30"
                                        << "fehlt/out.csv"
                                        << "fehlt";
    }
    void failuresWriteNothing() {
        QFETCH(QString, nameSize);
        QFETCH(QString, target);
        QFETCH(QString, inMessage);
        Fixture f(nameSize);
        // writeLines ends the line with CRLF, which is why the old file reads back as 'alt\r\n'.
        TextFile::writeLines(f.path("out.csv"), {"alt"});
        bool asked = false;
        try {
            TextExport::ExportText(f.table, options({"Name"}, true, false), [&] {
                asked = true;
                return f.path(target);
            });
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(inMessage), qPrintable(error.message()));
        }
        // asked is true only for rows whose size parses, which shows the profile is checked before
        // the callback runs.
        QCOMPARE(asked, nameSize == u"30");
        QFile old(f.path("out.csv"));
        old.open(QIODevice::ReadOnly);
        QCOMPARE(old.readAll(), QByteArray("alt\r\n"));
        // '*.csv*' also matches a left-over file with a longer suffix beside out.csv; only out.csv
        // may remain.
        QCOMPARE(QDir(f.dir.path()).entryList({"*.csv*"}), QStringList{"out.csv"});
    }

    // A write that fails midway (full disk, file-size limit) names the system's reason and
    // leaves the file there before as it was.
    void writeFailureNamesTheReason_data() {
        QTest::addColumn<DiskFault::Means>("means");
        // room is the space allowed before the fault strikes: 0 fails at the first write, while
        // 40000 lets part of the file through.
        QTest::addColumn<qint64>("room");
        QTest::newRow("full file system") << DiskFault::Means::Mount << qint64(0);
        QTest::newRow("file size limit") << DiskFault::Means::Inject << qint64(0);
        QTest::newRow("file system full midway") << DiskFault::Means::Mount << qint64(40000);
        QTest::newRow("file size limit midway") << DiskFault::Means::Inject << qint64(40000);
    }
    void writeFailureNamesTheReason() {
        QFETCH(DiskFault::Means, means);
        QFETCH(qint64, room);
        Fixture f;
        // More than the room: part of the file fits, the rest does not.
        f.add({"Falsch", "Lang", "Ost", "", "", QString(60000, u'n')});
        // The fault is set on a folder of its own, apart from the fixture's table and profile.
        const QString folder = f.path(QStringLiteral("ausgabe"));
        QVERIFY(QDir().mkpath(folder));
        const QString out = folder + QStringLiteral("/out.csv");
        TextFile::writeLines(out, {"alt"});
        DiskFault full(folder, DiskFault::Kind::Full, means, room);
        // holds() confirms the fault is in place before the export runs.
        QVERIFY(full.holds());
        QString message;
        try {
            TextExport::ExportText(f.table, options({"Name", "Ort", "Notiz"}, true, false),
                                   [&] { return out; });
        } catch (const QuillonError& error) {
            message = error.message();
        }
        // The message names the target path and the reason DiskFault gives; if nothing is thrown,
        // message stays empty and the comparison fails.
        QCOMPARE(message, QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2.")
                              .arg(out, full.reason()));
        QCOMPARE(TextFile::readLines(out), QStringList{"alt"});
        // Hidden files are listed too, so no hidden partial file may be left in the folder.
        QCOMPARE(QDir(folder).entryList({"*.csv*"}, QDir::Files | QDir::Hidden),
                 QStringList{"out.csv"});
    }
};

QTEST_GUILESS_MAIN(TestTextExport)
#include "TestTextExport.moc"
