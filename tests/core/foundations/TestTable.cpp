/*
 * Exercises Table, a record store over an SQLite file, together with its helpers: field text
 * conversions, the German dictionary collation of indexes, filters compiled into SQL, bookmarks,
 * transactions, the data-folder lock and German fault texts. Before each test, init creates
 * adressen.DB with four records; after it, cleanup closes both tables. m_installation is a member,
 * so files in its data folder outlive a single test, and the rows of the prefix test reopen
 * arten.DB once it exists. Some tests reach past Table through StoreAccess to the raw sqlite3
 * connection, either to rewrite the file or to cause faults that normal use cannot.
 */
#include "TestSupport.h"
#include "core/foundations/ErrorTexts.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/GermanCollation.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/StoreOperations.h"
#include "core/foundations/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>

// Lets FieldKind be a column type in the data-driven rows.
Q_DECLARE_METATYPE(FieldKind)

namespace {

// Appends and posts one record, setting Selected through its text form Wahr or Falsch.
void addRecord(Table& table, const QString& name, const QString& ort, bool selected = false) {
    table.append();
    table.setText(QStringLiteral("Name"), name);
    table.setText(QStringLiteral("Ort"), ort);
    table.setText(QStringLiteral("Selected"),
                  selected ? QStringLiteral("Wahr") : QStringLiteral("Falsch"));
    table.post();
}

// The SQL of the table's index of that name, empty when the file has none.
QString indexSql(const Table& table, const QString& name) {
    QString sql;
    // Reads the index's CREATE statement from sqlite_master through the table's own connection,
    // keeping the text of the first row.
    StoreAccess::forEachRow(table, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                            {name}, [&](sqlite3_stmt* row) {
                                sql = QString::fromUtf8(
                                    reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
                                return false;
                            });
    return sql;
}

// Byte-wise comparison with its sign flipped, so the outdated index below sorts backwards.
int reversed(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return -QByteArrayView(static_cast<const char*>(a), lengthA)
                .compare(QByteArrayView(static_cast<const char*>(b), lengthB));
}

// Walks from first to eof collecting Name, so the result reflects the current index order and
// filter.
QStringList names(Table& table) {
    QStringList result;
    table.first();
    while (!table.eof()) {
        result.append(table.text(QStringLiteral("Name")));
        table.next();
    }
    return result;
}

} // namespace

class TestTable : public QObject {
    Q_OBJECT

    TestInstallation m_installation;
    QString m_path;
    Table m_table;
    Table m_kinds; // a table with a field of each kind, filled once

private slots:
    // Runs before every test, so each one starts with the same four records, with IDs 1 to 4 in
    // this order.
    void init() {
        m_path = m_installation.dataDir() + QStringLiteral("adressen.DB");
        // A record without a name is refused.
        createAndOpen(m_table, m_path, addressDefinition(true));
        // Meier and Müller are marked, and Berlin and berlin differ only in letter case, which the
        // case-insensitive filter rows rely on.
        addRecord(m_table, QStringLiteral("Meier"), QStringLiteral("Berlin"), true);
        addRecord(m_table, QStringLiteral("adler"), QStringLiteral("Köln"));
        addRecord(m_table, QStringLiteral("Müller"), QStringLiteral("berlin"), true);
        addRecord(m_table, QStringLiteral("Meister"), QStringLiteral("Bonn"));
    }
    // Both tables are closed after every test, including m_kinds, which only the prefix test
    // opens.
    void cleanup() {
        closeAndReset(m_table);
        closeAndReset(m_kinds);
    }

    void appendGivesIdsAndTextForms() {
        QCOMPARE(m_table.recordCount(), 4);
        // After the appends, the cursor stays on the last record posted, ID 4.
        QCOMPARE(m_table.text(QStringLiteral("ID")), QStringLiteral("4"));
        m_table.first();
        QCOMPARE(m_table.text(QStringLiteral("ID")), QStringLiteral("1"));
        QCOMPARE(m_table.text(QStringLiteral("Selected")), QStringLiteral("Wahr"));
        // An unset currency field reads as an empty string.
        QCOMPARE(m_table.text(QStringLiteral("Umsatz")), QString());
        m_table.edit();
        // Input uses a grouping point and a decimal comma. Read back through a second Table, it
        // shows two decimals (1234,50) and the date padded to 03.07.1970.
        m_table.setText(QStringLiteral("Umsatz"), QStringLiteral("1.234,5"));
        m_table.setText(QStringLiteral("Geburtstag"), QStringLiteral("3.7.1970"));
        m_table.post();
        Table again;
        again.setTableName(m_path);
        again.open();
        QCOMPARE(again.text(QStringLiteral("Umsatz")), QStringLiteral("1234,50"));
        QCOMPARE(again.text(QStringLiteral("Geburtstag")), QStringLiteral("03.07.1970"));
        QCOMPARE(again.fieldCount(), 6);
        QCOMPARE(again.fields().at(5).kind, FieldKind::Date);
    }

