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

namespace {

const QByteArray kContentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" office:version="1.3"><office:automatic-styles><style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-weight="bold"/></style:style><style:style style:name="QuillonPage1" style:family="paragraph"/></office:automatic-styles><office:body><office:text><text:sequence-decls/>)";
const QByteArray kContentEnd = "</office:text></office:body></office:document-content>";

// A document; masters are the master pages of its styles.xml, with headers and footers.
void writeOdt(const QString& path, const QByteArray& body,
              const QByteArray& mimetype = OdtPackage::textMimeType(),
              const QByteArray& masters = {}) {
    OdtPackage package;
    package.setEntry(QStringLiteral("mimetype"), mimetype);
    package.setEntry(QStringLiteral("content.xml"), kContentStart + body + kContentEnd);
    package.setEntry(
        QStringLiteral("styles.xml"),
        R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:master-styles>)" +
            masters + "</office:master-styles></office:document-styles>");
    package.write(path);
}

// A part of a written document, parsed.
XmlNode part(const QString& path, const QString& name) {
    return XmlTree::parse(OdtPackage::read(path).entry(name), name);
}

// The names of the automatic styles with a properties element the test accepts.
QSet<QString> stylesWhere(XmlNode& content, const std::function<bool(const XmlNode&)>& test) {
    QSet<QString> names;
    for (const XmlNode& style : content.child(u"office:automatic-styles")->children)
        for (const XmlNode& props : style.children)
            if (test(props))
                names.insert(style.attribute(QStringLiteral("style:name")));
    return names;
}

// The master pages of a document: "name>next: paragraph|paragraph" in order.
QStringList masterPages(const QString& path) {
    XmlNode styles = part(path, QStringLiteral("styles.xml"));
    QStringList pages;
    for (const XmlNode& page : styles.child(u"office:master-styles")->children) {
        QStringList texts;
        std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
            for (const XmlNode& c : n.children)
                if (c.is(u"text:p")) {
                    QString t;
                    for (const XmlNode& x : c.children)
                        t += x.text;
                    texts << t;
                } else {
                    walk(c);
                }
        };
        walk(page);
        pages << page.attribute(QStringLiteral("style:name")) + u'>' +
                     page.attribute(QStringLiteral("style:next-style-name")) +
                     QStringLiteral(": ") + texts.join(u'|');
    }
    return pages;
}

// The master page each paragraph of the body starts, in order.
QStringList startedMasters(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    QHash<QString, QString> masterOf;
    for (const XmlNode& style : content.child(u"office:automatic-styles")->children)
        masterOf.insert(style.attribute(QStringLiteral("style:name")),
                        style.attribute(QStringLiteral("style:master-page-name")));
    QStringList masters;
    for (const XmlNode& n : content.child(u"office:body")->child(u"office:text")->children)
        if (n.is(u"text:p"))
            masters << masterOf.value(n.attribute(QStringLiteral("text:style-name")));
    return masters;
}

MergeData data(const QStringList& names, const std::vector<QStringList>& records) {
    MergeData d;
    d.fieldNames = names;
    d.records = records;
    return d;
}

