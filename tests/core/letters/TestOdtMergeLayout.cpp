/*
 * Tests of OdtMerge::mergeContent on a content.xml tree held in memory, with no package or file
 * involved. Body fragments are built with the cell, row and table helpers and wrapped between
 * kContentStart and kContentEnd. They are parsed with XmlTree::parse and merged with a MergeData
 * filled in directly. The checks cover the choice between label sheet and letter with its page
 * count, moving the top margin when the first address line is dropped, and the report of addresses
 * too long for their label or frame. mergeContent changes the tree in place, so a slot parses
 * again before a second merge.
 */
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/letters/XmlTree.h"

#include <QTest>

using Layout = OdtMerge::Layout;

namespace {

// The root declares no fo or svg prefix, so slots that use those attributes add them by string
// replacement on the root tag. The empty automatic-styles element is likewise replaced when a slot
// needs styles.
const QByteArray kContentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" office:version="1.3"><office:automatic-styles/><office:body><office:text><text:sequence-decls/>)";
const QByteArray kContentEnd = "</office:text></office:body></office:document-content>";

// Wraps markup in one cell holding one paragraph. cell({}) gives a cell with an empty paragraph,
// unlike a bare table-cell element, which has none.
QByteArray cell(const QByteArray& paragraph) {
    return "<table:table-cell><text:p>" + paragraph + "</text:p></table:table-cell>";
}

QByteArray row(const QByteArray& cells) {
    return "<table:table-row>" + cells + "</table:table-row>";
}

// Every table made here is named T.
QByteArray table(const QByteArray& rows) {
    return R"(<table:table table:name="T">)" + rows + "</table:table>";
}

// Two fields on two lines, separated by a line break.
const QByteArray kAddress = "«Name»<text:line-break/>«Ort»";
// A table with the address in its first cell and the other three cells empty.
const QByteArray kFirstCellOnly =
    table(row(cell(kAddress) + "<table:table-cell/>") + row(cell({}) + cell({})));

} // namespace

