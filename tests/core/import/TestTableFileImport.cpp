#include "TableFileWriters.h"
#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/import/TableFileImport.h"
#include "core/import/TableFileReader.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

using TableFileWriters::DbaseField;
using TableFileWriters::ParadoxField;
using TextImport::MappingEntry;

namespace {

constexpr int kTargets = 8;

// An address table with text fields F1 to F8 that take any source field's text form, and
// a number field that refuses text.
struct Fixture {
    QTemporaryDir dir;
    Table table;
    QStringList progress;

    Fixture() {
        TableDefinition definition;
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("Invalid"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("LetztesMail"), FieldKind::Text, 20, false);
        for (int i = 1; i <= kTargets; ++i)
            definition.addField(QStringLiteral("F%1").arg(i), FieldKind::Text, 60, false);
        definition.addField(QStringLiteral("Anzahl"), FieldKind::Integer, 0, false);
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        Table::create(path(QStringLiteral("adressen.DB")), definition);
        table.setTableName(path(QStringLiteral("adressen.DB")));
        table.open();
    }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    TableFileImport::Result run(const QString& file, const QList<MappingEntry>& mapping) {
        return TableFileImport::ImportDataBase(
            table, file, mapping, [this](const QString& text) { progress.append(text); });
    }
    // Source columns 1 to n into F1 to Fn.
    static QList<MappingEntry> straight(int columns) {
        QList<MappingEntry> mapping;
        for (int i = 1; i <= kTargets; ++i)
            mapping.append(
                {QStringLiteral("F%1").arg(i), QString::number(i <= columns ? i : 0), QString()});
        return mapping;
    }
    // Every record as "F1|F2|…" over the first n fields.
    QStringList rows(int columns) {
        QStringList result;
        for (int row = 0; row < table.recordCount(); ++row) {
            table.moveTo(row);
            QStringList texts;
            for (int i = 1; i <= columns; ++i)
                texts.append(table.text(QStringLiteral("F%1").arg(i)));
            // Every record marked, its last mail empty; anything else shows in the row.
            if (table.text(QStringLiteral("Selected")) != u"Wahr" ||
                !table.text(QStringLiteral("LetztesMail")).isEmpty())
                texts.append(QStringLiteral("(nicht markiert)"));
            result.append(texts.join(u'|'));
        }
        return result;
    }
};

QByteArray digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// A dBase III table of three records, the second deleted, with a memo file beside it.
QString writeDbaseAddresses(const QString& folder, const QString& name = "adr.dbf") {
    const QString path = folder + u'/' + name;
    TableFileWriters::writeDbase(path,
                                 {{"NAME", 'C', 20},
                                  {"PLZ", 'N', 5},
                                  {"BETRAG", 'N', 8, 2},
                                  {"AKTIV", 'L', 1},
                                  {"SEIT", 'D', 8},
                                  {"NOTIZ", 'M', 10}},
                                 {{"  M\xFCller  ", "1234", "12.50", "T", "19870301", "         1"},
                                  {"Gel\xF6scht", "1", "1", "T", "20000101", ""},
                                  {"Adler", "", "-0.75", "F", "", ""}},
                                 "LDID/3", {1});
    // dBase III memo file: a header block, then the text, ended by 0x1A.
    QByteArray memo(512, '\0');
    memo[0] = 2;
    memo += QByteArray("Erste Zeile\r\nzweite Zeile\x1A\x1A");
    writeAll(folder + u'/' + name.section(u'.', 0, 0) + QStringLiteral(".DBT"), memo);
    return path;
}

QString writeParadoxAddresses(const QString& path) {
    TableFileWriters::writeParadox(path,
                                   {{"Name", pxfAlpha, 20},
                                    {"Nummer", pxfShort, 2},
                                    {"Kunde", pxfLong, 4},
                                    {"Umsatz", pxfNumber, 8},
                                    {"Aktiv", pxfLogical, 1},
                                    {"Seit", pxfDate, 4},
                                    {"Uhrzeit", pxfTime, 4},
                                    {"Notiz", pxfMemoBLOb, 15}},
                                   {{QByteArray("M\xFCller"), 7, 100000, 1234.5, true,
                                     QDate(1987, 3, 1), QTime(13, 5, 9), QVariant()},
                                    {QByteArray(" Adler "), -3, -1, -0.25, false,
                                     QDate(2024, 12, 31), QTime(0, 0, 1), QVariant()},
                                    {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                     QVariant(), QVariant(), QVariant()}},
                                   1252);
    return path;
}

} // namespace