// The body of a merged document as lines: "P text" per paragraph (line breaks as "/", tabs
// as "\t", each space element as "_"),
// "T name style" per table, "C" per cell, "break" where a new page starts.
QStringList outline(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    const QSet<QString> breakStyles = stylesWhere(content, [](const XmlNode& props) {
        return props.attribute(QStringLiteral("fo:break-before")) == u"page";
    });
    QStringList lines;
    std::function<QString(const XmlNode&)> text = [&](const XmlNode& n) {
        if (n.isText())
            return n.text;
        if (n.is(u"text:line-break"))
            return QStringLiteral("/");
        if (n.is(u"text:tab"))
            return QStringLiteral("\\t");
        if (n.is(u"text:s"))
            return QString(std::max(1, n.attribute(QStringLiteral("text:c")).toInt()), u'_');
        if (n.is(u"draw:frame"))
            return QString();
        QString t;
        for (const XmlNode& c : n.children)
            t += text(c);
        return t;
    };
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
        for (const XmlNode& c : n.children) {
            if (c.isText())
                continue;
            const QString style =
                c.attribute(c.is(u"table:table") ? QStringLiteral("table:style-name")
                                                 : QStringLiteral("text:style-name"));
            if (breakStyles.contains(style))
                lines.append(QStringLiteral("break"));
            if (c.is(u"text:p")) {
                lines.append(QStringLiteral("P ") + text(c));
            } else if (c.is(u"table:table")) {
                lines.append(QStringLiteral("T ") + c.attribute(QStringLiteral("table:name")));
                walk(c);
            } else if (c.is(u"table:table-cell")) {
                lines.append(QStringLiteral("C"));
                walk(c);
            } else {
                walk(c);
            }
        }
    };
    walk(*content.child(u"office:body")->child(u"office:text"));
    return lines;
}

// The shapes in reading order: "page N" for one anchored to a page, "paragraph TEXT" for
// one anchored to the paragraph of that text, placed relative to the page by its style;
// ":name" for a named one.
QStringList shapes(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    const QSet<QString> onPage = stylesWhere(content, [](const XmlNode& props) {
        return props.attribute(QStringLiteral("style:vertical-rel")) == u"page" &&
               props.attribute(QStringLiteral("style:horizontal-rel")) == u"page";
    });
    QStringList found;
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
        for (const XmlNode& c : n.children) {
            if (!c.is(u"draw:frame")) {
                walk(c);
                continue;
            }
            QString line;
            if (c.attribute(QStringLiteral("text:anchor-type")) == u"page") {
                line = QStringLiteral("page ") +
                       c.attribute(QStringLiteral("text:anchor-page-number"));
            } else {
                QString text;
                for (const XmlNode& t : n.children)
                    if (t.isText())
                        text += t.text;
                line = QStringLiteral("paragraph ") + text;
                if (!onPage.contains(c.attribute(QStringLiteral("draw:style-name"))))
                    line += QStringLiteral(" (not on the page)");
            }
            if (const QString name = c.attribute(QStringLiteral("draw:name")); !name.isEmpty())
                line += u':' + name;
            found << line;
        }
    };
    walk(*content.child(u"office:body")->child(u"office:text"));
    return found;
}

// The frames with text in reading order: "name: paragraph|paragraph", line breaks as "/".
QStringList frames(const QString& path) {
    XmlNode content = part(path, QStringLiteral("content.xml"));
    QStringList found;
    std::function<QString(const XmlNode&)> text = [&](const XmlNode& n) {
        if (n.isText())
            return n.text;
        if (n.is(u"text:line-break"))
            return QStringLiteral("/");
        if (n.is(u"draw:frame"))
            return QString();
        QString t;
        for (const XmlNode& c : n.children)
            t += text(c);
        return t;
    };
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& n) {
        for (const XmlNode& c : n.children) {
            if (const XmlNode* box = c.is(u"draw:frame") ? c.child(u"draw:text-box") : nullptr) {
                QStringList paragraphs;
                for (const XmlNode& p : box->children)
                    paragraphs << text(p);
                found << c.attribute(QStringLiteral("draw:name")) + QStringLiteral(": ") +
                             paragraphs.join(u'|');
            }
            if (!c.isText())
                walk(c);
        }
    };
    walk(*content.child(u"office:body")->child(u"office:text"));
    return found;
}

const QStringList kFields = {"Anrede", "Name", "Vorname", "Ansprechpartner",
                             "Str",    "PLZ",  "Ort",     "Land"};

} // namespace