// Each data row is merged with three records of Name and Ort.
class TestOdtMergeLayout : public QObject {
    Q_OBJECT
private slots:
    // A table is a sheet of labels when every field stands in its cells and the cells are
    // labels alike, or one cell holds them and the page holds nothing else; any other
    // document is a letter.
    void labelSheetOrLetter_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Layout>("layout");
        QTest::newRow("every cell the same fields")
            << table(row(cell(kAddress) + cell(kAddress)) + row(cell(kAddress) + cell(kAddress)))
            << Layout::LabelSheet;
        // «ort» «NAME» holds the same fields as kAddress in another order and case. The one empty
        // cell and the text above the table still leave a label sheet.
        QTest::newRow("same fields, order and case aside, text above the sheet")
            << "<text:p>Etiketten</text:p>" + table(row(cell(kAddress) + cell("«ort» «NAME»")) +
                                                    row(cell(kAddress) + cell({})))
            << Layout::LabelSheet;
        QTest::newRow("cells with different fields")
            << table(row(cell("«Name»") + cell("«Ort»"))) << Layout::Letter;
        QTest::newRow("first cell only, nothing else on the page")
            << kFirstCellOnly << Layout::LabelSheet;
        // Spaces, tabs, a soft page break and a bookmark count as nothing on the page.
        QTest::newRow("first cell only, blank paragraphs and a page break around")
            << "<text:p><text:s/><text:tab/></text:p><text:soft-page-break/>" + kFirstCellOnly +
                   R"(<text:p><text:bookmark text:name="Ende"/></text:p>)"
            << Layout::LabelSheet;
        // One more cell with text or with a frame is content outside the label, so the page
        // becomes a letter.
        QTest::newRow("first cell only, another cell with text")
            << table(row(cell(kAddress) + cell("Absender")) + row(cell({}) + cell({})))
            << Layout::Letter;
        QTest::newRow("first cell only, another cell with a frame")
            << table(row(cell(kAddress) + cell("<draw:frame/>")) + row(cell({}) + cell({})))
            << Layout::Letter;
        QTest::newRow("address table, one filled and one empty cell, with a letter")
            << table(row(cell(kAddress) + "<table:table-cell/>")) +
                   "<text:p>Sehr geehrte Damen und Herren,</text:p>"
            << Layout::Letter;
        QTest::newRow("address table with a date beside it")
            << kFirstCellOnly + "<text:p><text:date>11.12.2026</text:date></text:p>"
            << Layout::Letter;
        // Labels in the cells, and a field no cell holds: it would belong to no label.
        QTest::newRow("field in a covered cell")
            << table(row(R"(<table:table-cell table:number-columns-spanned="2"><text:p>)" +
                         kAddress +
                         "</text:p></table:table-cell><table:covered-table-cell><text:p>«Name»"
                         "</text:p></table:covered-table-cell>") +
                     row(cell({}) + cell({})))
            << Layout::Letter;
        QTest::newRow("field between the rows")
            << table(row(cell(kAddress) + cell({})) + "<text:p>«Name»</text:p>" +
                     row(cell({}) + cell({})))
            << Layout::Letter;
        QTest::newRow("field in the text beside the sheet")
            << table(row(cell(kAddress) + cell(kAddress))) + "<text:p>«Name»</text:p>"
            << Layout::Letter;
        // A table of one cell is a letter, not a sheet of one label.
        QTest::newRow("a single cell") << table(row(cell(kAddress))) << Layout::Letter;
        // 1 + 999 = 1000 cells still count as a sheet; the next row, with 1 + 1000 = 1001 cells,
        // no longer does.
        QTest::newRow("1000 cells written out")
            << table(row(cell(kAddress) +
                         R"(<table:table-cell table:number-columns-repeated="999"/>)"))
            << Layout::LabelSheet;
        QTest::newRow("repeats beyond any sheet")
            << table(row(cell(kAddress) +
                         R"(<table:table-cell table:number-columns-repeated="1000"/>)"))
            << Layout::Letter;
    }
    void labelSheetOrLetter() {
        QFETCH(QByteArray, body);
        QFETCH(Layout, layout);
        XmlNode content = XmlTree::parse(kContentStart + body + kContentEnd, "content.xml");
        MergeData data;
        data.fieldNames = {"Name", "Ort"};
        data.records = {{"A", "Bonn"}, {"B", "Köln"}, {"C", "Ulm"}};
        // Three records: in kFirstCellOnly the 4 cells of one sheet hold all three, so a label
        // sheet gives 1 page and a letter gives 3.
        const OdtMerge::Result result = OdtMerge::mergeContent(content, data);
        QCOMPARE(result.layout, layout);
        // A letter per record; the records fit on one sheet of labels.
        QCOMPARE(result.pages, layout == Layout::Letter ? 3 : 1);
    }

    // An envelope placed by the space above its first address line keeps its place when
    // that line is dropped: the next line kept takes the space.
    void droppedFirstLineKeepsTheSpaceAbove() {
        // E1 carries the 3.4 cm top margin that places the address, while E only indents the other
        // lines.
        QByteArray xml =
            kContentStart +
            R"(<text:p text:style-name="E1">«Vorname» «Name»</text:p>)"
            R"(<text:p text:style-name="E">«Str»</text:p><text:p text:style-name="E">«Ort»</text:p>)" +
            kContentEnd;
        xml.replace(
            "<office:automatic-styles/>",
            R"(<office:automatic-styles><style:style style:name="E1" style:family="paragraph"><style:paragraph-properties fo:margin-top="3.4cm" fo:margin-left="9.5cm"/></style:style><style:style style:name="E" style:family="paragraph"><style:paragraph-properties fo:margin-left="9.5cm"/></style:style></office:automatic-styles>)");
        // The styles use fo: attributes, so the fo prefix is declared on the root.
        xml.replace(
            "<office:document-content",
            R"(<office:document-content xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")");
        XmlNode content = XmlTree::parse(xml, "content.xml");
        MergeData data;
        data.fieldNames = {"Vorname", "Name", "Str", "Ort"};
        // The first record leaves Vorname and Name empty, so its first address line is dropped;
        // the second fills every field.
        data.records = {{"", "", "Weg 1", "Bonn"}, {"Hans", "Meier", "Weg 2", "Ulm"}};
        OdtMerge::mergeContent(content, data);
        // Maps each automatic style name to its fo:margin-top, or to an empty value where the
        // properties have none.
        QHash<QString, QString> top;
        for (const XmlNode& style : content.child(u"office:automatic-styles")->children)
            top.insert(style.attribute(QStringLiteral("style:name")),
                       style.child(u"style:paragraph-properties")
                           ->attribute(QStringLiteral("fo:margin-top")));
        // Each body paragraph is reduced to its first text and the top margin of its style; a
        // style missing from the map yields an empty string.
        QStringList lines;
        for (const XmlNode& p : content.child(u"office:body")->child(u"office:text")->children)
            if (p.is(u"text:p"))
                lines << p.children.front().text + u' ' +
                             top.value(p.attribute(QStringLiteral("text:style-name")));
        // Weg 1 now carries the 3.4 cm that the dropped line had, while a full record keeps the
        // margin on its first line.
        QCOMPARE(lines,
                 (QStringList{"Weg 1 3.4cm", "Bonn ", "Hans Meier 3.4cm", "Weg 2 ", "Ulm "}));
    }

    // A label in a row of fixed height, or an address frame, holds as many lines as its
    // height gives at the paragraph's font size, fewer when long lines wrap in its width; the
    // records whose address takes more are reported, and every line is still written.
    void overfullAddressesAreReported_data() {
        // Both rows have the same text area. Row height 3.4 cm minus 0.2 cm padding above and
        // below, or frame height 3.2 cm minus 0.2 cm above and 0 below, give 3 cm. Width 6.5 cm
        // minus 0.3 cm left and 0.2 cm right gives 6 cm.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Layout>("layout");
        // 3 cm high (85 pt, 7 lines of 10 pt), 6 cm wide (about 34 characters a line).
        const QByteArray labelCell =
            R"(<table:table-cell table:style-name="Z"><text:p text:style-name="A">«Anschrift»</text:p></table:table-cell>)";
        QTest::newRow("labels in rows of fixed height")
            << R"(<table:table table:name="L"><table:table-column table:style-name="S" table:number-columns-repeated="2"/><table:table-row table:style-name="R">)" +
                   labelCell + labelCell + "</table:table-row></table:table>"
            << Layout::LabelSheet;
        // «Briefanrede» has no data column and stays as it is.
        QTest::newRow("address frame that may grow")
            << QByteArray(
                   R"(<text:p><draw:frame draw:name="F" text:anchor-type="paragraph" svg:width="6.5cm" draw:style-name="G"><draw:text-box fo:min-height="3.2cm"><text:p text:style-name="A">«Anschrift»</text:p></draw:text-box></draw:frame>«Briefanrede»</text:p>)")
            << Layout::Letter;
    }
    void overfullAddressesAreReported() {
        QFETCH(QByteArray, body);
        QFETCH(Layout, layout);
        // The general fo:padding of Z is overridden by its own left and right values. A sets no
        // font size and takes 10 pt from its parent B.
        const QByteArray styles =
            R"(<style:style style:name="S" style:family="table-column"><style:table-column-properties style:column-width="6.5cm"/></style:style>)"
            R"(<style:style style:name="R" style:family="table-row"><style:table-row-properties style:row-height="3.4cm"/></style:style>)"
            R"(<style:style style:name="Z" style:family="table-cell"><style:table-cell-properties fo:padding="0.2cm" fo:padding-left="0.3cm" fo:padding-right="0.2cm"/></style:style>)"
            R"(<style:style style:name="G" style:family="graphic"><style:graphic-properties fo:padding-left="0.3cm" fo:padding-right="0.2cm" fo:padding-top="0.2cm" fo:padding-bottom="0cm"/></style:style>)"
            R"(<style:style style:name="B" style:family="paragraph"><style:text-properties fo:font-size="10pt"/></style:style>)"
            R"(<style:style style:name="A" style:family="paragraph" style:parent-style-name="B"/>)";
        QByteArray xml = kContentStart + body + kContentEnd;
        xml.replace("<office:automatic-styles/>",
                    "<office:automatic-styles>" + styles + "</office:automatic-styles>");
        xml.replace(
            "<office:document-content",
            R"(<office:document-content xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")");
        // 44 characters, more than the roughly 34 that fit on a 6 cm line, so each use of it takes
        // two lines.
        const QString longLine = QStringLiteral("Abteilung Einkauf und Beschaffung, Gebäude C");
        MergeData data;
        data.fieldNames = {"Anrede", "Name", "Vorname", "Ansprechpartner",
                           "Str",    "PLZ",  "Ort",     "Land"};
        data.records = {
            // seven short lines: full, not too full
            {"Herr", "Meier", "Hans", "z. Hd. Einkauf", "Weg 1\nHinterhaus\nPostfach 3", "12345",
             "Berlin", "Schweiz"},
            // two long lines wrap: eight
            {"Frau", "Schulz", "", longLine, "Weg 2\nPostfach 4", "50667", "Köln", longLine},
            {"", "Adler", "", "", "Platz 3", "20095", "Hamburg", ""},
            // eight short lines
            {"", "Zett", "", "a\nb\nx", "c\nd", "1", "2", "Polen"}};
        XmlNode content = XmlTree::parse(xml, "content.xml");
        const OdtMerge::Result result = OdtMerge::mergeContent(content, data);
        QCOMPARE(result.layout, layout);
        // Overfull records are numbered from 1: the second and the fourth of the four.
        QCOMPARE(result.overfull, (QList<int>{2, 4}));
        // The message names each overfull record by number and by its Name value, and speaks of a
        // label or an address field depending on the layout.
        QCOMPARE(
            OdtMerge::overfullMessage(result, data),
            QStringLiteral("Die Anschriften von 2 Datensätzen passen nicht in %1: Nr. 2 "
                           "(Schulz), Nr. 4 (Zett). Das Dokument enthält alle Zeilen; bitte "
                           "prüfen Sie diese Seiten vor dem Druck.")
                .arg(QString(layout == Layout::LabelSheet ? "ihr Etikett" : "ihr Anschriftfeld")));
        // The record holds Polen; the written tree holds POLEN, so the last line of the overfull
        // record is written too.
        QVERIFY(XmlTree::write(content).contains("POLEN"));
        // Only the first record is kept; its seven lines just fit, so the re-parsed tree reports
        // nothing.
        data.records.resize(1);
        content = XmlTree::parse(xml, "content.xml");
        QCOMPARE(OdtMerge::mergeContent(content, data).overfull, QList<int>{});
        // A default Result with no overfull records gives an empty message.
        QCOMPARE(OdtMerge::overfullMessage({}, data), QString());
    }
};

// Runs the slots with a non-GUI application object; the moc include is needed for the Q_OBJECT
// class defined in this file.
QTEST_GUILESS_MAIN(TestOdtMergeLayout)
#include "TestOdtMergeLayout.moc"
