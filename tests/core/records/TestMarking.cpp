/*
 * Tests the Marking operations on a small address table: marking all, unmarking all, marking an ID
 * range or by text, deleting marked records and emptying a database, plus IdRange's reading of two
 * texts. Before each test function, init builds five records with IDs 1 to 5, of which 1 and 4 are
 * marked, and cleanup closes the table again. Results are read with SQL run straight on the store,
 * so the table's filter and order never hide a record from a check. Progress texts reach
 * m_progress through the m_record callback, so a test can compare every text reported.
 */
#include "TestSupport.h"
#include "core/definitions/DatabaseSession.h"
#include "core/definitions/GridLayout.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/records/IdRange.h"
#include "core/records/Marking.h"

#include <QFileInfo>
#include <QTest>
#include <climits>
#include <sqlite3.h>

namespace {

// Field texts by name; "Selected" left out stays empty.
void addRecord(Table& table, const QList<QPair<QString, QString>>& values) {
    // Nothing is stored until post, and IDs follow the order of the calls: init's five records get
    // IDs 1 to 5, as the expected ID lists show.
    table.append();
    for (const auto& [field, text] : values)
        table.setText(field, text);
    table.post();
}

// The IDs of the marked records of the whole table, whatever the cursor shows.
QString markedIds(const Table& table) {
    QStringList ids;
    // The SQL runs on the store itself, so neither the table's filter nor its index hides or
    // reorders a record. The callback returns true to go on to the next row. Marks on 1 and 4 give
    // "1,4"; no marks give an empty string.
    StoreAccess::forEachRow(table,
                            QStringLiteral("SELECT ID FROM records WHERE Selected = 1 ORDER BY ID"),
                            {}, [&](sqlite3_stmt* row) {
                                ids.append(QString::number(sqlite3_column_int64(row, 0)));
                                return true;
                            });
    return ids.join(u',');
}

// Every stored ID in ascending order, joined as in markedIds. An emptied table gives an empty
// string, which the row deleting every record expects.
QString allIds(const Table& table) {
    QStringList ids;
    StoreAccess::forEachRow(table, QStringLiteral("SELECT ID FROM records ORDER BY ID"), {},
                            [&](sqlite3_stmt* row) {
                                ids.append(QString::number(sqlite3_column_int64(row, 0)));
                                return true;
                            });
    return ids.join(u',');
}

void addGenerated(Table& table, int count) {
    // The recursive CTE counts i from 1 up to count and inserts one unmarked record per i, named
    // Nr plus i, in Ulm when i is odd and Bonn when even. A count of 24001 gives 12001 Ulm and
    // 12000 Bonn records, whose IDs follow init's five.
    StoreAccess::execute(
        table,
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO records (Name, Ort, Selected) SELECT 'Nr' || i, CASE WHEN i % 2 "
            "= 1 THEN 'Ulm' ELSE 'Bonn' END, 0 FROM n"),
        {qint64(count)});
    // The rows went in past the table, so it is refreshed to count and order them as well.
    table.refresh();
}

} // namespace

class TestMarking : public QObject {
    Q_OBJECT

    TestInstallation m_installation;
    // QTest runs every test function on this one object, so the table is reused; init and cleanup
    // open and close it around each function.
    Table m_table;
    // Each text the Marking calls report through m_record, in the order reported.
    QStringList m_progress;
    // Passed only where a test checks progress; calls made without it add nothing here.
    Marking::Progress m_record = [this](const QString& text) { m_progress.append(text); };

    void useFilter(const QString& expression) {
        // An empty data value means no filter, so the table stays unfiltered rather than filtered
        // by an empty expression; tests then expect filtered() to equal !filter.isEmpty().
        if (expression.isEmpty())
            return;
        m_table.setFilter(expression);
        m_table.setFiltered(true);
    }

private slots:
    // IDs 1 and 4 marked, 5 with an empty mark.
    void init() {
        // The logical Selected field takes the texts Wahr and Falsch, which the SQL in markedIds
        // sees as 1 and anything else.
        createAndOpen(m_table, m_installation.dataDir() + QStringLiteral("adressen.DB"),
                      addressDefinition(false));
        addRecord(m_table, {{"Name", "Meier"}, {"Ort", "Berlin"}, {"Selected", "Wahr"}});
        // Record 2's birthday and record 3's Umsatz are the date and currency texts that
        // markByText_data searches for. Record 3's lower-case berlin differs from record 1's
        // Berlin only in case.
        addRecord(m_table, {{"Name", "adler"},
                            {"Ort", "Köln"},
                            {"Selected", "Falsch"},
                            {"Geburtstag", "03.07.1970"}});
        addRecord(
            m_table,
            {{"Name", "Müller"}, {"Ort", "berlin"}, {"Selected", "Falsch"}, {"Umsatz", "1234,5"}});
        addRecord(m_table, {{"Name", "Meister"}, {"Ort", "Bonn"}, {"Selected", "Wahr"}});
        addRecord(m_table, {{"Name", "Schulz"}, {"Ort", "Köln"}});
        // Cleared last, since m_progress lives on from one test function to the next on the shared
        // object.
        m_progress.clear();
    }
    // Runs after each test function and each of its data rows, so every row starts from the same
    // five records.
    void cleanup() { closeAndReset(m_table); }