    void refusedPostKeepsTheRecordUnwritten() {
        m_table.append();
        m_table.setText(QStringLiteral("Ort"), QStringLiteral("Hamburg"));
        // Posting without a Name throws and leaves the table in Insert state, so cancel is needed
        // to drop the unwritten record.
        QVERIFY_THROWS_EXCEPTION(QuillonError, m_table.post());
        QCOMPARE(m_table.state(), Table::State::Insert);
        m_table.cancel();
        QCOMPARE(m_table.recordCount(), 4);
        // text() throws for an unknown field, while findField returns -1; findField ignores case,
        // and ORT is at index 3.
        QVERIFY_THROWS_EXCEPTION(QuillonError, m_table.text(QStringLiteral("Telefon")));
        QCOMPARE(m_table.findField(QStringLiteral("telefon")), -1);
        QCOMPARE(m_table.findField(QStringLiteral("ORT")), 3);
    }

    void cursorAndBookmarks() {
        m_table.first();
        QVERIFY(!m_table.eof());
        m_table.last();
        QVERIFY(!m_table.eof());
        // next past the last record sets eof but keeps the cursor on that record, so its Name is
        // still readable.
        m_table.next();
        QVERIFY(m_table.eof());
        QCOMPARE(m_table.text(QStringLiteral("Name")), QStringLiteral("Meister"));
        // moveTo counts from 0: 1 lands on adler, and deleting it leaves Müller, the next record,
        // current.
        m_table.moveTo(1);
        const Table::Bookmark mark = m_table.bookmark();
        m_table.deleteRecord();
        QCOMPARE(m_table.text(QStringLiteral("Name")), QStringLiteral("Müller"));
        // A bookmark to a deleted record is reported invalid, and going to it fails.
        QVERIFY(!m_table.bookmarkValid(mark));
        QVERIFY(!m_table.gotoBookmark(mark));
        m_table.last();
        // Deleting the last record, Meister, leaves the previous one, Müller, current.
        m_table.deleteRecord();
        QCOMPARE(m_table.text(QStringLiteral("Name")), QStringLiteral("Müller"));
        QCOMPARE(m_table.recordCount(), 2);
    }

    void indexOrderIgnoresCaseAndReturns() {
        // The Name index sorts without regard to case, and an empty index name returns to
        // insertion order. There is no Ort index, so naming it throws.
        m_table.setIndexName(QStringLiteral("Name"));
        QCOMPARE(names(m_table), (QStringList{"adler", "Meier", "Meister", "Müller"}));
        m_table.setIndexName(QString());
        QCOMPARE(names(m_table), (QStringList{"Meier", "adler", "Müller", "Meister"}));
        QVERIFY_THROWS_EXCEPTION(QuillonError, m_table.setIndexName(QStringLiteral("Ort")));
    }

    void indexOrderIsGermanDictionaryOrder() {
        // Umlauts sort as their base vowels and ß as ss, so Straße (read as strasse) comes before
        // Strasser. Among equal words capitals come first, so MÜLLER precedes Müller.
        for (const char* name : {"Zimmermann", "Özdemir", "Ärger", "Abt", "Ost", "Straße",
                                 "Strasser", "Überall", "Ulm", "MÜLLER"})
            addRecord(m_table, QString::fromUtf8(name), QStringLiteral("Bonn"));
        m_table.setIndexName(QStringLiteral("Name"));
        QCOMPARE(names(m_table), (QStringList{"Abt", "adler", "Ärger", "Meier", "Meister", "MÜLLER",
                                              "Müller", "Ost", "Özdemir", "Straße", "Strasser",
                                              "Überall", "Ulm", "Zimmermann"}));
        // The index stored in the file is declared with the collation's name.
        QVERIFY(indexSql(m_table, QStringLiteral("ix1_Name")).contains(GermanCollation::kName));
        // Filters keep their own comparison: a to z without letter case, other letters exact.
        m_table.setFilter(QStringLiteral("Name = 'mü*'"));
        m_table.setFiltered(true);
        QCOMPARE(names(m_table), (QStringList{"Müller"}));
        // Filters compare ü exactly, so Mu* finds no Müller although the index would sort it among
        // the u words.
        m_table.setFilter(QStringLiteral("Name = 'Mu*'"));
        QCOMPARE(m_table.recordCount(), 0);
    }