class TestOdtMerge : public QObject {
    Q_OBJECT
private slots:
    void fieldsAcrossSpansCaseAndValues() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("own.odt"));
        writeOdt(
            doc,
            R"(<text:p text:style-name="P1">«NA<text:span>ME</text:span>», <text:span>«</text:span>vorname»! «Unbekannt»</text:p>)"
            R"(<text:p>Adresse: «Str»</text:p>)"
            R"(<text:p><text:span>«Ort»</text:span> </text:p>)"
            R"(<text:p></text:p>)");
        QCOMPARE(OdtMerge::fieldNames(doc),
                 (QStringList{"NAME", "vorname", "Unbekannt", "Str", "Ort"}));
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        const OdtMerge::Result result = OdtMerge::merge(
            doc,
            data({"Name", "Vorname", "Str", "Ort"},
                 {{"Müller & <Söhne>", "Eva   Maria\tB.", "Weg 1\r\nHinterhaus", ""},
                  {"Zweiter", "", "", "Bonn"}}),
            out);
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
        const QByteArray content = OdtPackage::read(out).entry(QStringLiteral("content.xml"));
        QCOMPARE(content.count("style:name=\"QuillonPage1\""), 1);
        QVERIFY(content.contains("<text:p text:style-name=\"QuillonPage2\"/>"));
    }

    void shippedLetterOnePagePerRecord() {
        TestInstallation installation;
        const QString doc =
            installation.lettersDir() + QStringLiteral("Brief-Vorlage DIN 5008.odt");
        const QString out = OdtMerge::outputPathFor(doc, installation.lettersDir());
        QCOMPARE(out, installation.lettersDir() +
                          QStringLiteral("Brief-Vorlage DIN 5008-Serienbrief.odt"));
        QStringList first = {
            "Sehr geehrter Herr", "Meier", "Hans", "", "Weg 1", "12345", "Berlin", ""};
        QStringList second = {"Sehr geehrte Frau", "Adler", "",     "Einkauf",
                              "Platz 2",           "50667", "Köln", "DE"};
        MergeData d = data(kFields, {first, second});
        d.fieldNames.append(QStringLiteral("Betreff"));
        d.records[0].append(QStringLiteral("Ihre Anfrage"));
        d.records[1].append(QString());
        OdtMerge::merge(doc, d, out);
        const QStringList lines = outline(out);
        const QString text =
            lines.at(lines.indexOf(QStringLiteral("P Mit freundlichen Grüßen")) - 1);
        // The address field stands in frames of their own, so that lines dropped from the
        // address never move it; the text flows below them. (The outline shows the frames of
        // the first page, anchored to it, as paragraphs.)
        QCOMPARE(lines, (QStringList{"P Ihr Name · Ihre Straße 1 · 12345 Ihr Ort",
                                     "P Herrn Hans Meier/Weg 1/12345 Berlin", "P ", "P ", "P ",
                                     "P Ihr Ort, 01.01.2001", "P Ihre Anfrage",
                                     "P Sehr geehrter Herr Meier,", text,
                                     "P Mit freundlichen Grüßen", "P Ihr Name", "break",
                                     "P Ihr Ort, 01.01.2001", "P Sehr geehrte Frau Adler,", text,
                                     "P Mit freundlichen Grüßen", "P Ihr Name"}));
        const QString sender = QStringLiteral("Ihr Name · Ihre Straße 1 · 12345 Ihr Ort");
        QCOMPARE(frames(out),
                 (QStringList{
                     "Vermerkzone: " + sender, "Anschriftzone: Herrn Hans Meier/Weg 1/12345 Berlin",
                     "Falzmarke1: ", "Lochmarke: ", "Falzmarke2: ", "Vermerkzone_2: " + sender,
                     "Anschriftzone_2: Frau Adler/Einkauf/Platz 2/50667 Köln",
                     "Falzmarke1_2: ", "Lochmarke_2: ", "Falzmarke2_2: "}));
        // Every letter counts its pages from 1, and the footer's page count is its own.
        XmlNode content = part(out, QStringLiteral("content.xml"));
        QCOMPARE(stylesWhere(content,
                             [](const XmlNode& props) {
                                 return props.attribute(QStringLiteral("style:page-number")) ==
                                        u"1";
                             })
                     .size(),
                 1);
        const QByteArray styles = OdtPackage::read(out).entry(QStringLiteral("styles.xml"));
        // Without fields in the footer, all letters share the page style, its count set.
        QCOMPARE(styles.count("von 1</text:p>"), 1);
        QVERIFY(!styles.contains("text:page-count"));
        // A valid package: mimetype first and stored, the other parts carried over.
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(80);
        QCOMPARE(head.mid(8, 2), QByteArray("\0\0", 2));
        QCOMPARE(head.mid(30, 8), QByteArray("mimetype"));
        QCOMPARE(head.mid(38, 39), OdtPackage::textMimeType());
        const OdtPackage package = OdtPackage::read(out);
        QVERIFY(package.contains(QStringLiteral("styles.xml")));
        QVERIFY(package.contains(QStringLiteral("META-INF/manifest.xml")));
        // While the last letters are open in a word processor, or its lock file was left
        // behind, the next run gets a name of its own instead of being refused.
        installation.writeFile(
            QStringLiteral("MyLetters/.~lock.Brief-Vorlage DIN 5008-Serienbrief.odt#"), {"x"});
        installation.writeFile(
            QStringLiteral("MyLetters/.~lock.Brief-Vorlage DIN 5008-Serienbrief (2).odt#"), {"x"});
        QCOMPARE(OdtMerge::outputPathFor(doc, installation.lettersDir()),
                 installation.lettersDir() +
                     QStringLiteral("Brief-Vorlage DIN 5008-Serienbrief (3).odt"));
    }

    void shippedLabelSheetFillsCellsInReadingOrder() {
        TestInstallation installation;
        const QString doc =
            installation.lettersDir() + QStringLiteral("Adress-Etikett 3x8 70x36.odt");
        std::vector<QStringList> records;
        for (int i = 1; i <= 26; ++i)
            records.push_back({"", QStringLiteral("Name%1").arg(i), "", "", "", "", "", ""});
        const QString out = installation.lettersDir() + QStringLiteral("etiketten.odt");
        const OdtMerge::Result result = OdtMerge::merge(doc, data(kFields, records), out);
        QCOMPARE(result.layout, OdtMerge::Layout::LabelSheet);
        QCOMPARE(result.pages, 2);
        const QStringList lines = outline(out);
        QStringList expected = {"T Etiketten"};
        for (int i = 1; i <= 48; ++i) {
            if (i == 25)
                expected << "break"
                         << "T Etiketten_2";
            // Cells beyond the last record keep one empty paragraph.
            expected << "C" << (i <= 26 ? QStringLiteral("P Name%1").arg(i) : QStringLiteral("P "));
        }
        expected << "P ";
        QCOMPARE(lines, expected);
    }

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
        QCOMPARE(outline(out),
                 (QStringList{"P ", "T L", "C", "P A", "C",     "P B",   "C", "P C", "C", "P D",
                              "C",  "P E", "C", "P F", "break", "T L_2", "C", "P G", "C", "P ",
                              "C",  "P ",  "C", "P ",  "C",     "P ",    "C", "P "}));
    }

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
        const OdtMerge::Result result =
            OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}, {"C"}}), out);
        QCOMPARE(result.layout, OdtMerge::Layout::Letter);
        QCOMPARE(result.pages, 3);
        QStringList expected;
        const QStringList names = {"A", "B", "C"};
        expected << "P Logo";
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
        QTest::newRow("one page") << first + "<text:p>«Name»</text:p>"
                                  << QStringList{"page 1", "paragraph B"};
        QTest::newRow("shape on page 2")
            << first + second + "<text:p>«Name»</text:p>"
            << QStringList{"page 1", "page 2", "page 4", "paragraph B"};
        QTest::newRow("page breaks of both kinds")
            << second + "<text:p>«Name»</text:p><text:soft-page-break/><text:p>Seite 2</text:p>" +
                   R"(<text:p text:style-name="Neu">Seite 3</text:p>)"
            << QStringList{"page 2", "page 5"};
    }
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
        QCOMPARE(OdtMerge::fieldNames(doc), (QStringList{"Name", "Zusatz"}));
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        const OdtMerge::Result result =
            OdtMerge::merge(doc, data({"Name", "Zusatz"}, {{"A", ""}, {"B", "x"}}), out);
        QVERIFY(result.headersMerged);
        QCOMPARE(masterPages(out),
                 (QStringList{"Standard>Folge: Kunde: «Name»|«Zusatz»", "Folge>: Seite für «Name»",
                              "Quer>: «Name» quer", "Standard_1>Folge_1: Kunde: A",
                              "Folge_1>: Seite für A", "Standard_2>Folge_2: Kunde: B|x",
                              "Folge_2>: Seite für B"}));
        QCOMPARE(startedMasters(out), (QStringList{"Standard_1", "Standard_2"}));
        QCOMPARE(outline(out), (QStringList{"P Text für A", "break", "P Text für B"}));
    }

    // A page count counts the letter's own pages (two, by the page break in it), in the
    // text and in the letter's own footer.
    void pageCountsPerLetter() {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("brief.odt"));
        writeOdt(
            doc,
            R"(<text:p>«Name», <text:page-count>9</text:page-count> Seiten</text:p>)"
            R"(<text:p><text:soft-page-break/>Seite 2</text:p>)",
            OdtPackage::textMimeType(),
            R"(<style:master-page style:name="Standard"><style:footer><text:p>«Name» von <text:page-count>9</text:page-count></text:p></style:footer></style:master-page>)");
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        OdtMerge::merge(doc, data({"Name"}, {{"A"}, {"B"}}), out);
        QCOMPARE(masterPages(out).mid(1),
                 (QStringList{"Standard_1>: A von 2", "Standard_2>: B von 2"}));
        QCOMPARE(outline(out), (QStringList{"P A, 2 Seiten", "P Seite 2", "break", "P B, 2 Seiten",
                                            "P Seite 2"}));
    }

    // Fields the cells do not hold (a covered cell of a merged pair, a paragraph between the
    // rows) make the table part of a letter, never a sheet of labels without a label.
    void fieldsOutsideTheCellsMakeALetter_data() {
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
        QCOMPARE(content.attribute(QStringLiteral("xmlns:fo")),
                 QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"));
    }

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
            writeOdt(doc, "<text:p>«Name»</text:span>");
        } else if (kind == "deep") {
            writeOdt(doc, "<text:p>«Name»</text:p>" + QByteArray("<text:span>").repeated(30000) +
                              QByteArray("</text:span>").repeated(30000));
        } else if (kind == "paragraphs") {
            writeOdt(doc, "<text:p>«Name»</text:p>" + QByteArray("<text:p/>").repeated(1'000'000));
        } else if (kind == "text size") {
            writeOdt(doc, "<text:p>«Name»" + QByteArray(33 * 1024 * 1024, 'x') + "</text:p>");
        } else if (kind == "entry size") {
            writeOdt(doc, "<text:p>«Name»</text:p>" + QByteArray(64 * 1024 * 1024, ' '));
        } else {
            writeOdt(doc, "<text:p>Ohne Felder</text:p>");
        }
        const QString out = dir.filePath(QStringLiteral("out.odt"));
        try {
            OdtMerge::merge(doc, data({"Name"}, {{"A"}}), out);
            QFAIL("merged");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(kind == "nofield"
                                                  ? QStringLiteral("keine Seriendruckfelder")
                                                  : QStringLiteral("kein gültiges OpenDocument")),
                     qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestOdtMerge)
#include "TestOdtMerge.moc"
