#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/import/ImportPreview.h"
#include "core/import/TextImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TextImport::MappingEntry;
using TextImport::ReadOptions;
using TextImport::Rules;

namespace {

QString write(const QTemporaryDir& dir, const QByteArray& bytes) {
    QFile file(dir.path() + QStringLiteral("/in.csv"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

ReadOptions csv(const QString& delimiters, bool header = false) {
    ReadOptions options;
    options.delimiters = delimiters;
    options.rules = Rules::Csv;
    options.header = header;
    return options;
}

// Every record of the file as the rules split it, each with the line it began on.
QList<QStringList> recordsOf(const QByteArray& bytes, const ReadOptions& options) {
    QTemporaryDir dir;
    TextImport::DelimitedRows rows(write(dir, bytes), options);
    QList<QStringList> records;
    while (rows.next()) {
        QStringList values{QString::number(rows.lineIndex() + 1)};
        for (qint64 n = 1; n <= rows.valueCount(); ++n)
            values.append(rows.value(n).toString());
        records.append(values);
    }
    return records;
}

// An address table with the standard fields and a few to map.
struct Fixture {
    QTemporaryDir dir;
    Table table;
    Fixture() {
        TableDefinition definition;
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("Invalid"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("LetztesMail"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 40, false);
        definition.addField(QStringLiteral("Mail"), FieldKind::Text, 40, false);
        definition.addField(QStringLiteral("Notiz"), FieldKind::Memo, 0, false);
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        Table::create(dir.path() + QStringLiteral("/a.DB"), definition);
        table.setTableName(dir.path() + QStringLiteral("/a.DB"));
        table.open();
    }
    QStringList column(const QString& field) {
        QStringList values;
        for (int row = 0; row < table.recordCount(); ++row) {
            table.moveTo(row);
            values.append(table.text(field));
        }
        return values;
    }
};

QList<MappingEntry> map(const QList<QPair<QString, QString>>& columns) {
    QList<MappingEntry> mapping;
    for (const auto& [field, column] : columns)
        mapping.append({field, column, field});
    return mapping;
}

} // namespace

class TestCsvImport : public QObject {
    Q_OBJECT
private slots:
    // Every delimiter separates; quotes protect delimiters, quotes and line breaks and keep
    // their value exactly; unquoted values are trimmed; blank lines are no records. Each
    // record starts with the line it began on.
    void records_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<QList<QStringList>>("records");
        using R = QList<QStringList>;
        QTest::newRow("empty columns keep their place")
            << QByteArray("a,,c,\r\n,b") << "," << R{{"1", "a", "", "c", ""}, {"2", "", "b"}};
        QTest::newRow("quoted delimiter and doubled quotes")
            << QByteArray("\"Müller; Meier & Co. KG\";\"say \"\"hi\"\"\";\"\"") << ";"
            << R{{"1", "Müller; Meier & Co. KG", "say \"hi\"", ""}};
        QTest::newRow("line breaks inside quotes stay as written")
            << QByteArray("\"a\r\nb\";x\r\n\"c\nd\re\";y\r\nz") << ";"
            << R{{"1", "a\r\nb", "x"}, {"3", "c\nd\re", "y"}, {"6", "z"}};
        QTest::newRow("quoted blanks stay, unquoted are trimmed")
            << QByteArray("  a  ;\"  b \";  \"c\"  ;\t\"\" ") << ";"
            << R{{"1", "a", "  b ", "c", ""}};
        QTest::newRow("blank lines are no records")
            << QByteArray("a\n\n \t\r\nb\n") << ";" << R{{"1", "a"}, {"4", "b"}};
        QTest::newRow("quotes inside an unquoted value stay")
            << QByteArray("ab\"c;\"d\"e") << ";" << R{{"1", "ab\"c", "de"}};
        QTest::newRow("tab delimiter")
            << QByteArray("a\t\tb\t\" c\t\"") << "\t" << R{{"1", "a", "", "b", " c\t"}};
        QTest::newRow("a set of delimiters")
            << QByteArray("a;b,\"c;d\"") << ";," << R{{"1", "a", "b", "c;d"}};
        // Lines longer than the splitter's blocks of eight characters: delimiters, blanks and
        // a quote in every position of a block, and blank lines of any length.
        QTest::newRow("long lines")
            << QByteArray("  Anja ,, Bauer,Schulstraße 148 ,90475,Nürnberg,,x\n"
                          "Tobias Braun, Lindenstr. 9,\"a,b\" ,z\r\n"
                          "                    \t\t\t\n"
                          ",,,,,,,,,,,,,,,,,\r"
                          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")
            << ","
            << R{{"1", "Anja", "", "Bauer", "Schulstraße 148", "90475", "Nürnberg", "", "x"},
                 {"2", "Tobias Braun", "Lindenstr. 9", "a,b", "z"},
                 {"4", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
                 {"5", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}};
        QTest::newRow("long lines with a tab delimiter")
            << QByteArray("\t\t\t\t\t\t\t\t\t\t\t\t\n"
                          "Bauer\t\t\tAnja\t\tSchulstraße 148\t\"\t\"")
            << "\t" << R{{"2", "Bauer", "", "", "Anja", "", "Schulstraße 148", "\t"}};
        QTest::newRow("UTF-16 with byte-order mark")
            << QByteArray("\xFF\xFE\"\0a\0;\0\"\0;\0\xF6\0\n\0", 16) << ";" << R{{"1", "a;", "ö"}};
    }
    void records() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiters);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(recordsOf(bytes, csv(delimiters)), records);
    }

    // A quote never closed stops the import naming the line where it opened (the records
    // before stay); a NUL anywhere means the file is not text and nothing is imported.
    void filesRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("inMessage");
        QTest::addColumn<int>("kept");
        QTest::newRow("quote never closed")
            << QByteArray("a;b\nc;\"d\ne\nf") << "Anführungszeichen in Zeile 2" << 1;
        QTest::newRow("NUL late in the file")
            << QByteArray("a;b\n").repeated(2000) + QByteArray("c\0d", 3) << "NUL-Bytes" << 0;
    }
    void filesRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, inMessage);
        QFETCH(int, kept);
        Fixture f;
        try {
            TextImport::ImportCVS(f.table, write(f.dir, bytes), map({{"Name", "1"}}), csv(";"));
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(inMessage), qPrintable(error.message()));
        }
        QCOMPARE(f.table.recordCount(), kept);
    }

    // The header record is not imported; its names stand for column numbers (any case), and
    // a name it lacks stops the import naming the field. Line breaks of quoted values reach
    // the table.
    void headerNamesMapColumns() {
        Fixture f;
        const QString file = write(f.dir, "Name,E-mail Address,Notes\r\n"
                                          "Meier,m@x.de,\"zwei\r\nZeilen\"\r\n"
                                          "Adler,,\r\n");
        const auto result = TextImport::ImportCVS(
            f.table, file, map({{"Name", "1"}, {"Mail", "e-mail address"}, {"Notiz", "Notes"}}),
            csv(",", true));
        QCOMPARE(result.added, 2);
        QCOMPARE(f.column("Name"), (QStringList{"Meier", "Adler"}));
        QCOMPARE(f.column("Mail"), (QStringList{"m@x.de", ""}));
        QCOMPARE(f.column("Notiz"), (QStringList{"zwei\r\nZeilen", ""}));
        QCOMPARE(f.column("Selected"), (QStringList{"Wahr", "Wahr"}));

        try {
            TextImport::ImportCVS(f.table, file, map({{"Mail", "Mail"}}), csv(",", true));
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("„Mail“")) &&
                         error.message().contains(QStringLiteral("Kopfzeile")),
                     qPrintable(error.message()));
        }
        QCOMPARE(f.table.recordCount(), 2);
    }

    // The preview shows the mapped fields of the first records, taken as the import takes
    // them; entries at 0 that the header names are mapped by it.
    void previewAndMappingByHeader() {
        QTemporaryDir dir;
        QByteArray bytes("Vorname;Name;E-Mail\n");
        for (int i = 1; i <= 7; ++i)
            bytes += QStringLiteral("V%1;\"N;%1\";\n").arg(i).toUtf8();
        const TextImport::Sample sample =
            TextImport::readSample(write(dir, bytes), csv(";", true), 5);
        QCOMPARE(sample.lines, 8);
        QCOMPARE(sample.header, (QStringList{"Vorname", "Name", "E-Mail"}));
        QList<MappingEntry> mapping = {{"Mail", "0", "E-Mail"},
                                       {"Name", "0", "Name"},
                                       {"Ort", "0", "Ort"},
                                       {"Vorname", "7", "Vorname"}};
        QCOMPARE(TextImport::mapByHeader(mapping, sample.header), 2);
        const TextImport::Preview preview = TextImport::preview(sample, mapping);
        QCOMPARE(preview.fields, (QStringList{"Mail", "Name", "Vorname"}));
        QCOMPARE(preview.rows.size(), 5);
        QCOMPARE(preview.rows[4], (QStringList{"", "N;5", ""}));
        mapping[2].column = QStringLiteral("Stadt");
        QVERIFY_THROWS_EXCEPTION(QuillonError, TextImport::preview(sample, mapping));
    }
};

QTEST_MAIN(TestCsvImport)
#include "TestCsvImport.moc"