    void dictionaryComparison_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // order is the expected sign of compare(a, b); the test also checks that swapping the
        // arguments flips the sign.
        QTest::newRow("umlaut as its vowel") << "Özdemir"
                                             << "Zimmermann" << -1;
        QTest::newRow("umlaut among its vowel") << "Oz"
                                                << "Öz" << -1;
        QTest::newRow("sharp s as ss") << "Straße"
                                       << "Strast" << -1;
        QTest::newRow("case ignored before the exact text") << "apfel"
                                                            << "Birne" << -1;
        // With the same letters, the capital decides, so Meier comes first.
        QTest::newRow("equal words: capitals first") << "Meier"
                                                     << "meier" << -1;
        QTest::newRow("accent as its letter") << "Éclair"
                                              << "Eden" << -1;
        QTest::newRow("same text") << "Weiß"
                                   << "Weiß" << 0;
        QTest::newRow("shorter first") << "Mai"
                                       << "Maier" << -1;
        QTest::newRow("case aside, a later letter decides") << "meiER"
                                                            << "Meiet" << -1;
        // maie is a prefix of Maier once case is set aside, so Maier sorts after it despite its
        // capital.
        QTest::newRow("shorter in another case") << "Maier"
                                                 << "maie" << 1;
        // With ü read as u, Mull is a prefix of Muller and therefore comes first.
        QTest::newRow("plain letters, then an umlaut") << "Mull"
                                                       << "Müller" << -1;
        // Straße reads as Strasse, which begins with Strass, so Strass comes first.
        QTest::newRow("plain letters, then sharp s") << "Strass"
                                                     << "Straße" << -1;
    }
    void dictionaryComparison() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(GermanCollation::compare(a.toUtf8(), b.toUtf8()), order);
        QCOMPARE(GermanCollation::compare(b.toUtf8(), a.toUtf8()), -order);
        // Bytes that are not UTF-8 still have one place.
        QCOMPARE(GermanCollation::compare("M\xFCller", "M\xFCller"), 0);
        QCOMPARE(GermanCollation::compare("M\xC3", "M\xFC"), -1);
    }

    void indexesInAnOutdatedOrderAreRebuilt() {
        m_table.close();
        // A file as earlier versions wrote it, with one more index in an order nobody here
        // knows.
        sqlite3* db = nullptr;
        // The file is opened directly with SQLite, bypassing Table, to rewrite its indexes the way
        // an older file would have them.
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &db), SQLITE_OK);
        // The collation is registered on this connection only, so that the foreign index can be
        // created here.
        sqlite3_create_collation(db, "fremd", SQLITE_UTF8, nullptr, reversed);
        QCOMPARE(sqlite3_exec(db,
                              "DROP INDEX ix1_Name; CREATE INDEX \"ix1_Name\" ON records "
                              "(\"Name\" COLLATE NOCASE, \"Ort\" COLLATE NOCASE); "
                              "CREATE INDEX fremd_Ort ON records (Ort COLLATE fremd);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        // After reopening and one append, the foreign index must be gone and ix1_Name must use the
        // German collation. The append shows that the table can still write even though the file
        // held an index whose collation this connection lacks.
        m_table.open();
        addRecord(m_table, QStringLiteral("Özdemir"), QStringLiteral("Bonn"));
        QVERIFY(indexSql(m_table, QStringLiteral("fremd_Ort")).isEmpty());
        m_table.setIndexName(QStringLiteral("Name"));
        QCOMPARE(names(m_table), (QStringList{"adler", "Meier", "Meister", "Müller", "Özdemir"}));
        QVERIFY(indexSql(m_table, QStringLiteral("ix1_Name")).contains(GermanCollation::kName));
    }

    void filters_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("names");
        // Expected names follow record order, since these filters run without an index.
        QTest::newRow("marked") << "Selected='True'" << QStringList{"Meier", "Müller"};
        QTest::newRow("marked in German") << "Selected = 'Wahr'" << QStringList{"Meier", "Müller"};
        QTest::newRow("unmarked") << "Selected='False'" << QStringList{"adler", "Meister"};
        QTest::newRow("case-insensitive") << "Ort = 'BERLIN'" << QStringList{"Meier", "Müller"};
        QTest::newRow("prefix") << "Name = 'mei*'" << QStringList{"Meier", "Meister"};
        QTest::newRow("not prefix") << "Name <> 'Mei*'" << QStringList{"adler", "Müller"};
        // AND binds first: Berlin without Meier gives Müller, and OR Bonn adds Meister.
        QTest::newRow("and or") << "Ort = 'Berlin' AND Name <> 'Meier' OR Ort = 'Bonn'"
                                << QStringList{"Müller", "Meister"};
        QTest::newRow("empty expression passes all")
            << "" << QStringList{"Meier", "adler", "Müller", "Meister"};
        // '2' is compared as a number against ID, which leaves IDs 3 and 4.
        QTest::newRow("number comparison") << "ID > '2'" << QStringList{"Müller", "Meister"};
        // No record has an Umsatz, so the empty value matches all four.
        QTest::newRow("empty field")
            << "Umsatz = ''" << QStringList{"Meier", "adler", "Müller", "Meister"};
        // Read as ID 1 OR (ID 2 AND Bonn); adler lives in Köln, so only Meier passes.
        QTest::newRow("AND before OR")
            << "ID = 1 OR ID = 2 AND Ort = 'Bonn'" << QStringList{"Meier"};
        // The marked records in Berlin are Meier and Müller, so the other two, both with names,
        // remain.
        QTest::newRow("NOT over a group")
            << "NOT (Selected = 'True' AND Ort = 'Berlin') AND NOT NOT Name <> ''"
            << QStringList{"adler", "Meister"};
        // Umsatz is empty everywhere, so the group is true only for ID 1, and NOT removes just
        // Meier.
        QTest::newRow("NOT over a group with an empty field")
            << "NOT (Umsatz = '' AND ID = 1)" << QStringList{"adler", "Müller", "Meister"};
        // 32 repetitions with two parentheses each give 64 levels, the deepest the parser accepts.
        // No Ort is x, so only ID 4 passes.
        QTest::newRow("64 groups inside each other")
            << QStringLiteral("(ID = 4 OR (Ort = 'x' AND ").repeated(32) + "ID = 1" +
                   QStringLiteral("))").repeated(32)
            << QStringList{"Meister"};
        // IDs 1 to 600 cover all four records, and no name is any of x1 to x600.
        QStringList anyId, noneOfThem;
        for (int i = 1; i <= 600; ++i) {
            anyId << QStringLiteral("ID = %1").arg(i);
            noneOfThem << QStringLiteral("Name <> 'x%1'").arg(i);
        }
        QTest::newRow("600 conditions with OR")
            << anyId.join(QStringLiteral(" OR "))
            << QStringList{"Meier", "adler", "Müller", "Meister"};
        QTest::newRow("600 conditions with AND and a group")
            << noneOfThem.join(QStringLiteral(" AND ")) + " AND (Ort = 'Bonn' OR ID = 1)"
            << QStringList{"Meier", "Meister"};
        // 1800 ID comparisons joined by " AND ID > 0 OR " make 3599 conditions, and every record
        // matches its own ID.
        QTest::newRow("2000 conditions mixed")
            << (anyId + anyId + anyId).join(QStringLiteral(" AND ID > 0 OR "))
            << QStringList{"Meier", "adler", "Müller", "Meister"};
    }
    void filters() {
        QFETCH(QString, expression);
        QFETCH(QStringList, names);
        m_table.setFilter(expression);
        m_table.setFiltered(true);
        // Turning the filter on puts the cursor on the first passing record, recNo 0, and
        // recordCount counts only the passing records. Turning it off restores all four.
        QCOMPARE(m_table.recordCount(), names.size());
        QCOMPARE(m_table.recNo(), 0);
        QCOMPARE(::names(m_table), names);
        m_table.setFiltered(false);
        QCOMPARE(m_table.recordCount(), 4);
    }

    // A trailing star finds the records whose field, as the table shows it, begins with the
    // text before it, whatever the field's kind.
    void prefixOnTheTextFormOfEveryKind_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("names");
        // Nummer holds 14, 140, 1400, -14 and empty for A to E, so '14*' matches the text forms of
        // A, B and C.
        QTest::newRow("integer") << "Nummer = '14*'" << QStringList{"A", "B", "C"};
        QTest::newRow("integer not") << "Nummer <> '14*'" << QStringList{"D", "E"};
        // Only -14 begins with -1.
        QTest::newRow("negative integer") << "Nummer = '-1*'" << QStringList{"D"};
        // Only A's 1,5 begins with "1,"; B's 14,25 does not.
        QTest::newRow("float") << "Kurs = '1,*'" << QStringList{"A"};
        QTest::newRow("float sign") << "Kurs = '-*'" << QStringList{"C"};
        // Currency shows two decimals, giving 3,00, 1400,50 and 14,00, so '14*' finds B and C.
        QTest::newRow("currency") << "Betrag = '14*'" << QStringList{"B", "C"};
        QTest::newRow("currency cents") << "Betrag = '3,00*'" << QStringList{"A"};
        QTest::newRow("day and month") << "Datum = '15.03*'" << QStringList{"A", "B"};
        QTest::newRow("whole date") << "Datum = '15.03.2024*'" << QStringList{"A"};
        // The day is shown zero-padded, so C's 05.03.2024 matches 05*.
        QTest::newRow("day of month") << "Datum = '05*'" << QStringList{"C"};
        // A prefix longer than any date text finds nothing instead of failing.
        QTest::newRow("longer than a date") << "Datum = '15.03.20245*'" << QStringList{};
        // <> keeps the records with no date, D and E.
        QTest::newRow("not a day and month") << "Datum <> '15.03*'" << QStringList{"C", "D", "E"};
        // Times are shown as hh:mm:ss, so A's 08:05 and C's 08:00 begin with 08:.
        QTest::newRow("time") << "Zeit = '08:*'" << QStringList{"A", "C"};
        QTest::newRow("marked") << "Aktiv = 'wahr*'" << QStringList{"A"};
        // Records without an Aktiv value match Falsch* along with B.
        QTest::newRow("unmarked, empty ones too")
            << "Aktiv = 'Falsch*'" << QStringList{"B", "C", "D", "E"};
        QTest::newRow("star alone") << "Datum = '*'" << QStringList{"A", "B", "C", "D", "E"};
        // C is the only record whose Nummer begins with 1 and whose date does not begin with
        // 15.03.
        QTest::newRow("with NOT and AND")
            << "NOT Datum = '15.03*' AND Nummer = '1*'" << QStringList{"C"};
    }
    void prefixOnTheTextFormOfEveryKind() {
        QFETCH(QString, expression);
        QFETCH(QStringList, names);
        Table& table = m_kinds;
        const QString path = m_installation.dataDir() + QStringLiteral("arten.DB");
        // The rows share one file: the first row that finds no file creates and fills it, and
        // later rows reopen it.
        if (QFileInfo::exists(path)) {
            table.setTableName(path);
            table.open();
        } else {
            TableDefinition definition;
            definition.addField(QStringLiteral("Name"), FieldKind::Text, 20, false);
            definition.addField(QStringLiteral("Nummer"), FieldKind::Integer, 0, false);
            definition.addField(QStringLiteral("Kurs"), FieldKind::Float, 0, false);
            definition.addField(QStringLiteral("Betrag"), FieldKind::Currency, 0, false);
            definition.addField(QStringLiteral("Datum"), FieldKind::Date, 0, false);
            definition.addField(QStringLiteral("Zeit"), FieldKind::Time, 0, false);
            definition.addField(QStringLiteral("Aktiv"), FieldKind::Logical, 0, false);
            createAndOpen(table, path, definition);
            const QList<QStringList> records = {
                {"A", "14", "1,5", "3", "15.03.2024", "08:05", "Wahr"},
                {"B", "140", "14,25", "1400,5", "15.03.1999", "18:30", "Falsch"},
                {"C", "1400", "-0,5", "14", "05.03.2024", "08:00", ""},
                {"D", "-14", "", "", "", "", ""},
                {"E", "", "", "", "", "", ""}};
            for (const QStringList& values : records) {
                table.append();
                // Values are set as text in definition order; an empty string leaves the field
                // empty.
                for (int i = 0; i < values.size(); ++i)
                    table.setText(definition.fields()[i].name, values[i]);
                table.post();
            }
        }
        table.setFilter(expression);
        table.setFiltered(true);
        QCOMPARE(::names(table), names);
        // Each record found shows a text that begins as asked.
        const QString field = expression.section(u' ', -3, -3);
        const QString prefix = expression.section(u'\'', 1, 1).chopped(1);
        // The check skips negations, Aktiv (whose empty records also match Falsch*) and a star
        // alone, where the word-based parsing above would not give a prefix every record shows.
        if (!expression.contains(u"<>") && !expression.startsWith(u"NOT") && field != u"Aktiv" &&
            !prefix.isEmpty())
            for (table.first(); !table.eof(); table.next())
                QVERIFY(table.text(field).startsWith(prefix, Qt::CaseInsensitive));
    }

    void refusedFilterChangesNothing() {
        m_table.setFilter(QStringLiteral("Name = 'Meier'"));
        m_table.setFiltered(true);
        // A filter that does not compile throws in setFilter, and the previous filter and its
        // result stay in place.
        QVERIFY_THROWS_EXCEPTION(QuillonError, m_table.setFilter(QStringLiteral("Name = 'x")));
        QCOMPARE(m_table.filter(), QStringLiteral("Name = 'Meier'"));
        QCOMPARE(m_table.recordCount(), 1);
        m_table.setFiltered(false);
        // While unfiltered, setFilter accepts the unknown field; the error appears only when
        // filtering is turned on, and the table then stays unfiltered.
        m_table.setFilter(QStringLiteral("Nachname = 'x'"));
        QVERIFY_THROWS_EXCEPTION(QuillonError, m_table.setFiltered(true));
        QVERIFY(!m_table.filtered());
        QCOMPARE(m_table.recordCount(), 4);
    }

    void postUnderFilterAndEvents() {
        QSignalSpy posted(&m_table, &Table::afterPost);
        QSignalSpy current(&m_table, &Table::currentChanged);
        QSignalSpy dataSet(&m_table, &Table::dataSetChanged);
        m_table.setFilter(QStringLiteral("Selected='True'"));
        m_table.setFiltered(true);
        m_table.first();
        m_table.edit();
        m_table.setText(QStringLiteral("Selected"), QStringLiteral("Falsch"));
        // Unmarking the first passing record and posting drops it from the filtered set at once,
        // leaving Müller as the only record and the current one.
        m_table.post();
        QCOMPARE(posted.count(), 1);
        QCOMPARE(m_table.recordCount(), 1);
        QCOMPARE(m_table.text(QStringLiteral("Name")), QStringLiteral("Müller"));

        // While controls are disabled, moves and filter changes emit neither currentChanged nor
        // dataSetChanged; enabling them sends a single dataSetChanged.
        m_table.disableControls();
        current.clear();
        dataSet.clear();
        m_table.setFiltered(false);
        m_table.last();
        m_table.first();
        QCOMPARE(current.count(), 0);
        QCOMPARE(dataSet.count(), 0);
        m_table.enableControls();
        QCOMPARE(dataSet.count(), 1);
    }

    void switchingFilterPostsPendingChange() {
        m_table.first();
        m_table.edit();
        m_table.setText(QStringLiteral("Ort"), QStringLiteral("Hamburg"));
        m_table.setFilter(QStringLiteral("Ort='Hamburg'"));
        // Turning the filter on during an edit posts the pending change first, so the new filter
        // already sees Hamburg and the table is back in Browse.
        m_table.setFiltered(true);
        QCOMPARE(m_table.state(), Table::State::Browse);
        QCOMPARE(m_table.recordCount(), 1);
    }

    // Both tables in the data folder share one lock: it stays held while either is open, and the
    // lock file is removed only when the last one closes.
    void lockFileHeldWhileOpen() {
        const QString lock = m_installation.dataDir() + StoreLock::lockFileName();
        QVERIFY(StoreLock::isHeld(lock));
        Table second;
        second.setTableName(m_path);
        second.open();
        m_table.close();
        QVERIFY(StoreLock::isHeld(lock));
        second.close();
        QVERIFY(!QFileInfo::exists(lock));
        // Reopened so that cleanup finds the table as the other tests leave it.
        m_table.open();
    }

    // Each variant builds a definition that create must refuse; for text size, both 0 and 256 are
    // refused.
    void refusedDefinitions_data() {
        QTest::addColumn<int>("variant");
        QTest::newRow("no fields") << 0;
        QTest::newRow("text size 0") << 1;
        QTest::newRow("text size 256") << 2;
        QTest::newRow("index over a missing field") << 3;
        QTest::newRow("two primary indexes") << 4;
        QTest::newRow("secondary without primary") << 5;
    }
    void refusedDefinitions() {
        QFETCH(int, variant);
        TableDefinition definition;
        if (variant != 0)
            definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        if (variant == 1 || variant == 2)
            definition.addField(QStringLiteral("Name"), FieldKind::Text, variant == 1 ? 0 : 256,
                                false);
        if (variant == 3)
            definition.addIndex(QStringLiteral("ID"), QStringLiteral("Nr"), true);
        if (variant == 4) {
            definition.addIndex(QStringLiteral("A"), QStringLiteral("ID"), true);
            definition.addIndex(QStringLiteral("B"), QStringLiteral("ID"), true);
        }
        if (variant == 5)
            definition.addIndex(QStringLiteral("A"), QStringLiteral("ID"), false);
        const QString path = m_installation.dataDir() + QStringLiteral("refused.DB");
        QVERIFY_THROWS_EXCEPTION(QuillonError, Table::create(path, definition));
        // A refused definition leaves no file behind.
        QVERIFY(!QFileInfo::exists(path));
    }

    void repeatedNamesRefusedIgnoringCase() {
        TableDefinition definition;
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 10, false);
        // Field names and index names clash regardless of letter case.
        QVERIFY_THROWS_EXCEPTION(
            QuillonError, definition.addField(QStringLiteral("NAME"), FieldKind::Text, 10, false));
        definition.addIndex(QStringLiteral("ix"), QStringLiteral("Name"), true);
        QVERIFY_THROWS_EXCEPTION(
            QuillonError, definition.addIndex(QStringLiteral("IX"), QStringLiteral("Name"), false));
    }

    // With fits false, fromText must throw a message that names the field in German quotes;
    // otherwise text is what toText shows after the round trip.
    void conversions_data() {
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << FieldKind::Text << 5 << "Köln" << true << "Köln";
        // Köln has four characters, one more than the size of 3.
        QTest::newRow("text too long") << FieldKind::Text << 3 << "Köln" << false << "";
        QTest::newRow("text keeps blanks") << FieldKind::Text << 5 << " a " << true << " a ";
        // The three-character input is refused for a picture even though the size given is 200.
        QTest::newRow("picture is 2 long") << FieldKind::Picture << 200 << "abc" << false << "";
        QTest::newRow("integer") << FieldKind::Integer << 0 << " -42 " << true << "-42";
        QTest::newRow("integer text") << FieldKind::Integer << 0 << "4a" << false << "";
        // 2147483648 is one past the largest 32-bit signed integer.
        QTest::newRow("integer overflow") << FieldKind::Integer << 0 << "2147483648" << false << "";
        QTest::newRow("logical Wahr") << FieldKind::Logical << 0 << "wahr" << true << "Wahr";
        QTest::newRow("logical True") << FieldKind::Logical << 0 << "TRUE" << true << "Wahr";
        QTest::newRow("logical False") << FieldKind::Logical << 0 << "False" << true << "Falsch";
        QTest::newRow("logical Ja") << FieldKind::Logical << 0 << "Ja" << false << "";
        QTest::newRow("float comma") << FieldKind::Float << 0 << "3,25" << true << "3,25";
        // A point is not a decimal mark: 3.5 is refused, while 1.000,5 reads as 1000,5.
        QTest::newRow("float point is no decimal mark")
            << FieldKind::Float << 0 << "3.5" << false << "";
        QTest::newRow("float grouping") << FieldKind::Float << 0 << "1.000,5" << true << "1000,5";
        QTest::newRow("float text") << FieldKind::Float << 0 << "drei" << false << "";
        QTest::newRow("currency") << FieldKind::Currency << 0 << "12" << true << "12,00";
        QTest::newRow("date") << FieldKind::Date << 0 << "1.2.2024" << true << "01.02.2024";
        // The two-digit year 24 becomes 2024.
        QTest::newRow("date two-digit year")
            << FieldKind::Date << 0 << "01.02.24" << true << "01.02.2024";
        // 2024 is a leap year, so 29.02 is valid, while 30.02 is refused below.
        QTest::newRow("date ISO") << FieldKind::Date << 0 << "2024-02-29" << true << "29.02.2024";
        QTest::newRow("date invalid day") << FieldKind::Date << 0 << "30.02.2024" << false << "";
        QTest::newRow("date text") << FieldKind::Date << 0 << "morgen" << false << "";
        QTest::newRow("time") << FieldKind::Time << 0 << "8:05" << true << "08:05:00";
        QTest::newRow("time invalid") << FieldKind::Time << 0 << "25:00" << false << "";
        QTest::newRow("empty clears any kind") << FieldKind::Date << 0 << "  " << true << "";
    }
    void conversions() {
        QFETCH(FieldKind, kind);
        QFETCH(int, size);
        QFETCH(QString, input);
        QFETCH(bool, fits);
        QFETCH(QString, text);
        const FieldDef field{QStringLiteral("Feld"), kind, size, false};
        if (!fits) {
            try {
                FieldValues::fromText(field, input);
                QFAIL("accepted");
            } catch (const QuillonError& error) {
                QVERIFY2(error.message().contains(QStringLiteral("„Feld“")),
                         qPrintable(error.message()));
            }
            return;
        }
        QCOMPARE(FieldValues::toText(field, FieldValues::fromText(field, input)), text);
    }

    // The store's own English texts reach nobody: each fault is told in German.
    void transactionRollsBackUnlessCommittedOrKept_data() {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("records");
        // Only record 1, Meier, is both marked and in the key range 1 to 1. Leaving the scope
        // without commit or keepWhatIsDone rolls the deletion back, so four records remain.
        QTest::newRow("left without commit") << "none" << 4;
        QTest::newRow("committed") << "commit" << 3;
        QTest::newRow("kept after a failure") << "keep" << 3;
    }
    void transactionRollsBackUnlessCommittedOrKept() {
        QFETCH(QString, end);
        QFETCH(int, records);
        {
            // The transaction begins here and ends when the object leaves the inner block.
            Transaction transaction(m_table);
            QVERIFY(m_table.inTransaction());
            QCOMPARE(StoreOperations::deleteWhere(
                         m_table, RecordCondition::isSet(m_table, QStringLiteral("Selected")) &&
                                      RecordCondition::keysBetween(1, 1)),
                     1);
            if (end == u"commit")
                transaction.commit();
            else if (end == u"keep")
                transaction.keepWhatIsDone();
        }
        QVERIFY(!m_table.inTransaction());
        // refresh rereads the file, so the count shows what the transaction left behind.
        m_table.refresh();
        QCOMPARE(m_table.recordCount(), records);
    }

    void storeFaultsInGerman_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("full") << "full"
                              << "Fehler der Tabelle: Der Datenträger ist voll.";
        QTest::newRow("read-only") << "read-only"
                                   << "Fehler der Tabelle: Die Datenbank ist schreibgeschützt.";
        QTest::newRow("too many columns") << "columns"
                                          << "Fehler der Tabelle: Die Tabelle hat zu viele Felder.";
        QTest::newRow("not a database") << "garbage"
                                        << "Fehler der Tabelle: Die Datei ist keine Datenbank.";
    }
    void storeFaultsInGerman() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QString shown;
        try {
            if (fault == u"full") {
                // Limiting the file to two pages makes appends fail soon with a full database.
                sqlite3_exec(StoreAccess::connection(m_table), "PRAGMA max_page_count = 2", nullptr,
                             nullptr, nullptr);
                for (int i = 0; i < 1000; ++i)
                    addRecord(m_table, QStringLiteral("N%1").arg(i), QString(20, u'x'));
            } else if (fault == u"read-only") {
                // query_only makes every write fail as if the database were read-only.
                sqlite3_exec(StoreAccess::connection(m_table), "PRAGMA query_only = 1", nullptr,
                             nullptr, nullptr);
                addRecord(m_table, QStringLiteral("Neu"), QStringLiteral("Ort"));
            } else if (fault == u"columns") {
                TableDefinition definition;
                // 2001 fields are one more than SQLite's default column limit of 2000.
                for (int i = 0; i < 2001; ++i)
                    definition.addField(QStringLiteral("F%1").arg(i), FieldKind::Integer, 0, false);
                Table::create(m_installation.dataDir() + QStringLiteral("breit.DB"), definition);
            } else {
                // The file is overwritten with 4096 bytes of x, so opening it finds no SQLite
                // header.
                m_table.close();
                QFile file(m_path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(4096, 'x'));
                file.close();
                m_table.open();
            }
        } catch (const QuillonError& error) {
            shown = error.message();
        }
        // Each fault appears as the German prefix plus a German reason, never as SQLite's English
        // text.
        QCOMPARE(shown, message);
        // cancel drops a record that a failed post left in Insert state; in the garbage case the
        // table may not be open at all.
        if (m_table.isOpen())
            m_table.cancel();
    }

    void storeReasonsByCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sqliteText");
        QTest::addColumn<QString>("reason");
        // An extended I/O code gets the general I/O text.
        QTest::newRow("extended I/O error") << SQLITE_IOERR_FSYNC << "disk I/O error"
                                            << "Ein- oder Ausgabefehler beim Zugriff auf die "
                                               "Datenbankdatei.";
        QTest::newRow("busy") << SQLITE_BUSY << "database is locked"
                              << "Die Datenbank wird gerade von einem anderen Vorgang benutzt.";
        QTest::newRow("corrupt") << SQLITE_CORRUPT << "database disk image is malformed"
                                 << "Die Datenbankdatei ist beschädigt.";
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << "unable to open database file"
                                     << "Die Datenbankdatei kann nicht geöffnet werden.";
        // The field name after "records." in SQLite's message is carried into the German text.
        QTest::newRow("duplicate key")
            << SQLITE_CONSTRAINT_UNIQUE << "UNIQUE constraint failed: records.Kennung"
            << "Ein Datensatz mit diesem Schlüssel (Kennung) ist schon vorhanden.";
        // The column name after "no such column:" becomes the field named in the German text.
        QTest::newRow("missing column") << SQLITE_ERROR << "no such column: Ort"
                                        << "Das Feld „Ort“ fehlt in der Tabellendatei.";
        // A text that is already German passes through unchanged, even with a generic error code.
        QTest::newRow("own German text kept")
            << SQLITE_ERROR << "„14*“ ist kein gültiger Wert für das Feld „Nummer“ (Zahl)"
            << "„14*“ ist kein gültiger Wert für das Feld „Nummer“ (Zahl)";
    }
    void storeReasonsByCode() {
        QFETCH(int, code);
        QFETCH(QString, sqliteText);
        QFETCH(QString, reason);
        QCOMPARE(ErrorTexts::storeReason(code, sqliteText), reason);
    }
};

QTEST_GUILESS_MAIN(TestTable)
#include "TestTable.moc"