    // Columns: the filter set before markAll, the marked IDs in the whole table afterwards, how
    // many records passed the filter and were visited, and how many of those were newly marked.
    void markAllMarksWhatPassedTheFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("visited");
        QTest::addColumn<int>("changed");
        // All five are visited; 1 and 4 already held a mark, so three change.
        QTest::newRow("no filter") << ""
                                   << "1,2,3,4,5" << 5 << 3;
        // Both Köln records, 2 and 5, pass whatever the case, and neither was marked before.
        QTest::newRow("filter ignoring case") << "Ort='köln'"
                                              << "1,2,4,5" << 2 << 2;
        // The star matches a prefix: Meier (1) and Meister (4) pass, both already marked, so
        // nothing changes.
        QTest::newRow("prefix filter, already marked") << "Name='Mei*'"
                                                       << "1,4" << 2 << 0;
        // Marking makes records leave this filter; every one that passed is marked.
        QTest::newRow("filter the marking changes") << "Selected='False'"
                                                    << "1,2,3,4,5" << 3 << 3;
        // No record is in Ulm: nothing is visited and the progress list stays empty.
        QTest::newRow("filter passing nothing") << "Ort='Ulm'"
                                                << "1,4" << 0 << 0;
    }
    void markAllMarksWhatPassedTheFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, marked);
        QFETCH(int, visited);
        QFETCH(int, changed);
        useFilter(filter);
        const Marking::Result result = Marking::markAll(m_table, m_record);
        QCOMPARE(markedIds(m_table), marked);
        QCOMPARE(result.visited, visited);
        QCOMPARE(result.changed, changed);
        // One progress text with the count given twice, such as Markieren: 2 von 2 for the Köln
        // row; no text when no record was visited.
        QCOMPARE(m_progress, visited
                                 ? QStringList{QStringLiteral("Markieren: %1 von %1").arg(visited)}
                                 : QStringList{});
        // markAll leaves both the filter text and the filtered state as they were.
        QCOMPARE(m_table.filter(), filter);
        QCOMPARE(m_table.filtered(), !filter.isEmpty());
        // The cursor ends past the last visible record: eof is set and recNo is the last index.
        QVERIFY(m_table.eof());
        QCOMPARE(m_table.recNo(), m_table.recordCount() - 1);
    }

    // The marks decide this order, so the cursor's keys are read again after marking.
    void anOrderByTheMarkFollowsTheMarking() {
        Table table;
        TableDefinition definition;
        // A table of its own with a non-unique index on the logical Selected field, so the order
        // depends on the marks.
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 20, false);
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        definition.addIndex(QStringLiteral("Mark"), QStringLiteral("Selected"), false);
        createAndOpen(table, m_installation.dataDir() + QStringLiteral("marken.DB"), definition);
        addRecord(table, {{"Name", "A"}, {"Selected", "Wahr"}});
        addRecord(table, {{"Name", "B"}, {"Selected", "Falsch"}});
        table.setIndexName(QStringLiteral("Mark"));
        table.first();
        // Only B is false, and false sorts before true, so B comes first.
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("B"));
        // Only B's Name holds B; A's fields hold 1, Wahr and A, so one record changes.
        QCOMPARE(Marking::markByText(table, QStringLiteral("B")), 1);
        table.first();
        // Both marks are now true and A comes first again.
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("A"));
        // Called without a progress callback; both marks become false, and B sorts after A once
        // more.
        Marking::unmarkAll(table);
        table.last();
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("B"));
        closeAndReset(table);
    }

    void unmarkAllRemovesTheFilterAndEveryMark() {
        useFilter(QStringLiteral("Ort='Berlin'"));
        // Unlike markAll, this call clears the filter first, so all five records are visited
        // though only the two Berlin records passed the filter.
        const Marking::Result result = Marking::unmarkAll(m_table, m_record);
        QCOMPARE(m_table.filter(), QString());
        QVERIFY(!m_table.filtered());
        QCOMPARE(m_table.recordCount(), 5);
        QCOMPARE(markedIds(m_table), QString());
        QCOMPARE(result.visited, 5);
        // Only records 1 and 4 went from true to false; record 5's empty mark also ends false but
        // is not counted.
        QCOMPARE(result.changed, 2);
        QCOMPARE(m_progress, QStringList{QStringLiteral("Unmarkieren: 5 von 5")});
        QVERIFY(m_table.eof());
        // The empty mark became false as well.
        QCOMPARE(m_table.text(QStringLiteral("Selected")), QStringLiteral("Falsch"));
    }

    void markIdRange_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("marked");
        // Both ends are inclusive: 2 and 3 join marks 1 and 4, which stay.
        QTest::newRow("both ends included") << 2 << 3 << "1,2,3,4";
        // A start above the end gives an empty range, not a reversed one.
        QTest::newRow("start above end marks nothing") << 3 << 2 << "1,4";
        QTest::newRow("one ID") << 5 << 5 << "1,4,5";
        QTest::newRow("range around every ID") << -10 << 100 << "1,2,3,4,5";
    }
    void markIdRange() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, marked);
        // The Name order and the Köln filter are set first to show which of them the call keeps.
        m_table.setIndexName(QStringLiteral("Name"));
        useFilter(QStringLiteral("Ort='Köln'"));
        // In the first row, record 3 is outside the Köln filter yet still marked: the range covers
        // every record, and progress counts all five.
        Marking::markIdRange(m_table, start, end, m_record);
        QCOMPARE(markedIds(m_table), marked);
        QCOMPARE(m_progress, QStringList{QStringLiteral("Record: 5 von 5")});
        QCOMPARE(m_table.filter(), QString());
        QVERIFY(!m_table.filtered());
        // The cursor is back on the first record, not at the end as after markAll.
        QCOMPARE(m_table.recNo(), 0);
        QVERIFY(!m_table.eof());
        // Closed and opened again in the same order: adler comes first by name.
        QCOMPARE(m_table.indexName(), QStringLiteral("Name"));
        QCOMPARE(m_table.text(QStringLiteral("Name")), QStringLiteral("adler"));
    }

    void deleteMarked_data() {
        QTest::addColumn<QString>("markFirst");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("left");
        // markFirst: empty keeps init's marks 1 and 4, none unmarks all, all marks all. left is
        // allIds after deleting; progress is the texts reported.
        QTest::addColumn<QStringList>("progress");
        // The Köln filter passes 2 and 5, yet 1 and 4 are deleted: the filter does not limit the
        // deletion, and it is switched off with its text kept.
        QTest::newRow("the marked ones, filter off but kept")
            << ""
            << "Ort='Köln'"
            << "2,3,5" << QStringList{"Delete: 2"};
        // With nothing to delete, no progress text is reported.
        QTest::newRow("nothing marked") << "none"
                                        << ""
                                        << "1,2,3,4,5" << QStringList{};
        QTest::newRow("every record marked") << "all"
                                             << ""
                                             << "" << QStringList{"Delete: 5"};
    }
    void deleteMarked() {
        QFETCH(QString, markFirst);
        QFETCH(QString, filter);
        QFETCH(QString, left);
        QFETCH(QStringList, progress);
        if (markFirst == u"none")
            Marking::unmarkAll(m_table);
        else if (markFirst == u"all")
            Marking::markAll(m_table);
        useFilter(filter);
        const Marking::Result result = Marking::deleteMarked(m_table, m_record);
        QCOMPARE(allIds(m_table), left);
        // changed counts the records gone from the five: 2 in the first row, 0 and 5 in the
        // others.
        QCOMPARE(result.changed, 5 - m_table.recordCount());
        QCOMPARE(m_progress, progress);
        QCOMPARE(m_table.filter(), filter);
        QVERIFY(!m_table.filtered());
        // After deleting, the cursor is on the first remaining record, or at -1 once none remain.
        QCOMPARE(m_table.recNo(), m_table.isEmpty() ? -1 : 0);
    }

    // Deleting many records sets the secondary indexes aside; an order that needs one builds
    // it again, and the order is right.
    void largeDeleteSetsIndexesAside() {
        // Now 24006 records. The Ulm filter and markAll add 12001 marks to records 1 and 4.
        addGenerated(m_table, 24001);
        useFilter(QStringLiteral("Ort='Ulm'"));
        Marking::markAll(m_table);
        QCOMPARE(indexCount(m_table), 1);
        const Marking::Result deleted = Marking::deleteMarked(m_table);
        // The 12001 Ulm records plus records 1 and 4, which kept their marks from init.
        QCOMPARE(deleted.changed, 12003);
        QCOMPARE(indexCount(m_table), 0);
        // Asking for the Name order builds that index again, as the count going back to 1 shows.
        m_table.setIndexName(QStringLiteral("Name"));
        QCOMPARE(indexCount(m_table), 1);
        QString expected;
        // The expected last record in Name order comes from SQL. Name, then Ort, are compared
        // ignoring ASCII case, descending, with rowid as the last key. The callback returns false
        // to stop after one row.
        StoreAccess::forEachRow(
            m_table,
            QStringLiteral("SELECT Name FROM records ORDER BY Name COLLATE NOCASE "
                           "DESC, Ort COLLATE NOCASE DESC, rowid DESC LIMIT 1"),
            {}, [&](sqlite3_stmt* row) {
                expected =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
                return false;
            });
        m_table.last();
        QCOMPARE(m_table.text(QStringLiteral("Name")), expected);
        // Left are the 12000 Bonn records and init's records 2, 3 and 5.
        QCOMPARE(m_table.recordCount(), 12003);
    }

    void progressComesInBatches() {
        // Now 12006 records; 6001 of the generated ones, those with odd numbers, are in Ulm.
        addGenerated(m_table, 12001);
        useFilter(QStringLiteral("Ort='Ulm'"));
        const Marking::Result marked = Marking::markAll(m_table, m_record);
        QCOMPARE(marked.changed, 6001);
        // Reported after the first 5000 records and again at the last one.
        QCOMPARE(m_progress, (QStringList{"Markieren: 5000 von 6001", "Markieren: 6001 von 6001"}));
        QCOMPARE(m_table.recordCount(), 6001);

        m_progress.clear();
        // deleteMarked drops the filter, so it goes over all 12006 records and deletes the 6001
        // just marked plus records 1 and 4.
        const Marking::Result deleted = Marking::deleteMarked(m_table, m_record);
        QCOMPARE(deleted.visited, 12006);
        QCOMPARE(deleted.changed, 6003);
        QCOMPARE(m_progress.size(), 3);
        QCOMPARE(m_progress.last(), QStringLiteral("Delete: 6003"));
        // The 6000 Bonn records and init's records 2, 3 and 5 remain, none of them marked.
        QCOMPARE(m_table.recordCount(), 6003);
        QCOMPARE(markedIds(m_table), QString());
    }

    void markByText_data() {
        // Columns: the text looked for in every field's shown text, the marked IDs afterwards (1
        // and 4 start marked), and how many records were newly marked.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("changed");
        QTest::newRow("empty text marks nothing") << ""
                                                  << "1,4" << 0;
        // "Wahr" and "Falsch" hold an A; the empty mark of record 5 has no text.
        QTest::newRow("a is in every logical text") << "a"
                                                    << "1,2,3,4" << 2;
        // a to z match in either case, and the ö has the same case as in Köln, so records 2 and 5
        // are marked.
        QTest::newRow("a to z ignore case") << "köLN"
                                            << "1,2,4,5" << 2;
        // Ü and ü count as different letters, so Müller is not found.
        QTest::newRow("umlaut only in the same case") << "MÜLLER"
                                                      << "1,4" << 0;
        // The currency 1234,5 is shown as 1234,50, which holds 34,50.
        QTest::newRow("currency as text") << "34,50"
                                          << "1,3,4" << 1;
        // Record 2's birthday 03.07.1970 holds this text.
        QTest::newRow("date as text") << "07.1970"
                                      << "1,2,4" << 1;
        // Record 5 matches by its ID and record 3 by its Umsatz 1234,50.
        QTest::newRow("number in ID and currency") << "5"
                                                   << "1,3,4,5" << 2;
    }
    void markByText() {
        QFETCH(QString, text);
        QFETCH(QString, marked);
        QFETCH(int, changed);
        // The search runs from the current record, so the cursor is put on the first one.
        m_table.first();
        // markByText returns the number of records newly marked.
        QCOMPARE(Marking::markByText(m_table, text), changed);
        QCOMPARE(markedIds(m_table), marked);
        QVERIFY(m_table.eof());
    }

    void markByTextStartsAtTheCurrentRecord() {
        Marking::unmarkAll(m_table);
        // moveTo counts from 0, so this is record 4, Meister. Meier and Müller before it also hold
        // er but stay unmarked.
        m_table.moveTo(3);
        QCOMPARE(Marking::markByText(m_table, QStringLiteral("er")), 1);
        QCOMPARE(markedIds(m_table), QStringLiteral("4"));
        // Again at the end: only the last record is looked at, not adler in Köln.
        QVERIFY(m_table.eof());
        QCOMPARE(Marking::markByText(m_table, QStringLiteral("Köln")), 1);
        QCOMPARE(markedIds(m_table), QStringLiteral("4,5"));
    }

    void markByTextKeepsToTheFilter() {
        Marking::unmarkAll(m_table);
        // Meister in Bonn holds "er" but does not pass; the marked ones leave the filter.
        useFilter(QStringLiteral("Selected='False' AND Ort<>'Bonn'"));
        m_table.first();
        // Meier, adler and Müller hold er. Each is marked although marking takes it out of the
        // filter; Schulz does not hold er.
        QCOMPARE(Marking::markByText(m_table, QStringLiteral("er")), 3);
        QCOMPARE(markedIds(m_table), QStringLiteral("1,2,3"));
        // Only Schulz still passes.
        QCOMPARE(m_table.recordCount(), 1);
    }

    void emptyDatabaseRecreatesTheTableFromItsProfile() {
        TestInstallation installation;
        DatabaseSession session(
            Folders::forProgramDir(installation.programDir(), installation.lettersDir()));
        session.open(QStringLiteral("Database.ini"));
        Table* table = session.activeTable();
        addRecord(*table, {{"Name", "Meier"}});
        addRecord(*table, {{"Name", "Adler"}});
        const QString layout = installation.dataDir() + QStringLiteral("Database.grd");
        // A grid layout is written beside the table so that emptyDatabase can be seen to remove
        // it.
        GridLayout::write(layout, {{QStringLiteral("Name"), 80, QStringLiteral("Name"), true}});
        // The profile is read before emptying, to check afterwards that it is left unchanged byte
        // for byte.
        const QByteArray profile = installation.readBytes(QStringLiteral("Data/database.pro"));

        // The call returns the table list to open again, here with its name in lower case.
        const QString tableList = Marking::emptyDatabase(*table);
        QCOMPARE(tableList, QStringLiteral("database.ini"));
        QVERIFY(!table->isOpen());
        QVERIFY(!FileNames::exists(installation.dataDir() + QStringLiteral("database.DB")));
        QVERIFY(!QFileInfo::exists(layout));

        // Opening that list makes the table again from the unchanged profile: no records, the same
        // 17 fields, and Name at index 7.
        session.open(tableList);
        QVERIFY(session.hasOpenTable());
        QCOMPARE(session.activeTable()->recordCount(), 0);
        QCOMPARE(session.activeTable()->fieldCount(), 17);
        QCOMPARE(session.activeTable()->fields()[7].name, QStringLiteral("Name"));
        QCOMPARE(installation.readBytes(QStringLiteral("Data/database.pro")), profile);
    }

    void idRangeTexts_data() {
        // Columns: the two texts, the range afterwards, and whether readTexts threw.
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("fails");
        QTest::newRow("two numbers") << "5"
                                     << "7" << 5 << 7 << false;
        QTest::newRow("blanks around, leading zeros") << "  12 "
                                                      << "00000000013" << 12 << 13 << false;
        // Both ends of the 32-bit int range parse.
        QTest::newRow("32-bit limits") << "-2147483648"
                                       << "2147483647" << INT_MIN << INT_MAX << false;
        // A failed start leaves both ends at the 20 and 10 set before.
        QTest::newRow("start empty: neither changes") << ""
                                                      << "7" << 20 << 10 << true;
        QTest::newRow("eleven blanks") << "           "
                                       << "7" << 20 << 10 << true;
        QTest::newRow("blanks between digits") << "1 2"
                                               << "7" << 20 << 10 << true;
        QTest::newRow("start above 32 bits") << "2147483648"
                                             << "7" << 20 << 10 << true;
        // The start is set before the end is read, so a bad end keeps only its old value 10.
        QTest::newRow("only end fails: start is new") << "5"
                                                      << "abc" << 5 << 10 << true;
    }
    void idRangeTexts() {
        QFETCH(QString, startText);
        QFETCH(QString, endText);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, fails);
        // The start is above the end and unlike any parsed value, so each row can tell which ends
        // readTexts changed.
        IdRange range{20, 10};
        QString message;
        try {
            range.readTexts(startText, endText);
        } catch (const QuillonError& error) {
            message = error.message();
        }
        // A failure is recognised by the message text of the QuillonError thrown.
        QCOMPARE(message.contains(QStringLiteral("ist keine gültige ganze Zahl")), fails);
        QCOMPARE(range.start, start);
        QCOMPARE(range.end, end);
    }
};

QTEST_GUILESS_MAIN(TestMarking)
#include "TestMarking.moc"