class TestTableFileImport : public QObject {
    Q_OBJECT
private slots:
    // Each kind of field arrives in its German text form, trimmed; deleted dBase records are
    // left out; the memo text comes from the file beside the table. The source stays as it was.
    void fieldKinds_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dBase") << "dbf" << 6
                               << QStringList{"Müller|1234|12,5|Wahr|01.03.1987|Erste Zeile\r\n"
                                              "zweite Zeile",
                                              "Adler||-0,75|Falsch||"};
        QTest::newRow("Paradox") << "db" << 8
                                 << QStringList{"Müller|7|100000|1234,5|Wahr|01.03.1987|13:05:09|",
                                                "Adler|-3|-1|-0,25|Falsch|31.12.2024|00:00:01|",
                                                "|||||||"};
    }
    void fieldKinds() {
        QFETCH(QString, format);
        QFETCH(int, columns);
        QFETCH(QStringList, expected);
        Fixture f;
        QTemporaryDir other; // not the data folder: read by its full path, not copied
        const QString source = format == u"dbf"
                                   ? writeDbaseAddresses(other.path())
                                   : writeParadoxAddresses(other.path() + QStringLiteral("/a.DB"));
        const QByteArray before = digest(source);
        const TableFileImport::Result result = f.run(source, Fixture::straight(columns));
        QCOMPARE(f.rows(columns), expected);
        QCOMPARE(result.added, expected.size());
        QCOMPARE(result.note, QString());
        QCOMPARE(digest(source), before);
        QCOMPARE(QDir(other.path()).count(), format == u"dbf" ? 4u : 3u);
        QCOMPARE(f.progress.first(), QStringLiteral("Import: 0 von 3"));
        QCOMPARE(f.progress.last(),
                 QStringLiteral("Import: 2 von 3")); // the deleted record counts as read
    }

    // Memo text comes from the memo file of the table's kind: dBase III runs to an end mark,
    // dBase IV and FoxPro store the length (little- and big-endian) before the text.
    void memoFiles_data() {
        QTest::addColumn<char>("version");
        QTest::addColumn<QString>("memoName");
        QTest::addColumn<QByteArray>("memo");
        const QByteArray text("Zeile 1\r\nZeile \x84");
        QByteArray dbase3(512, '\0');
        dbase3 += text + "\x1A\x1A";
        QByteArray dbase4(512, '\0');
        dbase4[20] = 0; // block length 512, little-endian
        dbase4[21] = 2;
        dbase4 += QByteArray("\xFF\xFF\x08\x00", 4) + QByteArray(1, char(8 + text.size())) +
                  QByteArray(3, '\0') + text;
        QByteArray foxPro(64, '\0');
        foxPro[7] = 64; // block length 64, big-endian
        foxPro += QByteArray("\0\0\0\1\0\0\0", 7) + QByteArray(1, char(text.size())) + text;
        QTest::newRow("dBase III") << '\x83' << "m.DBT" << dbase3;
        QTest::newRow("dBase IV") << '\x8B' << "m.dbt" << dbase4;
        QTest::newRow("FoxPro") << '\xF5' << "M.FPT" << foxPro;
    }
    void memoFiles() {
        QFETCH(char, version);
        QFETCH(QString, memoName);
        QFETCH(QByteArray, memo);
        Fixture f;
        const QString source = f.path(QStringLiteral("m.dbf"));
        TableFileWriters::writeDbase(source, {{"NAME", 'C', 8}, {"NOTIZ", 'M', 10}},
                                     {{"a", "1"}, {"b", ""}}, "LDID/2");
        QByteArray bytes = readAll(source);
        bytes[0] = version;
        writeAll(source, bytes);
        writeAll(f.path(memoName), memo);
        f.run(source, Fixture::straight(2));
        QCOMPARE(f.rows(2), (QStringList{"a|Zeile 1\r\nZeile ä", "b|"}));

        // A pointer beyond the memo file is refused, not followed.
        writeAll(f.path(memoName), memo.left(60));
        QVERIFY_THROWS_EXCEPTION(QuillonError, f.run(source, Fixture::straight(2)));
        QCOMPARE(f.table.recordCount(), 2);
    }

    // Text is decoded by the table's own code-page marker; an unknown marker falls back to
    // Windows-1252 and says so.
    void codePages_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("marker"); // dBase language driver or Paradox code page
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("known");
        const QString text = QStringLiteral("Müller Größe Ärger");
        QTest::newRow("dBase 1252") << "dbf" << QByteArray("LDID/3")
                                    << QByteArray("M\xFCller Gr\xF6\xDF"
                                                  "e \xC4rger")
                                    << text << true;
        QTest::newRow("dBase 850") << "dbf" << QByteArray("LDID/2")
                                   << QByteArray("M\x81ller Gr\x94\xE1"
                                                 "e \x8Erger")
                                   << text << true;
        QTest::newRow("dBase 437") << "dbf" << QByteArray("LDID/1")
                                   << QByteArray("M\x81ller Gr\x94\xE1"
                                                 "e \x8Erger")
                                   << text << true;
        QTest::newRow("dBase ISO 8859-1") << "dbf" << QByteArray("LDID/87")
                                          << QByteArray("M\xFCller Gr\xF6\xDF"
                                                        "e \xC4rger")
                                          << text << true;
        QTest::newRow("dBase unknown") << "dbf" << QByteArray("LDID/200")
                                       << QByteArray("\x80 M\xFCller") << "€ Müller" << false;
        QTest::newRow("Paradox 1252") << "db" << QByteArray("1252")
                                      << QByteArray("M\xFCller Gr\xF6\xDF"
                                                    "e \xC4rger")
                                      << text << true;
        QTest::newRow("Paradox 850") << "db" << QByteArray("850")
                                     << QByteArray("M\x81ller Gr\x94\xE1"
                                                   "e \x8Erger")
                                     << text << true;
        // 437 and 850 differ here: 0x9B is "¢" in 437 and "ø" in 850.
        QTest::newRow("Paradox 437")
            << "db" << QByteArray("437") << QByteArray("M\x81ller \x9B") << "Müller ¢" << true;
        QTest::newRow("Paradox unknown")
            << "db" << QByteArray("866") << QByteArray("\x80 M\xFCller") << "€ Müller" << false;
    }
    void codePages() {
        QFETCH(QString, format);
        QFETCH(QByteArray, marker);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, known);
        Fixture f;
        QString source;
        if (format == u"dbf") {
            source = f.path(QStringLiteral("cp.dbf"));
            TableFileWriters::writeDbase(source, {{"NAME", 'C', 30}}, {{bytes}},
                                         marker.constData());
        } else {
            source = f.path(QStringLiteral("cp.db"));
            TableFileWriters::writeParadox(source, {{"Name", pxfAlpha, 30}}, {{bytes}},
                                           marker.toInt());
        }
        const TableFileImport::Result result = f.run(source, Fixture::straight(1));
        QCOMPARE(f.rows(1), QStringList{expected});
        QCOMPARE(result.note.isEmpty(), known);
        QCOMPARE(f.progress.last().contains(QStringLiteral("Windows-1252 angenommen")), !known);
    }

    // An empty table adds nothing and reports nothing.
    void emptyTables() {
        Fixture f;
        const QString dbf = f.path(QStringLiteral("leer.DBF"));
        TableFileWriters::writeDbase(dbf, {{"NAME", 'C', 10}}, {});
        const QString db = f.path(QStringLiteral("leer.db"));
        TableFileWriters::writeParadox(db, {{"Name", pxfAlpha, 10}}, {});
        for (const QString& source : {dbf, db}) {
            // Even a column far beyond the fields: no record ever asks for it.
            QCOMPARE(f.run(source, Fixture::straight(8)).added, 0);
        }
        QCOMPARE(f.table.recordCount(), 0);
        QCOMPARE(f.progress, QStringList());
    }

    // Column n reads source field n, so the field count reads the last field and one more
    // is an error; so are a negative or non-numeric column and an unknown target field. A
    // value the target refuses stops at that record and keeps those before.
    void mappingErrors_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message");
        QTest::newRow("field count") << "F1"
                                     << "2" << 2 << QString();
        QTest::newRow("one more") << "F1"
                                  << "3" << 0 << "bei Datensatz 1 beim Feld „F1“";
        QTest::newRow("negative") << "F1"
                                  << "-1" << 0 << "„-1“ ist keine gültige Spaltennummer";
        QTest::newRow("not a number") << "F1"
                                      << "x" << 0 << "Spaltennummer";
        QTest::newRow("unknown field") << "Fehlt"
                                       << "1" << 0 << "Die Tabelle hat kein solches Feld";
        QTest::newRow("refused value")
            << "Anzahl"
            << "2" << 1 << "bei Datensatz 2 beim Feld „Anzahl“ abgebrochen:\n„zwei“";
    }
    void mappingErrors() {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(int, added);
        QFETCH(QString, message);
        Fixture f;
        const QString source = f.path(QStringLiteral("zwei.dbf"));
        TableFileWriters::writeDbase(source, {{"NAME", 'C', 10}, {"ANZAHL", 'C', 10}},
                                     {{"a", "1"}, {"b", "zwei"}});
        try {
            f.run(source, {{field, column, QString()}});
            QVERIFY2(message.isEmpty(), "no error");
        } catch (const QuillonError& error) {
            QVERIFY2(!message.isEmpty(), qPrintable(error.message()));
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            QVERIFY(error.message().contains(
                added == 1 ? QStringLiteral("Bereits importiert: 1 Datensatz (bis Datensatz 1).")
                           : QStringLiteral("Bereits importiert: 0 Datensätze.")));
        }
        QCOMPARE(f.table.recordCount(), added);
    }

    // A table file of another installation of this program is read too, without a change.
    void ownTableFiles() {
        Fixture f;
        QTemporaryDir other;
        const QString source = other.path() + QStringLiteral("/alt.DB");
        TableDefinition definition;
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Seit"), FieldKind::Date, 0, false);
        definition.addField(QStringLiteral("Betrag"), FieldKind::Float, 0, false);
        Table::create(source, definition);
        {
            Table old;
            old.setTableName(source);
            old.open();
            for (const char* name : {"Zander", "Ärmel"}) {
                old.append();
                old.setText(QStringLiteral("Name"), QString::fromUtf8(name));
                old.setText(QStringLiteral("Seit"), QStringLiteral("01.03.1987"));
                old.setText(QStringLiteral("Betrag"), QStringLiteral("1,5"));
                old.post();
            }
        }
        const QByteArray before = digest(source);
        QCOMPARE(f.run(source, Fixture::straight(3)).added, 2);
        QCOMPARE(f.rows(3), (QStringList{"Zander|01.03.1987|1,5", "Ärmel|01.03.1987|1,5"}));
        QCOMPARE(digest(source), before);
        QCOMPARE(QDir(other.path()).count(), 3u); // no journal or lock file left beside it

        // The open table itself cannot be its own source.
        QVERIFY_THROWS_EXCEPTION(QuillonError, f.run(f.table.tableName(), Fixture::straight(1)));
    }

    // Files that are no table, or a damaged one, are refused before a record is added.
    void invalidFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty dBase") << "x.dbf" << QByteArray();
        QTest::newRow("empty Paradox") << "x.db" << QByteArray();
        QTest::newRow("text as dBase") << "x.DBF" << QByteArray("Name;Ort\r\nMeier;Köln\r\n");
        QTest::newRow("text as Paradox") << "x.Db" << QByteArray(4096, 'a');
        QTest::newRow("missing") << "fehlt.dbf" << QByteArray("-");
    }
    void invalidFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        Fixture f;
        if (bytes != "-")
            writeAll(f.path(name), bytes);
        QVERIFY_THROWS_EXCEPTION(QuillonError, f.run(f.path(name), Fixture::straight(1)));
        try {
            f.run(f.path(name), Fixture::straight(1));
        } catch (const QuillonError& error) {
            QCOMPARE(error.message(), QStringLiteral("Ungültiges Datenbankformat!"));
        }
        QCOMPARE(f.table.recordCount(), 0);
    }

    // Damaged copies of good tables: every header byte changed, cut short at many places, a
    // record count far beyond the file. None may crash, hang or read past a buffer (the
    // sanitizer build checks that), and a dBase file never gives more records than it holds.
    void damagedCopies_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("dBase") << "dbf";
        QTest::newRow("Paradox") << "db";
    }
    void damagedCopies() {
        QFETCH(QString, format);
        Fixture f;
        const QString good = format == u"dbf" ? writeDbaseAddresses(f.dir.path(), "good.dbf")
                                              : writeParadoxAddresses(f.path("good.db"));
        const QByteArray original = readAll(good);
        const QString damaged = f.path(QStringLiteral("damaged.") + format);
        const QByteArray memo = readAll(f.path(QStringLiteral("good.DBT")));
        if (format == u"dbf")
            writeAll(f.path(QStringLiteral("damaged.DBT")), memo);
        int refused = 0;
        int imported = 0;
        // Reads every field of every record, as an import does, without the cost of writing.
        // Each copy gets a file of its own: truncating one file over and over waits on the disk.
        const auto attempt = [&](const QByteArray& bytes) {
            const QString copy =
                f.path(QStringLiteral("damaged%1.").arg(refused + imported) + format);
            writeAll(copy, bytes);
            if (format == u"dbf")
                writeAll(copy.left(copy.size() - 3) + QStringLiteral("DBT"), memo);
            try {
                const auto reader = TableFiles::open(copy);
                int records = 0;
                while (reader->next()) {
                    ++records;
                    for (int i = 0; i < reader->fieldCount(); ++i)
                        reader->text(i);
                }
                QVERIFY(records <= 3);
                ++imported;
            } catch (const QuillonError&) {
                ++refused;
            }
        };
        attempt(original);
        QCOMPARE(imported, 1);
        // dBase: the whole file, memo pointers included; Paradox: the header up to the field
        // names and the first data block's header (the rest is names and padding).
        QList<QPair<int, int>> ranges = {{0, int(original.size())}};
        if (format == u"db")
            ranges = {{0, 0x200}, {0x800, 0x806}};
        for (const auto& [from, to] : ranges) {
            for (int at = from; at < to; ++at) {
                for (const char change : {'\xFF', '\x01', '\x80'}) {
                    QByteArray bytes = original;
                    bytes[at] = char(bytes[at] ^ change);
                    attempt(bytes);
                }
            }
        }
        for (qsizetype length = 0; length < original.size(); length += 7)
            attempt(original.left(length));
        QVERIFY(refused > 0);
        QVERIFY(imported > 0);

        // A record count far beyond the file: dBase reads the records there, Paradox refuses.
        QByteArray bytes = original;
        const int countAt = format == u"dbf" ? 4 : 6;
        bytes[countAt + 2] = '\x7F';
        writeAll(damaged, bytes);
        if (format == u"dbf") {
            QCOMPARE(f.run(damaged, Fixture::straight(1)).added, 2);
            QCOMPARE(f.rows(1), (QStringList{"Müller", "Adler"}));
        } else {
            QVERIFY_THROWS_EXCEPTION(QuillonError, f.run(damaged, Fixture::straight(1)));
            QCOMPARE(f.table.recordCount(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestTableFileImport)
#include "TestTableFileImport.moc"
