/*
 * Tests the text import from three sides. Field splitting goes through prepareLine, splitWords and
 * fieldValue. Line reading, line ends and encoding detection go through TextLineReader. Whole
 * imports go through ImportCVS into a newly created table, and the tests check records, progress
 * texts, error messages and whether a transaction is left open. Fixture creates a table file in a
 * temporary folder and opens it, so every test that builds one starts from an empty table; map,
 * fields and linesOf wrap the mapping entries, the splitter and the reader. Each _data slot feeds
 * the slot of the same name, which fetches its columns with QFETCH.
 */
#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"
#include "core/import/TextImport.h"
#include "core/import/TextLineReader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

using TextImport::MappingEntry;

namespace {

// A small address table: the four standard fields the import sets, then fields of every
// kind a mapping may fill.
struct Fixture {
    // Declared before table, so members are destroyed in reverse order and the table goes before
    // the folder that holds its file.
    QTemporaryDir dir;
    Table table;

    // The table file is created before it is opened. Name allows 10 characters, which the
    // over-long names in the error cases exceed. Only the ID index is unique; the Name index
    // covers Name and Ort.
    Fixture() {
        TableDefinition definition;
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("Invalid"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("LetztesMail"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 10, false);
        definition.addField(QStringLiteral("Ort"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Anzahl"), FieldKind::Integer, 0, false);
        definition.addField(QStringLiteral("Geburtstag"), FieldKind::Date, 0, false);
        definition.addField(QStringLiteral("Notiz"), FieldKind::Memo, 0, false);
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        definition.addIndex(QStringLiteral("Name"), QStringLiteral("Name;Ort"), false);
        Table::create(path(QStringLiteral("adressen.DB")), definition);
        table.setTableName(path(QStringLiteral("adressen.DB")));
        table.open();
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    // Opening WriteOnly truncates, so each call with the default name replaces in.csv. The QFile
    // closes when it leaves scope, so the bytes are on disk before the import reads the returned
    // path.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv")) {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    // Every record in key order as "field=text" for the fields asked, joined by "|".
    QStringList rows(const QStringList& fields) {
        QStringList result;
        // Moves by position, so rows come in the table's current order; on a non-empty table the
        // cursor ends on the last row.
        for (int row = 0; row < table.recordCount(); ++row) {
            table.moveTo(row);
            QStringList texts;
            for (const QString& field : fields)
                texts.append(table.text(field));
            result.append(texts.join(u'|'));
        }
        return result;
    }
};

// Each pair is field then column, and the field name is passed again as the entry's third member.
QList<MappingEntry> map(const QList<QPair<QString, QString>>& columns) {
    QList<MappingEntry> mapping;
    for (const auto& [field, column] : columns)
        mapping.append({field, column, field});
    return mapping;
}

// Returns fieldValue for indexes 0 through count inclusive, so count 3 yields four strings with
// field 0 first. prepared is a named local because the QStringView words point into it and must
// not outlive it.
QStringList fields(const QString& line, const QString& delimiters, int count) {
    std::vector<QStringView> words;
    const QString prepared = TextImport::prepareLine(line);
    TextImport::splitWords(prepared, delimiters, words);
    QStringList result;
    for (int n = 0; n <= count; ++n)
        result.append(TextImport::fieldValue(words, n).toString());
    return result;
}

// If the reader's lineCount disagrees with the lines it delivered, a single marker string replaces
// the list, so the failing comparison shows the counted number.
QStringList linesOf(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/lines.txt"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Closing flushes the bytes before the reader opens the same path.
    file.close();
    TextLineReader reader(file.fileName());
    QStringList lines;
    QString line;
    while (reader.next(&line))
        lines.append(line);
    if (reader.lineCount() != lines.size())
        return {QStringLiteral("counted %1 lines").arg(reader.lineCount())};
    return lines;
}

} // namespace

// Each slot builds its own Fixture or table, so no records carry over from one test to the next.
class TestTextImport : public QObject {
    Q_OBJECT
private slots:
    // Quotes come off a value's ends but protect nothing; ";;" gets a blank whatever the
    // delimiters are. Field 0 is always empty.
    void fieldExtraction_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<QStringList>("expected"); // fields 0 to 3
        // The empty string for field 0 is prepended here, so each literal list names only fields 1
        // to 3.
        const auto row = [](const char* name, const char* line, const char* delimiters,
                            QStringList expected) {
            QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(delimiters)
                                << (QStringList{QString()} + expected);
        };
        row("plain", "x;y;z", ";", {"x", "y", "z"});
        row("empty middle", "x;;z", ";", {"x", "", "z"});
        row("quoted", "\"x\";\"y\";\"z\"", ";", {"x", "y", "z"});
        row("leading delimiter", ";y;z", ";", {"y", "z", ""});
        row("trailing delimiter", "x;y;", ";", {"x", "y", ""});
        row("quote does not protect", "\"x; y\";z", ";", {"x", "y", "z"});
        row("inner quotes stay", "x; \"y\" ;z", ";", {"x", "\"y\"", "z"});
        // A run of the chosen delimiter acts as one separator, so the third field is empty rather
        // than z.
        row("comma run separates like one", "x,,z", ",", {"x", "z", ""});
        // The ";;" first becomes "; ;", and the result is then split on ',' only, so "b; ;c" stays
        // one word.
        row("semicolons get a blank under another delimiter", "a,b;;c", ",", {"a", "b; ;c", ""});
        row("three semicolons", "a;;;b", ";", {"a", "", ""});
        row("several delimiters", "a;b,c\td", ";,", {"a", "b", "c\td"});
        // With no delimiters the prepared line is field 1 as a whole and later fields are empty.
        row("no delimiters: the whole line", "a;b", "", {"a;b", "", ""});
        // Control characters at both ends of the line go before splitting, and the space before
        // \x02 is trimmed from y as well.
        row("line trimmed of control characters", "\t\x01 x;y \x02", ";", {"x", "y", ""});
        row("doubled quotes lose one each end", "\"\"x\"\";y", ";", {"\"x\"", "y", ""});
        row("lone quote", "\";x", ";", {"", "x", ""});
        row("blank word", "x; ;z", ";", {"x", "", "z"});
        // As with ',', the leading '§' is skipped and "§§" counts as one separator, giving x, y
        // and z.
        row("one delimiter beyond ASCII", "§x§§y§z§", "§", {"x", "y", "z"});
    }
    void fieldExtraction() {
        QFETCH(QString, line);
        QFETCH(QString, delimiters);
        QFETCH(QStringList, expected);
        QCOMPARE(fields(line, delimiters, 3), expected);
    }

    void lineEndsAndEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF, no final line end") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        // The first CR ends "a" and the CR LF pair then ends an empty line.
        QTest::newRow("CR CR LF is one empty line")
            << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("empty lines count") << QByteArray("\n\na\n") << QStringList{"", "", "a"};
        // The explicit length keeps the NUL inside the array; everything from it on is dropped,
        // including the later line end and "d".
        QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\nd", 7) << QStringList{"a", "b"};
        QTest::newRow("NUL after a line end") << QByteArray("a\n\0b", 4) << QStringList{"a"};
        QTest::newRow("UTF-8") << QByteArray("Köln\r\nMüller") << QStringList{"Köln", "Müller"};
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBFK\xC3\xB6ln") << QStringList{"Köln"};
        // A byte-order mark alone does not decide: when the following bytes are not valid UTF-8,
        // the file is read as Windows-1252 and the mark does not appear in the first line.
        QTest::newRow("BOM before bytes that are not UTF-8 is Windows-1252")
            << QByteArray("\xEF\xBB\xBFK\xF6ln") << QStringList{"Köln"};
        QTest::newRow("Windows-1252")
            << QByteArray("K\xF6ln\n\x80 5") << QStringList{"Köln", "€ 5"};
        QTest::newRow("invalid UTF-8 late in the file is Windows-1252")
            << QByteArray("Köln\nM\xFCller") << QStringList{"KÃ¶ln", "Müller"};
        QTest::newRow("overlong UTF-8 form is Windows-1252")
            << QByteArray("\xC0\xAF") << QStringList{"À¯"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // A CR LF whose two bytes fall into different read chunks is still one line end.
        QByteArray split(1024 * 1024 - 1, 'x');
        split += "\r\ny";
        QTest::newRow("CR LF across chunks")
            << split << QStringList{QString(1024 * 1024 - 1, u'x'), "y"};
        // So is a character whose UTF-8 bytes are split by the chunk's end, and a text
        // that ends in the middle of one is not UTF-8.
        QByteArray umlaut(1024 * 1024 - 1, 'x');
        // The two-byte ü starts at offset 1048575, so its second byte lies past the first MiB.
        umlaut += "\xC3\xBC\n\xE2\x82\xAC";
        QTest::newRow("UTF-8 across chunks")
            << umlaut << QStringList{QString(1024 * 1024 - 1, u'x') + u'ü', "€"};
        // Lines of every length up to beyond two of the reader's 16-byte blocks, with each
        // kind of line end.
        QByteArray lengths;
        QStringList lengthLines;
        const char* ends[] = {"\n", "\r\n", "\r"};
        // Line n has n characters and ends with ends[n % 3]. Lengths 1 to 40 move the line ends
        // across every offset of the 16-byte blocks, with all three kinds of end.
        for (int n = 1; n <= 40; ++n) {
            lengths += QByteArray(n, 'a' + n % 26) + ends[n % 3];
            lengthLines.append(QString(n, QChar(u'a' + n % 26)));
        }
        QTest::newRow("line ends in every place") << lengths << lengthLines;
        // Files with LF alone are counted sixteen bytes at a time.
        QByteArray lfOnly;
        // The same lines with LF only, plus a last line that has no line end.
        for (const QString& line : lengthLines)
            lfOnly += line.toLatin1() + '\n';
        lfOnly += "last";
        QTest::newRow("LF alone in every place") << lfOnly << lengthLines + QStringList{"last"};
        // "x\n" and 27 characters put the NUL at offset 29, past the first 16-byte block; "rest"
        // and its line end are dropped.
        QTest::newRow("NUL late in a long line")
            << QByteArray("x\n0123456789abcdefghijklmnopq\0rest\n", 35)
            << QStringList{"x", "0123456789abcdefghijklmnopq"};
        // Sixteen bytes: the mark, four characters, CR LF and one more unit, each two bytes
        // little-endian; the last line has no line end.
        QTest::newRow("UTF-16 LE with byte-order mark")
            << QByteArray("\xFF\xFEK\0\xF6\0l\0n\0\r\0\n\0A\x01", 16) << QStringList{"Köln", "Ł"};
        // Sixteen bytes in big-endian order: the mark, four characters, LF and a surrogate pair
        // that forms one character.
        QTest::newRow("UTF-16 BE with byte-order mark")
            << QByteArray("\xFE\xFF\0K\0\xF6\0l\0n\0\n\xD8\x3D\xDE\x00", 16)
            << QStringList{"Köln", "😀"};
        // A character beyond the first plane whose two halves fall into different chunks.
        QByteArray wide("\xFF\xFE");
        // With the two mark bytes, the x units fill exactly 1048576 bytes, so the surrogate pair
        // starts at offset 1048576.
        wide += QByteArray("x\0", 2).repeated(512 * 1024 - 1) +
                QByteArray("\x3D\xD8\x00\xDE\n\0y\0", 8);
        QTest::newRow("UTF-16 across chunks")
            << wide << QStringList{QString(512 * 1024 - 1, u'x') + QStringLiteral("😀"), "y"};
        // The last line starts a three-byte character and stops after two bytes, which rules out
        // UTF-8 for the whole file.
        QTest::newRow("cut UTF-8 at the end is Windows-1252")
            << QByteArray("K\xC3\xB6ln\n\xE2\x82") << QStringList{"KÃ¶ln", "â‚"};
    }
    void lineEndsAndEncodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(linesOf(bytes), lines);
    }

    // Both a missing file and a folder path throw, and neither adds a record.
    void unreadableFileAddsNothing() {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(QuillonError,
                                 TextImport::ImportCVS(f.table, f.path("fehlt.csv"), {}, ";"));
        QVERIFY_THROWS_EXCEPTION(QuillonError,
                                 TextImport::ImportCVS(f.table, f.dir.path(), {}, ";"));
        QCOMPARE(f.table.recordCount(), 0);
    }

    // Empty lines add nothing and show no progress; every record is marked, LetztesMail is
    // empty, unmapped fields stay empty, a column past the line's end gives an empty value.
    void importMapsMarksAndReports() {
        Fixture f;
        // A record posted before the import shows that existing records are left unmarked and
        // unchanged.
        f.table.append();
        f.table.setText(QStringLiteral("Name"), QStringLiteral("Alt"));
        f.table.post();
        const QString file =
            f.write("Name;Ort;Anzahl;Geburtstag\r\n   \r\n\"Meier\";Köln;7;1.2.1970;übrig\r\n");
        QStringList progress;
        const auto result = TextImport::ImportCVS(
            f.table, file,
            map({{"Name", "1"}, {"Ort", " 2 "}, {"Notiz", "5"}, {"LetztesMail", "0"}}), ";",
            [&](const QString& text) { progress.append(text); });
        // Three lines are counted but only two are added, because the blank line is skipped.
        QCOMPARE(result.added, 2);
        QCOMPARE(result.lines, 3);
        // Three lines yield only two progress texts, and the last one carries 2, the number added.
        QCOMPARE(progress, (QStringList{"Import: 0 von 3", "Import: 2 von 3"}));
        // Only imported rows show Selected as "Wahr". LetztesMail stays empty although it is
        // mapped to column 0, since field 0 is always empty. Ort is found although its column is
        // written " 2 ".
        QCOMPARE(f.rows({"ID", "Selected", "Invalid", "LetztesMail", "Name", "Ort", "Notiz"}),
                 (QStringList{"1||||Alt||", "2|Wahr|||Name|Ort|", "3|Wahr|||Meier|Köln|übrig"}));
        // The cursor stands on the last record added, as after posting it.
        QCOMPARE(f.table.text(QStringLiteral("ID")), QStringLiteral("3"));

        progress.clear();
        // A file of blank lines only adds nothing and reports no progress, not even the starting
        // text.
        QCOMPARE(TextImport::ImportCVS(f.table, f.write("\n \t\n"), map({{"Name", "x"}}), ";",
                                       [&](const QString& text) { progress.append(text); })
                     .added,
                 0);
        QVERIFY(progress.isEmpty());
    }

    // The import stops at the failing line and names it and the field; what came before stays.
    void errorStopsAtTheLine_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("inMessage");
        QTest::newRow("column not a number")
            << QByteArray("\n\na;b") << "Name"
            << "zwei" << 0 << QStringList{"Zeile 3", "„Name“", "„zwei“"};
        QTest::newRow("field the table lacks") << QByteArray("a;b") << "Telefon"
                                               << "1" << 0 << QStringList{"Zeile 1", "„Telefon“"};
        // "viel zu lang" has 12 characters, more than Name's 10; the two lines before it stay, and
        // the message gives that count.
        QTest::newRow("text too long")
            << QByteArray("kurz\nauch kurz\nviel zu lang\nx") << "Name"
            << "1" << 2 << QStringList{"Zeile 3", "„Name“", "2 Datensätze"};
        // "1" fits Anzahl but "zwei" does not, so one record stays.
        QTest::newRow("text in a number field") << QByteArray("1\nzwei") << "Anzahl"
                                                << "1" << 1 << QStringList{"Zeile 2", "„Anzahl“"};
        // Past the start the reader looks at, control characters stop the import at their line.
        QTest::newRow("control characters after a text start")
            << QByteArray("ok\n").repeated(1400) + QByteArray("ELF\x02\x01x\0\0\x03", 9) << "Notiz"
            << "1" << 1400 << QStringList{"Zeile 1401", "„Notiz“", "Steuerzeichen 02"};
        // 31 February is not a date, so the first line already fails.
        QTest::newRow("no such date") << QByteArray("31.2.2000") << "Geburtstag"
                                      << "1" << 0 << QStringList{"Zeile 1", "„Geburtstag“"};
    }
    // A file that does not start as text is refused before anything is written, naming the
    // file; a NUL after the first line end still just ends the text.
    void filesNotTextAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("inMessage");
        // The message counts bytes from 1: byte 5, value 02, is the one it reports.
        QTest::newRow("program") << QByteArray("\x7F"
                                               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                               20)
                                 << "Byte 5 ist das Steuerzeichen 02";
        QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0", 20)
                                 << "Steuerzeichen 01";
        // "Name;Ort" is 8 bytes, so the NUL at byte 9 comes before the first line end and is
        // refused rather than ending the text.
        QTest::newRow("NUL in the first line")
            << QByteArray("Name;Ort\0\0\0\0\n", 13) << "Byte 9 ist das Steuerzeichen 00";
        // 2000 lines of "a\n" take 4000 bytes, so the escape is byte 4001 and still falls within
        // the start that is checked.
        QTest::newRow("escape late in the start") << QByteArray("a\n").repeated(2000) + "\x1B"
                                                  << "Byte 4001";
        // Without a mark, UTF-16 text has a NUL as its second byte.
        QTest::newRow("UTF-16 without byte-order mark")
            << QByteArray("N\0a\0m\0e\0\n\0", 10) << "Byte 2 ist das Steuerzeichen 00";
    }
    void filesNotTextAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, inMessage);
        Fixture f;
        const QString file = f.write(bytes);
        try {
            TextImport::ImportCVS(f.table, file, map({{"Name", "1"}}), ";");
            QFAIL("no error");
        } catch (const QuillonError& error) {
            // The message quotes the full path in „ and “ as well as naming the byte.
            QVERIFY2(error.message().contains(u'„' + file + u'“') &&
                         error.message().contains(inMessage),
                     qPrintable(error.message()));
        }
        QCOMPARE(f.table.recordCount(), 0);
        // sqlite3_get_autocommit returns nonzero only when no transaction is open on the
        // connection.
        QVERIFY(sqlite3_get_autocommit(StoreAccess::connection(f.table)));
    }

    // The old end-of-file mark and a NUL after the first line end are text.
    void textStartsAreTaken() {
        Fixture f;
        // The explicit length of 23 also takes the literal's terminating NUL. \xF6 is Windows-1252
        // and reads as ö.
        const auto result = TextImport::ImportCVS(
            f.table, f.write(QByteArray("Meier;K\xF6ln\r\nAdler\r\n\x1A\0\0", 23)),
            map({{"Name", "1"}, {"Ort", "2"}}), ";");
        // Only Meier and Adler become records; the line that starts with byte 1A adds none.
        QCOMPARE(result.added, 2);
        QCOMPARE(f.rows({"Name", "Ort"}), (QStringList{"Meier|Köln", "Adler|"}));
    }

    // Vertical tabs (line breaks inside a field for some programs), form feeds and bytes
    // Windows-1252 leaves undefined are text; only other control characters mean a
    // file that is not text.
    void textControlsAreTaken() {
        Fixture f;
        // \x81 is not valid UTF-8, so the file is read as Windows-1252. 0B and 0C stay as they
        // are, 81 becomes U+0081, and the word ends at ';'.
        TextImport::ImportCVS(f.table,
                              f.write("a\x0B"
                                      "b\x0C\x81;x\n"),
                              map({{"Notiz", "1"}}), ";");
        QCOMPARE(f.rows({"Notiz"}), QStringList{QString::fromUtf8("a\vb\f\u0081")});
    }

    void errorStopsAtTheLine() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(int, kept);
        QFETCH(QStringList, inMessage);
        Fixture f;
        QString message;
        // If no error is thrown, message stays empty and the contains checks below print it blank.
        try {
            TextImport::ImportCVS(f.table, f.write(bytes), map({{field, column}}), ";");
        } catch (const QuillonError& error) {
            message = error.message();
        }
        for (const QString& part : inMessage)
            QVERIFY2(message.contains(part), qPrintable(message));
        // Records from the lines before the failing one stay in the table.
        QCOMPARE(f.table.recordCount(), kept);
        // The store is usable and out of the import's transaction.
        QVERIFY(sqlite3_get_autocommit(StoreAccess::connection(f.table)));
    }

    // Large imports write many records per statement; a record the store refuses midway (a
    // duplicate key) stops the import at its own line, and every line before it stays.
    void refusedRecordInLargeImport() {
        QTemporaryDir dir;
        TableDefinition definition;
        definition.addField(QStringLiteral("Kennung"), FieldKind::Text, 10, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("LetztesMail"), FieldKind::Text, 20, false);
        definition.addIndex(QStringLiteral("Kennung"), QStringLiteral("Kennung"), true);
        const QString tablePath = dir.path() + QStringLiteral("/kennungen.DB");
        Table::create(tablePath, definition);
        Table table;
        table.setTableName(tablePath);
        table.open();
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes += "K" + QByteArray::number(i == 1500 ? 10 : i) + "\n";
        QFile file(dir.path() + QStringLiteral("/in.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QString message;
        try {
            TextImport::ImportCVS(table, file.fileName(), map({{"Kennung", "1"}}), ";");
        } catch (const QuillonError& error) {
            message = error.message();
        }
        QVERIFY2(message.contains(QStringLiteral("in Zeile 1501 abgebrochen")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Bereits importiert: 1500 Datensätze")),
                 qPrintable(message));
        QCOMPARE(table.recordCount(), 1500);
        // The cursor stands on the last record written before the refused line.
        QCOMPARE(table.text(QStringLiteral("Kennung")), QStringLiteral("K1499"));
        QVERIFY(sqlite3_get_autocommit(StoreAccess::connection(table)));
    }

    // A disk that fills midway stops the import at once: the table holds exactly what the
    // message says, whole steps from the start of the file and nothing from the middle, and
    // it opens again. Small records fill it when a step is committed, large ones while a
    // step is written (before any step is kept). A small tmpfs when we may mount one, else a
    // file-size limit.
    void fullDiskKeepsWhatTheMessageSays_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("noteBytes");
        QTest::addColumn<bool>("keepsSteps");
        QTest::newRow("small records") << 120000 << 0 << true;
        QTest::newRow("large records") << 12000 << 2000 << false;
    }
    void fullDiskKeepsWhatTheMessageSays() {
        QFETCH(int, lines);
        QFETCH(int, noteBytes);
        QFETCH(bool, keepsSteps);
        QTemporaryDir dir;
        QTemporaryDir small;
        const QByteArray note(noteBytes, 'n');
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "Name" + QByteArray::number(i).rightJustified(6, '0') + ";Ort;" + note + '\n';
        QFile source(dir.path() + QStringLiteral("/in.csv"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(bytes);
        source.close();

        // Mounting a 2 MiB tmpfs needs root and a mount that succeeds; otherwise the file-size
        // limit below is used instead.
        const bool mounted = ::geteuid() == 0 && QProcess::execute(QStringLiteral("mount"),
                                                                   {"-t", "tmpfs", "-o", "size=2m",
                                                                    "tmpfs", small.path()}) == 0;
        // The old limit is saved before any change, so the scope guard can restore it.
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Runs on every way out, also when a QTest macro returns early from the function.
        const auto restore = qScopeGuard([&] {
            if (mounted)
                QProcess::execute(QStringLiteral("umount"), {small.path()});
            else
                ::setrlimit(RLIMIT_FSIZE, &previous);
        });
        const QString tablePath = small.path() + QStringLiteral("/adressen.DB");
        TableDefinition definition;
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("LetztesMail"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Ort"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Notiz"), FieldKind::Memo, 0, false);
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        // Created before the limit is lowered, so creating the table itself is not limited.
        Table::create(tablePath, definition);
        if (!mounted) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = previous;
            // Only the soft limit is lowered, to 2 MiB, the same size as the tmpfs.
            limit.rlim_cur = 2 * 1024 * 1024;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        QString message;
        {
            Table table;
            table.setTableName(tablePath);
            table.open();
            try {
                TextImport::ImportCVS(table, source.fileName(),
                                      map({{"Name", "1"}, {"Ort", "2"}, {"Notiz", "3"}}), ";");
                QFAIL("the disk did not fill");
            } catch (const QuillonError& error) {
                message = error.message();
            }
            QVERIFY(sqlite3_get_autocommit(StoreAccess::connection(table)));
        }
        // Captures the kept count and, when present, the last kept line; "Datens\S+" matches the
        // rest of the word without spelling out its umlaut.
        static const QRegularExpression kept(QStringLiteral(
            "Bereits importiert: (\\d+) Datens\\S+(?: \\(bis Zeile (\\d+)\\))?\\.$"));
        const QRegularExpressionMatch match = kept.match(message);
        QVERIFY2(match.hasMatch(), qPrintable(message));
        const int count = match.captured(1).toInt();
        // The kept count must be a whole number of kCommitEvery-line steps below the line count,
        // and nonzero only for small records.
        QVERIFY2((count > 0) == keepsSteps && count < lines &&
                     count % TextImport::kCommitEvery == 0,
                 qPrintable(message));
        // Every line adds one record and none is blank, so the last kept line number equals the
        // count.
        if (count > 0)
            QCOMPARE(match.captured(2).toInt(), count);

        Table table;
        table.setTableName(tablePath);
        table.open();
        QCOMPARE(table.recordCount(), count);
        if (count == 0)
            return;
        // The kept records must be the first count lines of the file, and since IDs here start at
        // 1, the last ID equals the count.
        table.first();
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("Name000000"));
        table.last();
        QCOMPARE(table.text(QStringLiteral("Name")),
                 QStringLiteral("Name%1").arg(count - 1, 6, 10, QChar(u'0')));
        QCOMPARE(table.text(QStringLiteral("ID")), QString::number(count));
    }

    // A line beyond the reader's limit stops the import there instead of filling memory.
    void overlongLineStops() {
        Fixture f;
        QByteArray bytes("a\nb\n");
        bytes += QByteArray(TextLineReader::kMaxLineBytes + 1, 'x');
        bytes += "\nc\n";
        try {
            TextImport::ImportCVS(f.table, f.write(bytes), map({{"Notiz", "1"}}), ";");
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("Zeile 3")),
                     qPrintable(error.message()));
        }
        QCOMPARE(f.table.recordCount(), 2);
    }

    // Large imports set the non-unique indexes aside, also when the import fails midway;
    // the table builds an index again when an order first needs it, and that order is right.
    void largeImportSetsIndexesAside() {
        Fixture f;
        QByteArray bytes;
        for (int i = 0; i < 12000; ++i)
            bytes += "N" + QByteArray::number(11999 - i) + ";Ort\n";
        bytes += "viel zu langer Name;x\n";
        bytes += "danach;x\n";
        QVERIFY_THROWS_EXCEPTION(QuillonError,
                                 TextImport::ImportCVS(f.table, f.write(bytes),
                                                       map({{"Name", "1"}, {"Ort", "2"}}), ";"));
        QCOMPARE(f.table.recordCount(), 12000);
        // No index is counted right after the failed import, and choosing the Name order brings
        // the count to one.
        QCOMPARE(indexCount(f.table), 0);
        f.table.setIndexName(QStringLiteral("Name"));
        QCOMPARE(indexCount(f.table), 1);
        f.table.first();
        // Text order puts N0 first and N9999 last, because '9' sorts after '1' in N11999.
        QCOMPARE(f.table.text(QStringLiteral("Name")), QStringLiteral("N0"));
        f.table.last();
        QCOMPARE(f.table.text(QStringLiteral("Name")), QStringLiteral("N9999"));
    }

    void tableFilesByExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("table");
        QTest::newRow("DB") << "/a/b/adressen.DB" << true;
        QTest::newRow("dbf") << "adressen.dbf" << true;
        // Case does not matter for the extension.
        QTest::newRow("mixed case") << "adressen.Dbf" << true;
        QTest::newRow("db lower") << "x.db" << true;
        QTest::newRow("text") << "adressen.csv" << false;
        QTest::newRow("no extension") << "adressen" << false;
        // Only the part after the last dot counts.
        QTest::newRow("db before the last dot") << "adressen.db.txt" << false;
        // A dot in a folder name is not an extension.
        QTest::newRow("dot in a folder") << "/home/u/.db/adressen" << false;
    }
    void tableFilesByExtension() {
        QFETCH(QString, path);
        QFETCH(bool, table);
        QCOMPARE(TextImport::isTableFile(path), table);
    }

    void mappingFromProfileLines() {
        // The first line is a header. ID, Selected, Invalid and LetztesMail give no entries, so
        // only Mail and Str do.
        const QStringList profile = {
            "FELDNAME|TYP|PFLICHT|GROESSE|INDEXNAME|INDEXFELDER|PRIMAER|SORTIERBAR|ANZEIGENAME",
            "ID|ftAutoInc|False|0",
            "Selected|ftBoolean|False|0",
            "Invalid|ftBoolean|False|0",
            "LetztesMail|ftString|False|20",
            " Mail |ftString|False|80|Mail|Mail| |TRUE| E-Mail ",
            "Str|ftString|False|60"};
        const QList<MappingEntry> entries = TextImport::mappingFromProfile(profile);
        QCOMPARE(entries.size(), 2);
        // Field name and caption are trimmed; the caption comes from the ninth column when it is
        // present, otherwise from the field name.
        QCOMPARE(entries[0].fieldName, QStringLiteral("Mail"));
        QCOMPARE(entries[0].caption, QStringLiteral("E-Mail"));
        QCOMPARE(entries[1].caption, QStringLiteral("Str"));
        // Entries come out with column "0", the field that is always empty.
        QCOMPARE(entries[1].column, QStringLiteral("0"));
        // The first five lines hold only the header and the four standard fields, so no entries
        // result.
        QVERIFY(TextImport::mappingFromProfile(profile.mid(0, 5)).isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestTextImport)
#include "TestTextImport.moc"
