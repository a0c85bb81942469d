/*
 * Tests RecordSearch, which steps through a table looking for a term in each record's field texts.
 * Each hit is reported as three lines: the ID, the Name, and the matching field's text. init
 * builds five records in a table of its own, and run() drives step() while checking that the
 * cursor sits on each hit and at eof after each miss. The rows cover case rules, filter and index
 * order, hits far into a large table, which field is reported, and the state kept from one step to
 * the next.
 */
#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"
#include "core/records/RecordSearch.h"

#include <QTest>

namespace {

// Joins the three lines with |, so a miss reads as its message followed by two empty lines, as in
// Kein Ergebnis gefunden!||.
QString shown(const RecordSearch::Result& result) {
    return QStringList{result.line1, result.line2, result.line3}.join(u'|');
}

} // namespace

class TestRecordSearch : public QObject {
    Q_OBJECT

    TestInstallation m_installation;
    Table m_table;

    // Every added record sets all four text fields; Umsatz stays empty unless one is given.
    void add(const QString& name, const QString& ort, const QString& selected,
             const QString& umsatz = {}) {
        m_table.append();
        m_table.setText(QStringLiteral("Name"), name);
        m_table.setText(QStringLiteral("Ort"), ort);
        m_table.setText(QStringLiteral("Selected"), selected);
        m_table.setText(QStringLiteral("Umsatz"), umsatz);
        m_table.post();
    }

