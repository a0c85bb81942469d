/*
 * Tests ComputedFields' two derived values, the letter salutation line and the address block. Each
 * is first tested as a pure function over table-driven rows and then through
 * OdtMerge::mergeContent, where both act as extra merge fields. Each _data slot declares columns
 * and rows that QTest passes one at a time to the slot of the same name, which reads them with
 * QFETCH. mergedParagraphs wraps a paragraph in minimal content.xml, merges it and returns one
 * string per resulting paragraph, so the number of records shows as the list length.
 */
#include "core/letters/ComputedFields.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/letters/XmlTree.h"

#include <QTest>

using ComputedFields::Address;
// Registers Address with Qt's meta-type system, which QTest::addColumn<Address> and QFETCH need.
Q_DECLARE_METATYPE(ComputedFields::Address)

namespace {

// The merged text of a one-paragraph document per record, line breaks as "/".
QStringList mergedParagraphs(const QByteArray& paragraph, const MergeData& data) {
    // Only the office and text namespaces are declared, so a test paragraph may use only text:
    // elements.
    XmlNode content = XmlTree::parse(
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text><text:p>)" +
            paragraph + "</text:p></office:text></office:body></office:document-content>",
        QStringLiteral("content.xml"));
    // The test expects one paragraph per record afterwards, so two records give two strings.
    OdtMerge::mergeContent(content, data);
    QStringList texts;
    for (const XmlNode& p : content.child(u"office:body")->child(u"office:text")->children) {
        QString text;
        for (const XmlNode& c : p.children)
            text += c.is(u"text:line-break") ? QStringLiteral("/") : c.text;
        texts << text;
    }
    return texts;
}

} // namespace

class TestComputedFields : public QObject {
    Q_OBJECT
private slots:
    // Rows cover: a salutation formula gets the trimmed name and a comma; a formula for a company
    // or a group takes no name; a family with no name, or no salutation, falls back to "Sehr
    // geehrte Damen und Herren,"; a bare term such as "Herrn" or "Frau Prof." is expanded into a
    // full formula; "Firma" gives the general formula; and a formula that already ends in a comma
    // is kept without the name.
    void letterSalutation_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("formula with title") << "Sehr geehrter Herr Dr."
                                            << "Meier"
                                            << "Sehr geehrter Herr Dr. Meier,";
        QTest::newRow("formula, spaces around") << " Sehr geehrte Frau "
                                                << " Schulz "
                                                << "Sehr geehrte Frau Schulz,";
        QTest::newRow("complete formula of a company, with its name")
            << "Sehr geehrte Damen und Herren"
            << "Weiß & Söhne GmbH"
            << "Sehr geehrte Damen und Herren,";
        QTest::newRow("complete formula of one's own, no name needed") << "Liebe Mitglieder"
                                                                       << ""
                                                                       << "Liebe Mitglieder,";
        QTest::newRow("family without a name") << "Sehr geehrte Familie"
                                               << ""
                                               << "Sehr geehrte Damen und Herren,";
        QTest::newRow("no salutation") << ""
                                       << "Dvořák 07"
                                       << "Sehr geehrte Damen und Herren,";
        QTest::newRow("bare term no formula replaced") << "Herrn"
                                                       << "Meier"
                                                       << "Sehr geehrter Herr Meier,";
        QTest::newRow("bare term with title") << "Frau Prof."
                                              << "Adler"
                                              << "Sehr geehrte Frau Prof. Adler,";
        QTest::newRow("bare company term") << "Firma"
                                           << "Weiß & Söhne GmbH"
                                           << "Sehr geehrte Damen und Herren,";
        QTest::newRow("formula with its own comma") << "Hallo,"
                                                    << "Meier"
                                                    << "Hallo,";
    }

    void letterSalutation() {
        QFETCH(QString, formula);
        QFETCH(QString, name);
        QFETCH(QString, line);
        QCOMPARE(ComputedFields::letterSalutation(formula, name), line);
    }

    // The formula is cut back to its term, so "Sehr geehrter Herr Dr." gives "Herrn Dr.". The
    // country is left out for "Deutschland" and "de" and written in capitals otherwise, and empty
    // lines are dropped.
    void addressLines_data() {
        QTest::addColumn<Address>("address");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("person in Germany")
            << Address{"Sehr geehrter Herr Dr.",
                       "Hans",
                       "Meier",
                       "",
                       "Weg 1",
                       "12345",
                       "Berlin",
                       "Deutschland"}
            << QStringList{"Herrn Dr. Hans Meier", "Weg 1", "12345 Berlin"};
        QTest::newRow("company with a contact, abroad")
            << Address{"Sehr geehrte Damen und Herren",
                       "",
                       "Weiß & Söhne GmbH",
                       "z. Hd. Frau Schulz",
                       "Ring 2",
                       "1010",
                       "Wien",
                       "Österreich"}
            << QStringList{"Weiß & Söhne GmbH", "z. Hd. Frau Schulz", "Ring 2", "1010 Wien",
                           "ÖSTERREICH"};
        // With no name there is also no term line, so only street and place remain.
        QTest::newRow("no name: no term either, empty lines left out")
            << Address{"Sehr geehrte Familie", "", "", "", "Dorfplatz 3", "", "Dorf", "de"}
            << QStringList{"Dorfplatz 3", "Dorf"};
        QTest::newRow("bare term")
            << Address{"Frau", "", "Adler", "", "", "", "", ""} << QStringList{"Frau Adler"};
    }

    void addressLines() {
        QFETCH(Address, address);
        QFETCH(QStringList, lines);
        QCOMPARE(ComputedFields::addressLines(address), lines);
    }

    // The merge offers both beside the data's fields, in any letter case; a field of the
    // data with such a name is the data's, and other unknown names stay as they are.
    void mergeLooksThemUp() {
        // The second record is all empty, so the address gives nothing and the salutation falls
        // back to the general formula.
        MergeData data;
        data.fieldNames = {"Anrede", "Name", "Vorname", "Str", "PLZ", "Ort"};
        data.records = {{"Sehr geehrter Herr", "Meier", "Hans", "Weg 1", "12345", "Berlin"},
                        {"", "", "", "", "", ""}};
        // One paragraph holding three fields separated by "|": the address lines are joined with
        // "/", «briefanrede» is found despite its lower case, and «Unbekannt» stays literally.
        QCOMPARE(mergedParagraphs("«Anschrift»|«briefanrede» «Unbekannt»", data),
                 (QStringList{"Herrn Hans Meier/Weg 1/12345 Berlin|Sehr geehrter Herr Meier, "
                              "«Unbekannt»",
                              "|Sehr geehrte Damen und Herren, «Unbekannt»"}));
        // Once the data has its own field named Anschrift, its value "eigene" replaces the
        // computed address; the record now has seven values for seven names.
        data.fieldNames.append(QStringLiteral("Anschrift"));
        data.records = {{"Sehr geehrter Herr", "Meier", "Hans", "", "", "", "eigene"}};
        QCOMPARE(mergedParagraphs("«Anschrift»", data), QStringList{"eigene"});
    }
};

QTEST_GUILESS_MAIN(TestComputedFields)
#include "TestComputedFields.moc"
