/*
 * Qt Test cases that write small OpenDocument text files into a temporary directory, merge them
 * with record tables through OdtMerge, and inspect the package that comes out. Most slots build
 * the source with writeOdt. A few assemble it with OdtPackage so they can control content.xml
 * exactly. Each slot merges into a second file in the same directory. It then compares the
 * result's outline, shapes, master pages or raw XML, or the Result returned by merge, against
 * expected values. The last slot checks that broken, empty or oversized sources end in a
 * QuillonError and that no output file is left behind.
 */
#include "OdtTestDocuments.h"
#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/letters/OdtPackage.h"
#include "core/letters/XmlTree.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace OdtTestDocuments;

// Each private slot is run by QTest; a slot ending in _data only supplies the rows that the slot
// of the same name reads with QFETCH.
class TestOdtMerge : public QObject {
    Q_OBJECT
private slots:
    // A field may be split by spans, «NA» plus «ME» or a lone «» in a span before «vorname»», and
    // still counts as one field. Document fields match data columns regardless of case, so NAME
    // takes the Name column and vorname takes Vorname.
    void fieldsAcrossSpansCaseAndValues() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("own.odt"));
        writeOdt(
            doc,
            R"(<text:p text:style-name="P1">«NA<text:span>ME</text:span>», <text:span>«</text:span>vorname»! «Unbekannt»</text:p>)"
            R"(<text:p>Adresse: «Str»</text:p>)"
            R"(<text:p><text:span>«Ort»</text:span> </text:p>)"
            R"(<text:p></text:p>)");
        // Names come back in order of first appearance and spelled as the document writes them,
        // including Unbekannt, which no column provides.
        QCOMPARE(OdtMerge::fieldNames(doc),
                 (QStringList{"NAME", "vorname", "Unbekannt", "Str", "Ort"}));
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        // Two records; the Ort of the first is empty, and the second leaves Vorname and Str empty.
        const OdtMerge::Result result = OdtMerge::merge(
            doc,
            data({"Name", "Vorname", "Str", "Ort"},
                 {{"Müller & <Söhne>", "Eva   Maria\tB.", "Weg 1\r\nHinterhaus", ""},
                  {"Zweiter", "", "", "Bonn"}}),
            out);
        // Plain paragraphs with no table give a letter, with one page per record, hence 2.
        QCOMPARE(result.layout, OdtMerge::Layout::Letter);
        QCOMPARE(result.pages, 2);
        // Unknown fields stay; a paragraph emptied by its fields goes, an empty one of the
        // document itself stays.
        QCOMPARE(outline(out),
                 (QStringList{"P Müller & <Söhne>, Eva __Maria\\tB.! «Unbekannt»",
                              "P Adresse: Weg 1/Hinterhaus", "P ", "break",
                              "P Zweiter, ! «Unbekannt»", "P Adresse: ", "P Bonn ", "P "}));
        // The document itself is only read.
        QCOMPARE(OdtMerge::fieldNames(doc).size(), 5);
    }

    void emptyLinesBetweenLineBreaksAndLetterTables() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("own.odt"));
        // A table whose cells hold different fields lays out a letter, it is no label sheet.
        writeOdt(
            doc,
            R"(<table:table table:name="Kopf"><table:table-row>)"
            R"(<table:table-cell><text:p>«Name»<text:line-break/>«Zusatz»<text:line-break/><text:span>«Str»</text:span><text:line-break/>Fest</text:p></table:table-cell>)"
            R"(<table:table-cell><text:p>Nr. «ID»</text:p></table:table-cell>)"
            R"(</table:table-row></table:table>)"
            R"(<text:p>«Name»<text:line-break/>«Zusatz»</text:p>)");
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        const OdtMerge::Result result = OdtMerge::merge(
            doc, data({"Name", "Zusatz", "Str", "ID"}, {{"Meier", "", "Weg 1", "7"}}), out);
        QCOMPARE(result.layout, OdtMerge::Layout::Letter);
        // Zusatz is empty, so its line and one of the two line breaks around it vanish:
        // «Name»/«Zusatz»/«Str»/Fest becomes Meier/Weg 1/Fest. In the last paragraph the trailing
        // break goes with it, leaving Meier.
        QCOMPARE(outline(out),
                 (QStringList{"T Kopf", "C", "P Meier/Weg 1/Fest", "C", "P Nr. 7", "P Meier"}));
    }

    void pageBreakBeforeAList() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("own.odt"));
        writeOdt(
            doc,
            R"(<text:list><text:list-item><text:p>«Name»</text:p></text:list-item></text:list>)");
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}}), out);
        // A list carries no break of its own: an empty paragraph in front of it does, with a
        // style name the document does not use yet.
        QCOMPARE(outline(out), (QStringList{"P A", "break", "P ", "P B"}));
        // The raw content.xml is searched because the outline does not show style names.
        const QByteArray content = OdtPackage::read(out).entry(QStringLiteral("content.xml"));
        // The first numbered page style name is declared exactly once, and the inserted break
        // paragraph is an empty paragraph that uses the second numbered name.
        QCOMPARE(content.count("style:name=\"QuillonPage1\""), 1);
        QVERIFY(content.contains("<text:p text:style-name=\"QuillonPage2\"/>"));
    }

    // The label table has 2 columns and 3 rows, the last two coming from one row repeated twice,
    // so a sheet has 6 cells. Only the first cell holds a field.
    void firstCellOnlyRepeatsOverTheSheet() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("labels.odt"));
        writeOdt(
            doc,
            R"(<text:p/><table:table table:name="L"><table:table-column table:number-columns-repeated="2"/>)"
            R"(<table:table-row><table:table-cell><text:p>«Name»</text:p></table:table-cell><table:table-cell/></table:table-row>)"
            R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2"><text:p/></table:table-cell></table:table-row>)"
            R"(</table:table>)");
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}}),
                        out);
        // With 7 records, A to F fill the 6 cells of the first sheet. G opens a copy renamed L_2
        // after a break, and its other 5 cells stay empty. Repeated rows and cells appear here as
        // single cells, and the empty paragraph before the table appears only ahead of the first
        // sheet.
        QCOMPARE(outline(out),
                 (QStringList{"P ", "T L", "C", "P A", "C",     "P B",   "C", "P C", "C", "P D",
                              "C",  "P E", "C", "P F", "break", "T L_2", "C", "P G", "C", "P ",
                              "C",  "P ",  "C", "P ",  "C",     "P ",    "C", "P "}));
    }

    // The logo frame is anchored to page 1, and the address table has one filled and one empty
    // cell.
    void letterAroundAnAddressTableWithShapesOnThePage() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("brief.odt"));
        // An address field with one filled and one empty cell, with the letter around it, is
        // a letter; the logo anchored to page 1 stands on each letter's own page.
        writeOdt(
            doc,
            R"(<draw:frame draw:name="Logo" text:anchor-type="page" text:anchor-page-number="1"><draw:text-box><text:p>Logo</text:p></draw:text-box></draw:frame>)"
            R"(<table:table table:name="Adresse" table:style-name="T1"><table:table-row>)"
            R"(<table:table-cell><text:p>«Name»</text:p></table:table-cell><table:table-cell><text:p/></table:table-cell>)"
            R"(</table:table-row></table:table>)"
            R"(<text:p>Sehr geehrte Damen und Herren,</text:p>)");
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        // Three records give three letters, each on its own page.
        const OdtMerge::Result result =
            OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}, {"C"}}), out);
        QCOMPARE(result.layout, OdtMerge::Layout::Letter);
        QCOMPARE(result.pages, 3);
        QStringList expected;
        const QStringList names = {"A", "B", "C"};
        expected << "P Logo";
        // For i = 1 the loop adds a break and the table copy Adresse_2; the first letter keeps the
        // name Adresse. Each letter holds its name cell, the empty cell and the greeting
        // paragraph.
        for (int i = 0; i < names.size(); ++i) {
            if (i > 0)
                expected << "break" << QStringLiteral("T Adresse_%1").arg(i + 1);
            else
                expected << "T Adresse";
            expected << "C"
                     << "P " + names[i] << "C"
                     << "P "
                     << "P Sehr geehrte Damen und Herren,";
        }
        QCOMPARE(outline(out), expected);
        // The first letter keeps the page anchor. Later copies of the frame are anchored to their
        // letter's first paragraph, shown here by its text, and renamed Logo_2 and Logo_3.
        QCOMPARE(shapes(out),
                 (QStringList{"page 1:Logo", "paragraph B:Logo_2", "paragraph C:Logo_3"}));
    }

    // The shapes of a later letter's first page go with its first paragraph; those on
    // later pages move on by the pages one letter takes as saved: the page breaks the
    // layout marked or the styles force, and shapes on later pages.
    void shapesMoveByThePagesOfACopy_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("anchors");
        const QByteArray first =
            R"(<draw:frame text:anchor-type="page" text:anchor-page-number="1"/>)";
        const QByteArray second =
            R"(<draw:frame text:anchor-type="page" text:anchor-page-number="2"/>)";
        // One page per copy: the page-1 frame of the second letter moves to that letter's
        // paragraph B.
        QTest::newRow("one page") << first + "<text:p>«Name»</text:p>"
                                  << QStringList{"page 1", "paragraph B"};
        // A frame on page 2 makes one copy span 2 pages. The second letter's page-2 frame
        // therefore lands on page 2 + 2 = 4, while its page-1 frame goes to paragraph B.
        QTest::newRow("shape on page 2")
            << first + second + "<text:p>«Name»</text:p>"
            << QStringList{"page 1", "page 2", "page 4", "paragraph B"};
        // One soft page break plus the style Neu, which forces a break before Seite 3, make a copy
        // span 3 pages. The page-2 frame of the second letter moves to 2 + 3 = 5. No frame sits on
        // page 1, so no paragraph anchor appears.
        QTest::newRow("page breaks of both kinds")
            << second + "<text:p>«Name»</text:p><text:soft-page-break/><text:p>Seite 2</text:p>" +
                   R"(<text:p text:style-name="Neu">Seite 3</text:p>)"
            << QStringList{"page 2", "page 5"};
    }
    // The package is built by hand so that the style Neu, with fo:break-before page, can be
    // spliced into the automatic styles ahead of their closing tag.
    void shapesMoveByThePagesOfACopy() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, anchors);
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("brief.odt"));
        OdtPackage package;
        package.setEntry(QStringLiteral("mimetype"), OdtPackage::textMimeType());
        QByteArray content = kContentStart + body + kContentEnd;
        content.replace(
            "</office:automatic-styles>",
            R"(<style:style style:name="Neu" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style></office:automatic-styles>)");
        package.setEntry(QStringLiteral("content.xml"), content);
        package.write(doc);
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}}), out);
        QCOMPARE(shapes(out), anchors);
    }

    // A field the reader sees, such as a date, makes the page more than a label sheet.
    void addressFieldWithADateIsALetter() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("brief.odt"));
        writeOdt(
            doc,
            R"(<table:table table:name="Adresse"><table:table-row>)"
            R"(<table:table-cell><text:p>«Name»</text:p></table:table-cell><table:table-cell/>)"
            R"(</table:table-row></table:table><text:p><text:date>11.12.2026</text:date></text:p>)");
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        // A table with one filled and one empty cell would be a label sheet on its own; the date
        // field beside it turns the page into a letter, one page per record.
        const OdtMerge::Result result = OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}}), out);
        QCOMPARE(result.layout, OdtMerge::Layout::Letter);
        QCOMPARE(result.pages, 2);
    }

    // Fields in the headers and footers of the master pages the letter uses: each letter
    // gets copies of them with its values; other master pages stay as they are.
    void headersAndFootersPerLetter() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("brief.odt"));
        writeOdt(
            doc, R"(<text:p text:style-name="P1">Text für «Name»</text:p>)",
            OdtPackage::textMimeType(),
            R"(<style:master-page style:name="Standard" style:next-style-name="Folge"><style:header><text:p>Kunde: «Name»</text:p><text:p>«Zusatz»</text:p></style:header></style:master-page>)"
            R"(<style:master-page style:name="Folge"><style:footer><text:p>Seite für «Name»</text:p></style:footer></style:master-page>)"
            R"(<style:master-page style:name="Quer"><style:header><text:p>«Name» quer</text:p></style:header></style:master-page>)");
        // Zusatz occurs only in a header, yet it is listed. The second Name, in Quer, adds no
        // duplicate.
        QCOMPARE(OdtMerge::fieldNames(doc), (QStringList{"Name", "Zusatz"}));
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        const OdtMerge::Result result =
            OdtMerge::merge(doc, data({"Name", "Zusatz"}, {{"A", ""}, {"B", "x"}}), out);
        QVERIFY(result.headersMerged);
        // The originals stay untouched, and Quer is not copied. Each record gets Standard_n and
        // Folge_n with n counting from 1, and each Standard copy's next style points to its own
        // Folge copy. For record A the empty Zusatz paragraph disappears, giving Kunde: A instead
        // of Kunde: A|.
        QCOMPARE(masterPages(out),
                 (QStringList{"Standard>Folge: Kunde: «Name»|«Zusatz»", "Folge>: Seite für «Name»",
                              "Quer>: «Name» quer", "Standard_1>Folge_1: Kunde: A",
                              "Folge_1>: Seite für A", "Standard_2>Folge_2: Kunde: B|x",
                              "Folge_2>: Seite für B"}));
        // Each letter starts on its own copy of the first master page.
        QCOMPARE(startedMasters(out), (QStringList{"Standard_1", "Standard_2"}));
        QCOMPARE(outline(out), (QStringList{"P Text für A", "break", "P Text für B"}));
    }

    // Fields the cells do not hold (a covered cell of a merged pair, a paragraph between the
    // rows) make the table part of a letter, never a sheet of labels without a label.
    void fieldsOutsideTheCellsMakeALetter_data() {
        // Rows for fieldsOutsideTheCellsMakeALetter further below; each puts «Name» somewhere no
        // ordinary cell holds it.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("covered cell")
            << QByteArray(
                   R"(<table:table table:name="T"><table:table-row>)"
                   R"(<table:table-cell table:number-columns-spanned="2"><text:p/></table:table-cell>)"
                   R"(<table:covered-table-cell><text:p>«Name»</text:p></table:covered-table-cell>)"
                   R"(</table:table-row><table:table-row><table:table-cell/><table:table-cell/>)"
                   R"(</table:table-row></table:table>)")
            << QStringList{"T T",   "C", "P ", "P A", "C", "C", "break",
                           "T T_2", "C", "P ", "P B", "C", "C"};
        QTest::newRow("paragraph between the rows")
            << QByteArray(R"(<table:table table:name="T"><text:p>«Name»</text:p>)"
                          R"(<table:table-row><table:table-cell/><table:table-cell/>)"
                          R"(</table:table-row></table:table>)")
            << QStringList{"T T", "P A", "C", "C", "break", "T T_2", "P B", "C", "C"};
        QTest::newRow("paragraph in a row")
            << QByteArray(
                   R"(<table:table table:name="T"><table:table-row><text:p>«Name»</text:p>)"
                   R"(<table:table-cell/><table:table-cell/></table:table-row></table:table>)")
            << QStringList{"T T", "P A", "C", "C", "break", "T T_2", "P B", "C", "C"};
    }
    // 1 + 999 cells in the first row and 999 rows of 1000 cells make 1000 + 999 × 1000 = 1,000,000
    // cells once written out.
    void repeatsBeyondAnySheetMakeALetter() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("tabelle.odt"));
        // Written out, a million cells: far more than any sheet of labels.
        writeOdt(
            doc,
            R"(<table:table table:name="T"><table:table-row><table:table-cell><text:p>«Name»</text:p></table:table-cell>)"
            R"(<table:table-cell table:number-columns-repeated="999"/></table:table-row>)"
            R"(<table:table-row table:number-rows-repeated="999"><table:table-cell table:number-columns-repeated="1000"/></table:table-row></table:table>)");
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        const OdtMerge::Result result = OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}}), out);
        QCOMPARE(result.layout, OdtMerge::Layout::Letter);
        QCOMPARE(result.pages, 2);
    }

    // Whichever place holds the field, the table is copied per record as a letter, the copy is
    // renamed T_2, and the field is filled where it stands.
    void fieldsOutsideTheCellsMakeALetter() {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("tabelle.odt"));
        writeOdt(doc, table);
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        const OdtMerge::Result result = OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}}), out);
        QCOMPARE(result.layout, OdtMerge::Layout::Letter);
        QCOMPARE(result.pages, 2);
        QCOMPARE(outline(out), expected);
    }

    // A document that never declared the prefixes of page breaks still merges into
    // well-formed parts.
    void prefixesTheMergeAddsAreDeclared() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("Knapp.odt"));
        OdtPackage package;
        package.setEntry(QStringLiteral("mimetype"), OdtPackage::textMimeType());
        package.setEntry(
            QStringLiteral("content.xml"),
            R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text><text:p>«Name»</text:p></office:text></office:body></office:document-content>)");
        package.write(doc);
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        OdtMerge::merge(doc, data({QStringLiteral("Name")}, {{"Meier"}, {"Adler"}}), out);
        const XmlNode content = part(out, QStringLiteral("content.xml"));
        // The merged root must declare fo with the standard XSL-FO-compatible namespace URI.
        QCOMPARE(content.attribute(QStringLiteral("xmlns:fo")),
                 QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"));
    }

    // Each row names a kind of broken source that the slot below builds.
    void badDocumentsAreRefused_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("no zip") << QByteArray("text");
        QTest::newRow("spreadsheet mimetype") << QByteArray("mimetype");
        QTest::newRow("broken content.xml") << QByteArray("xml");
        QTest::newRow("nested 30000 deep") << QByteArray("deep");
        QTest::newRow("no merge field") << QByteArray("nofield");
        // Small archives that unpack to more than any letter holds.
        QTest::newRow("a million empty paragraphs") << QByteArray("paragraphs");
        QTest::newRow("33 Mi characters of text") << QByteArray("text size");
        QTest::newRow("content.xml beyond 64 MiB") << QByteArray("entry size");
    }
    // Each kind builds its source differently. The merge must then throw a QuillonError instead of
    // returning, and no output file may exist afterwards.
    void badDocumentsAreRefused() {
        QFETCH(QByteArray, kind);
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("bad.odt"));
        if (kind == "text") {
            QFile file(doc);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kein Archiv");
        } else if (kind == "mimetype") {
            writeOdt(doc, "<text:p>«Name»</text:p>",
                     "application/vnd.oasis.opendocument.spreadsheet");
        } else if (kind == "xml") {
            // The closing tag does not match the open paragraph, so content.xml is not
            // well-formed.
            writeOdt(doc, "<text:p>«Name»</text:span>");
        } else if (kind == "deep") {
            // Thirty thousand spans nested inside each other after a valid field paragraph.
            writeOdt(doc, "<text:p>«Name»</text:p>" + QByteArray("<text:span>").repeated(30000) +
                              QByteArray("</text:span>").repeated(30000));
        } else if (kind == "paragraphs") {
            // One field paragraph followed by 1,000,000 empty paragraphs: small when zipped, huge
            // once unpacked.
            writeOdt(doc, "<text:p>«Name»</text:p>" + QByteArray("<text:p/>").repeated(1'000'000));
        } else if (kind == "text size") {
            // 33 × 1024 × 1024 = 34,603,008 characters of text in a single paragraph.
            writeOdt(doc, "<text:p>«Name»" + QByteArray(33 * 1024 * 1024, 'x') + "</text:p>");
        } else if (kind == "entry size") {
            // 64 MiB of spaces push content.xml past 64 × 1024 × 1024 = 67,108,864 bytes.
            writeOdt(doc, "<text:p>«Name»</text:p>" + QByteArray(64 * 1024 * 1024, ' '));
        } else {
            writeOdt(doc, "<text:p>Ohne Felder</text:p>");
        }
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        try {
            OdtMerge::merge(doc, data({"Name"}, {{"A"}}), out);
            QFAIL("merged");
        } catch (const QuillonError& error) {
            // The nofield source is valid but has no fields, so it gets its own message; every
            // other kind is reported as no valid OpenDocument. On failure the actual message is
            // printed.
            QVERIFY2(error.message().contains(kind == "nofield"
                                                  ? QStringLiteral("keine Seriendruckfelder")
                                                  : QStringLiteral("kein gültiges OpenDocument")),
                     qPrintable(error.message()));
        }
        // A refused merge must not leave a partial output file behind.
        QVERIFY(!QFileInfo::exists(out));
    }
};

// Runs the slots with a non-GUI application object; the moc include supplies the code that
// Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOdtMerge)
#include "TestOdtMerge.moc"