    // Runs the steps and checks that every hit leaves the table on the record it shows.
    QStringList run(RecordSearch& search, int steps) {
        QStringList results;
        for (int i = 0; i < steps; ++i) {
            const RecordSearch::Result result = search.step(m_table);
            if (result.hit) {
                // A hit must name the current record's ID in its first line, carry the table's
                // bookmark and not leave the table at eof.
                if (result.line1 != QStringLiteral("ID = ") + m_table.text(QStringLiteral("ID")) ||
                    result.bookmark != m_table.bookmark() || m_table.eof())
                    results.append(QStringLiteral("table not on the hit"));
            } else if (result.line2 != QString() || !m_table.eof()) {
                // The note goes in before the shown result, so the expected list no longer
                // matches.
                results.append(QStringLiteral("table not at its end"));
            }
            results.append(shown(result));
        }
        return results;
    }

private slots:
    void init() {
        TableDefinition definition;
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("Name"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Ort"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Umsatz"), FieldKind::Currency, 0, false);
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        definition.addIndex(QStringLiteral("Name"), QStringLiteral("Name"), false);
        createAndOpen(m_table, m_installation.dataDir() + QStringLiteral("suche.DB"), definition);
        // IDs 1 to 5 in this order; only Müller is marked and only Schmidt has an Umsatz.
        add(QStringLiteral("Meier"), QStringLiteral("Berlin"), QStringLiteral("Falsch"));
        add(QStringLiteral("Adler"), QStringLiteral("Köln"), QStringLiteral("Falsch"));
        add(QStringLiteral("Müller"), QStringLiteral("Bonn"), QStringLiteral("Wahr"));
        add(QStringLiteral("Meister"), QStringLiteral("Köln"), QStringLiteral("Falsch"));
        add(QStringLiteral("Schmidt"), QStringLiteral("Ulm"), QStringLiteral("Falsch"),
            QStringLiteral("1234,5"));
    }
    void cleanup() { closeAndReset(m_table); }

    void steps_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("results");
        // The first message is a miss with no hit before it; the second follows a hit. Each
        // repeats on further steps.
        const QString none = QStringLiteral("Kein Ergebnis gefunden!||");
        const QString noFurther = QStringLiteral("Kein weiteres Ergebnis gefunden!||");
        // köln matches Köln whatever the case, in records 2 and 4; the third line is the matching
        // field's text.
        QTest::newRow("two hits, then no further ones")
            << "köln"
            << ""
            << ""
            << QStringList{"ID = 2|Name = Adler|Köln", "ID = 4|Name = Meister|Köln", noFurther,
                           noFurther};
        QTest::newRow("nothing found") << "Zürich"
                                       << ""
                                       << "" << QStringList{none, none};
        QTest::newRow("empty term finds nothing") << ""
                                                  << ""
                                                  << "" << QStringList{none};
        // Meier's Name and Ort hold no a, so its Selected text Falsch is the hit.
        QTest::newRow("a is in the logical text")
            << "a"
            << ""
            << "" << QStringList{"ID = 1|Name = Meier|Falsch"};
        // The currency 1234,5 is compared as its shown text 1234,50.
        QTest::newRow("number as text")
            << "4,5"
            << ""
            << "" << QStringList{"ID = 5|Name = Schmidt|1234,50", noFurther};
        QTest::newRow("umlaut in another case") << "MÜLLER"
                                                << ""
                                                << "" << QStringList{none};
        // The ü has the same case as in Müller, and LLER differs only in a to z, so Name matches.
        QTest::newRow("a to z in another case")
            << "müLLER"
            << ""
            << "" << QStringList{"ID = 3|Name = Müller|Müller", noFurther};
        // Ort='Köln' passes Adler and Meister; only Meister holds ei.
        QTest::newRow("only records passing the filter")
            << "ei"
            << "Ort='Köln'"
            << "" << QStringList{"ID = 4|Name = Meister|Meister", noFurther};
        // With the Name index the hits come in alphabetical order; Schmidt lacks er, so a miss
        // follows Müller.
        QTest::newRow("in the current order")
            << "er"
            << ""
            << "Name"
            << QStringList{"ID = 2|Name = Adler|Adler", "ID = 1|Name = Meier|Meier",
                           "ID = 4|Name = Meister|Meister", "ID = 3|Name = Müller|Müller",
                           noFurther};
        // After a hit on the last record, every further step misses.
        QTest::newRow("hit on the last record, then the end")
            << "Ulm"
            << ""
            << "" << QStringList{"ID = 5|Name = Schmidt|Ulm", noFurther, noFurther};
    }
    void steps() {
        QFETCH(QString, term);
        QFETCH(QString, filter);
        QFETCH(QString, index);
        QFETCH(QStringList, results);
        // An empty index name gives the primary order, as the farHitsInEitherOrder rows use it.
        m_table.setIndexName(index);
        if (!filter.isEmpty()) {
            m_table.setFilter(filter);
            m_table.setFiltered(true);
        }
        RecordSearch search;
        // setTerm is given the table; stateBetweenSteps shows that this puts the cursor on the
        // first record.
        search.setTerm(term, &m_table);
        QCOMPARE(run(search, results.size()), results);
    }

    // Hits beyond the records looked at one by one come from the pass over the table.
    void farHitsInEitherOrder_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("primary order") << "" << QStringList{"Zeta", "Alpha", ""};
        QTest::newRow("by name") << "Name" << QStringList{"Alpha", "Zeta", ""};
    }
    void farHitsInEitherOrder() {
        QFETCH(QString, index);
        QFETCH(QStringList, names);
        // 3000 more records follow init's five, so i becomes ID i + 5: Zeta at 305 and Alpha at
        // 2905 are the only Zielort records.
        StoreAccess::execute(
            m_table,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO records (Name, Ort, Selected) SELECT CASE i WHEN 300 THEN 'Zeta' WHEN "
                "2900 THEN 'Alpha' ELSE 'Nr' || i END, CASE WHEN i IN (300, 2900) THEN 'Zielort' "
                "ELSE 'Bonn' END, 0 FROM n"));
        // Refreshed so the table sees the rows inserted directly into the store.
        m_table.refresh();
        m_table.setIndexName(index);
        RecordSearch search;
        // In primary order Zeta (305) comes before Alpha (2905); by Name, Alpha comes first. The
        // third step finds nothing more.
        search.setTerm(QStringLiteral("zielort"), &m_table);
        QStringList found;
        for (int i = 0; i < names.size(); ++i) {
            const RecordSearch::Result result = search.step(m_table);
            // A miss is kept as an empty name.
            found.append(result.hit ? m_table.text(QStringLiteral("Name")) : QString());
        }
        QCOMPARE(found, names);
    }

    // The matching field as the search reports it, for a term in one long Ort text: the
    // places around the eight-byte steps and the end of the text, and fields that cannot
    // hold the term being left out while those that can are still looked at.
    void matchingField_data() {
        // Columns: the Ort text of the added record, the term, and the name of the field reported,
        // or empty when there is no hit.
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("field");
        // 18 bytes: two full eight-byte steps and a rest of two.
        const QString ort = QStringLiteral("abcdefgHIjklmnoxyz");
        QTest::newRow("at the start") << ort << "ABC"
                                      << "Ort";
        // ghij lies on bytes 6 to 9, across the first step; HI differs from hi only in case.
        QTest::newRow("across the first step") << ort << "ghij"
                                               << "Ort";
        QTest::newRow("at the end") << ort << "XYZ"
                                    << "Ort";
        // xyza would run one byte past the end of the text.
        QTest::newRow("longer than the rest") << ort << "xyza"
                                              << "";
        // Many starts on m that fail come before the match at the end.
        QTest::newRow("first letter repeated") << "mmmmmmmmmmmmmMmmx"
                                               << "mmx"
                                               << "Ort";
        // Ü is a two-byte letter and only a to z ignore case, so ü-weg misses Ü-Weg.
        QTest::newRow("first byte not a letter") << "12-34 56 Ü-Weg"
                                                 << "ü-weg"
                                                 << "";
        // Ü has the same case and -WEG differs only in a to z, so this is a hit.
        QTest::newRow("umlaut first, same case") << "12-34 56 Ü-Weg"
                                                 << "Ü-WEG"
                                                 << "Ort";
        // The added record is ID 6, so 6 is found in the number field.
        QTest::newRow("number field") << "Bonn"
                                      << "6"
                                      << "ID";
        // AHR matches Wahr ignoring case.
        QTest::newRow("logical field") << "Bonn"
                                       << "AHR"
                                       << "Selected";
        QTest::newRow("no field can hold it") << "Bonn"
                                              << "Wahrheit"
                                              << "";
        // Every length of the rest behind the last full eight bytes, which is read as one
        // word: the term ending on the last byte, and a term running past it.
        for (int length = 1; length <= 16; ++length) {
            // length - 1 a's followed by Q. For length 9, eight a's fill one step and Q is the
            // one-byte rest.
            const QString ort = QString(length - 1, u'a') + u'Q';
            QTest::addRow("term at the end of %d bytes", length)
                << ort << "aq" << (length > 1 ? "Ort" : "");
            QTest::addRow("term past the end of %d bytes", length) << ort << "qa"
                                                                   << "";
        }
        // Seven a's, then Ü on bytes 7 and 8, so the letter spans the first step; the lower-case ü
        // misses it.
        QTest::newRow("two-byte letter across the step") << "aaaaaaaÜber"
                                                         << "üBER"
                                                         << "";
        QTest::newRow("two-byte letter across the step, same case") << "aaaaaaaÜber"
                                                                    << "Üb"
                                                                    << "Ort";
    }
    void matchingField() {
        QFETCH(QString, ort);
        QFETCH(QString, term);
        QFETCH(QString, field);
        // The record to search is added last, so it gets ID 6 and the other records play no part.
        add(QStringLiteral("Zander"), ort, QStringLiteral("Wahr"));
        RecordSearch search;
        // No table is passed, so the cursor is put on the added record by hand.
        search.setTerm(term, nullptr);
        m_table.last();
        const RecordSearch::Result result = search.step(m_table);
        // result.field is an index into the table's fields, and the name found there is compared.
        QCOMPARE(result.hit ? m_table.fields()[result.field].name : QString(), field);
    }

    void stateBetweenSteps() {
        RecordSearch search;
        search.setTerm(QStringLiteral("köln"), &m_table);
        QCOMPARE(search.step(m_table).line1, QStringLiteral("ID = 2"));
        // foundBefore tells that this term has already had a hit.
        QVERIFY(search.foundBefore());
        // Shown again with the same term: the search goes on at the current record.
        search.restart();
        QVERIFY(!search.foundBefore());
        // The current record is looked at again, so ID 2 is reported once more.
        QCOMPARE(search.step(m_table).line1, QStringLiteral("ID = 2"));
        QCOMPARE(search.step(m_table).line1, QStringLiteral("ID = 4"));
        // A new term starts again at the first record.
        search.setTerm(QStringLiteral("Meier"), &m_table);
        // setTerm with the table puts the cursor back on record 0.
        QCOMPARE(m_table.recNo(), 0);
        QCOMPARE(search.step(m_table).line1, QStringLiteral("ID = 1"));

        m_table.close();
        // A closed table makes step throw rather than return a miss.
        QVERIFY_THROWS_EXCEPTION(QuillonError, search.step(m_table));
    }
};

QTEST_GUILESS_MAIN(TestRecordSearch)
#include "TestRecordSearch.moc"
