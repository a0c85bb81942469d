// Writes the shipped serial-letter templates (OpenDocument text, DIN A4 and DL) into a
// folder, byte for byte the same on every run: tools/make-templates.sh calls it for
// install/MyLetters/.
#include "core/letters/OdtPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// Namespace declarations plus the ODF version attribute for every root element. Each entry starts
// with a space, so the string can follow an element name directly, as in
// "<office:document-content%1>". It holds no % sign, which matters because in stylesXml it is
// substituted before a later arg() call scans the text again.
const char* const kNamespaces =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
    R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
    R"( xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0")"
    R"( office:version="1.3")";

// The single font face, declared in both styles.xml and content.xml. The default paragraph style
// in stylesXml refers to it by the name Liberation Sans, so renaming it here needs the same change
// there.
const char* const kFonts =
    R"(<office:font-face-decls>)"
    R"(<style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'" style:font-family-generic="swiss" style:font-pitch="variable"/>)"
    R"(</office:font-face-decls>)";

// Return-address line of the sample sender. It is used in the letter's return zone and on the
// envelope.
const QString kSender = QStringLiteral("Ihr Name · Ihre Straße 1 · 12345 Ihr Ort");

// Page geometry as ODF lengths with units, put verbatim into the page layout. Width and height are
// the sheet size, and the four margins are measured from its edges.
struct Page {
    QString width, height, orientation;
    QString top, bottom, left, right;
    QString headerHeight; // empty: no header
    QString footerHeight; // empty: no footer
};

// Builds styles.xml: the default and named paragraph styles, one page layout pm1, and the master
// page Standard that uses it. The first arg() call fills %1 to %9 and leaves %10 to %12 in place.
// The second fills %10 with the header and footer size styles inside the page layout, %11 with the
// caller's automatic styles, and %12 with the header and footer content inside the master page.
QByteArray stylesXml(const Page& page, const QString& headerAutomaticStyles,
                     const QString& headerContent, const QString& footerContent = {}) {
    // header collects the size styles for both header and footer. An empty height leaves its style
    // out, and then stylesXml writes no size style for that part.
    QString header;
    if (!page.headerHeight.isEmpty())
        header =
            QStringLiteral(
                R"(<style:header-style><style:header-footer-properties fo:min-height="%1" fo:margin-bottom="0cm"/></style:header-style>)")
                .arg(page.headerHeight);
    // Appended on its own, so a page can have a footer without a header.
    if (!page.footerHeight.isEmpty())
        header +=
            QStringLiteral(
                R"(<style:footer-style><style:header-footer-properties fo:min-height="%1" fo:margin-top="0.2cm"/></style:footer-style>)")
                .arg(page.footerHeight);
    // The Frame and Table Contents styles defined here are the parents that frameStyle and the
    // label paragraphs derive from.
    const QString xml =
        QStringLiteral(
            R"(<?xml version="1.0" encoding="UTF-8"?>)"
            "<office:document-styles%1>%2"
            "<office:styles>"
            R"(<style:default-style style:family="paragraph">)"
            R"(<style:paragraph-properties style:writing-mode="page"/>)"
            R"(<style:text-properties style:font-name="Liberation Sans" fo:font-size="11pt" fo:language="de" fo:country="DE"/>)"
            "</style:default-style>"
            R"(<style:default-style style:family="table"><style:table-properties table:border-model="collapsing"/></style:default-style>)"
            R"(<style:style style:name="Standard" style:family="paragraph" style:class="text"/>)"
            R"(<style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>)"
            R"(<style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>)"
            R"(<style:style style:name="Frame" style:family="graphic"><style:graphic-properties fo:border="none" fo:padding="0cm" style:shadow="none"/></style:style>)"
            R"(<style:style style:name="Table_20_Contents" style:display-name="Table Contents" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>)"
            "</office:styles>"
            "<office:automatic-styles>"
            R"(<style:page-layout style:name="pm1">)"
            R"(<style:page-layout-properties fo:page-width="%3" fo:page-height="%4" style:print-orientation="%5" fo:margin-top="%6" fo:margin-bottom="%7" fo:margin-left="%8" fo:margin-right="%9" style:writing-mode="lr-tb"/>)"
            "%10</style:page-layout>%11"
            "</office:automatic-styles>"
            "<office:master-styles>"
            R"(<style:master-page style:name="Standard" style:page-layout-name="pm1">%12</style:master-page>)"
            "</office:master-styles>"
            "</office:document-styles>")
            .arg(QString::fromLatin1(kNamespaces), QString::fromLatin1(kFonts), page.width,
                 page.height, page.orientation, page.top, page.bottom, page.left, page.right)
            .arg(header, headerAutomaticStyles,
                 (headerContent.isEmpty()
                      ? QString()
                      : QStringLiteral("<style:header>%1</style:header>").arg(headerContent)) +
                     (footerContent.isEmpty()
                          ? QString()
                          : QStringLiteral("<style:footer>%1</style:footer>").arg(footerContent)));
    // Serialised as UTF-8 to match the encoding the XML declaration states. The templates contain
    // non-ASCII text such as ß and «».
    return xml.toUtf8();
}

// Builds content.xml around the caller's automatic styles and body markup. The five sequence
// declarations are fixed, and the body follows them inside office:text.
QByteArray contentXml(const QString& automaticStyles, const QString& body) {
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?>)"
               "<office:document-content%1>%2"
               "<office:automatic-styles>%3</office:automatic-styles>"
               "<office:body><office:text>"
               R"(<text:sequence-decls><text:sequence-decl text:display-outline-level="0" text:name="Illustration"/><text:sequence-decl text:display-outline-level="0" text:name="Table"/><text:sequence-decl text:display-outline-level="0" text:name="Text"/><text:sequence-decl text:display-outline-level="0" text:name="Drawing"/><text:sequence-decl text:display-outline-level="0" text:name="Figure"/></text:sequence-decls>)"
               "%4</office:text></office:body></office:document-content>")
        .arg(QString::fromLatin1(kNamespaces), QString::fromLatin1(kFonts), automaticStyles, body)
        .toUtf8();
}

// Builds meta.xml with the given title and fixed creation and modification dates, so nothing in
// the output depends on when the tool runs.
QByteArray metaXml(const QString& title) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                          "<office:document-meta%1><office:meta>"
                          "<meta:generator>Quillon</meta:generator>"
                          "<dc:title>%2</dc:title><dc:language>de-DE</dc:language>"
                          "<meta:creation-date>2001-01-01T12:00:00</meta:creation-date>"
                          "<dc:date>2001-01-01T12:00:00</dc:date>"
                          "</office:meta></office:document-meta>")
        .arg(QString::fromLatin1(kNamespaces), title)
        .toUtf8();
}

// Lists the three XML parts that writeDocument stores besides mimetype and the manifest itself. A
// part added there needs a file-entry here as well.
QByteArray manifestXml() {
    return QByteArrayLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>)"
        R"(</manifest:manifest>)");
}

// Packs one template: mimetype, the three XML parts and the manifest, then writes the package to
// path. A std::exception thrown while writing reaches main, which reports it and stops. Templates
// written before it stay in the folder.
void writeDocument(const QString& path, const QString& title, const QByteArray& styles,
                   const QByteArray& content) {
    OdtPackage package;
    package.setEntry(QStringLiteral("mimetype"), OdtPackage::textMimeType());
    package.setEntry(QStringLiteral("content.xml"), content);
    package.setEntry(QStringLiteral("styles.xml"), styles);
    package.setEntry(QStringLiteral("meta.xml"), metaXml(title));
    package.setEntry(QStringLiteral("META-INF/manifest.xml"), manifestXml());
    package.write(path);
}

// One paragraph with the given style. text is inserted without escaping, so callers may pass
// markup such as text:date, and plain text must avoid < and &.
QString p(const QString& style, const QString& text) {
    return QStringLiteral(R"(<text:p text:style-name="%1">%2</text:p>)").arg(style, text);
}

// A frame at a fixed place on the first page: the merge keeps it there on every letter's
// first page, and lines the merge drops inside it never move it. It grows downwards when
// an address is longer than it (the merge reports that), and text flows below it.
QString frame(const QString& style, const QString& name, const QString& x, const QString& y,
              const QString& width, const QString& height, bool fixedHeight,
              const QString& content) {
    // With fixedHeight the frame gets svg:height and keeps it. Otherwise the text box gets
    // fo:min-height instead, which lets it grow. Example: the letter's address zone passes 2.73cm
    // and false, and comes out with fo:min-height="2.73cm" and no svg:height.
    return QStringLiteral(
               R"(<draw:frame draw:style-name="%1" draw:name="%2" text:anchor-type="page" text:anchor-page-number="1" svg:x="%3" svg:y="%4" svg:width="%5"%6 draw:z-index="0"><draw:text-box%7>%8</draw:text-box></draw:frame>)")
        .arg(style, name, x, y, width,
             fixedHeight ? QStringLiteral(R"( svg:height="%1")").arg(height) : QString(),
             fixedHeight ? QString() : QStringLiteral(R"( fo:min-height="%1")").arg(height),
             content);
}

// The style of such frames: placed on the page, no border (word processors draw one for a
// frame whose style does not derive from a frame style without), text above and below only.
QString frameStyle(const QString& name, const QString& extra) {
    // extra is placed inside graphic-properties right after the fixed attributes, so it must start
    // with a space. An empty extra leaves the base style as it is.
    return QStringLiteral(
               R"(<style:style style:name="%1" style:family="graphic" style:parent-style-name="Frame"><style:graphic-properties style:wrap="none" style:vertical-pos="from-top" style:vertical-rel="page" style:horizontal-pos="from-left" style:horizontal-rel="page" fo:border="none" fo:padding="0cm" draw:fill="none" fo:background-color="transparent"%2/></style:style>)")
        .arg(name, extra);
}

// DIN 5008, form B: letterhead in the page header down to 45 mm; the address field of a
// window envelope at 20 mm from the left edge and 45 mm from the top (85 × 45 mm, the text
// 5 mm inside), its upper 17.7 mm for the return address, the lower 27.3 mm for six address
// lines; fold marks at 105 and 210 mm, the hole mark at 148.5 mm; the text from 25 mm.
void letter(const QString& folder) {
    // The 1 cm top margin plus the header's 3.5 cm minimum height ends the letterhead at 4.5 cm,
    // where the return zone begins. Left and right margins of 2 cm leave 17 cm of text width.
    const Page page{QStringLiteral("21cm"), QStringLiteral("29.7cm"), QStringLiteral("portrait"),
                    QStringLiteral("1cm"),  QStringLiteral("1cm"),    QStringLiteral("2cm"),
                    QStringLiteral("2cm"),  QStringLiteral("3.5cm"),  QStringLiteral("0.8cm")};
    // Automatic styles for the header and footer paragraphs. They go to stylesXml because the
    // master page that uses them lives in styles.xml.
    const QString headerStyles = QStringLiteral(
        R"(<style:style style:name="MP1" style:family="paragraph" style:parent-style-name="Header"><style:paragraph-properties fo:text-align="end" fo:margin-top="0.5cm"/><style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style>)"
        R"(<style:style style:name="MP2" style:family="paragraph" style:parent-style-name="Header"><style:paragraph-properties fo:text-align="end"/><style:text-properties fo:font-size="9pt"/></style:style>)"
        R"(<style:style style:name="MP3" style:family="paragraph" style:parent-style-name="Footer"><style:paragraph-properties fo:text-align="end"/><style:text-properties fo:font-size="8pt"/></style:style>)");
    // Four right-aligned letterhead lines: the name in 16 pt bold below a 0.5 cm gap, and the rest
    // in 9 pt.
    const QString headerContent = p(QStringLiteral("MP1"), QStringLiteral("Ihr Name")) +
                                  p(QStringLiteral("MP2"), QStringLiteral("Ihre Straße 1")) +
                                  p(QStringLiteral("MP2"), QStringLiteral("12345 Ihr Ort")) +
                                  p(QStringLiteral("MP2"), QStringLiteral("Telefon 01234 56789"));
    // Each merged letter counts its own pages.
    const QString footerContent = p(
        QStringLiteral("MP3"),
        QStringLiteral(
            R"(Seite <text:page-number text:select-page="current">1</text:page-number> von <text:page-count>1</text:page-count>)"));
    // N1 shows a date as two-digit day and month and a four-digit year, separated by dots. Both
    // zone frame styles indent their text 0.5 cm from the frame edge. The return zone aligns its
    // text to the bottom, so the line sits just above the address zone.
    const QString styles =
        QStringLiteral(
            R"(<number:date-style style:name="N1"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>)") +
        frameStyle(
            QStringLiteral("Vermerkzone"),
            QStringLiteral(R"( fo:padding-left="0.5cm" draw:textarea-vertical-align="bottom")")) +
        frameStyle(QStringLiteral("Anschriftzone"), QStringLiteral(R"( fo:padding-left="0.5cm")")) +
        frameStyle(QStringLiteral("Marke"), QStringLiteral(R"( style:run-through="foreground")")) +
        QStringLiteral(
            R"(<style:style style:name="Ruecksendung" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-bottom="0.1cm"/><style:text-properties fo:font-size="7pt" style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>)"
            R"(<style:style style:name="Anschrift" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-size="10pt"/></style:style>)"
            R"(<style:style style:name="Markenlinie" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:line-height="0.05cm" fo:border-top="0.5pt solid #000000" fo:padding="0cm"/><style:text-properties fo:font-size="1pt"/></style:style>)"
            R"(<style:style style:name="Datum" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:text-align="end" fo:margin-top="0.42cm" fo:margin-bottom="0.85cm"/></style:style>)"
            R"(<style:style style:name="Betreff" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-left="0.5cm" fo:margin-bottom="0.85cm"/><style:text-properties fo:font-weight="bold"/></style:style>)"
            R"(<style:style style:name="Text" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-left="0.5cm" fo:margin-bottom="0.42cm" fo:text-align="start"/></style:style>)"
            R"(<style:style style:name="Gruss" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-left="0.5cm" fo:margin-top="0.42cm" fo:margin-bottom="1.5cm"/></style:style>)");
    // Each fold or hole mark is a fixed 0.1 cm frame at 0.5 cm from the left edge. It holds one
    // empty paragraph whose top border draws the line. The paragraph's 1 pt font and 0.05 cm line
    // height keep it inside the frame.
    const auto mark = [](const QString& name, const QString& y, const QString& width) {
        return frame(QStringLiteral("Marke"), name, QStringLiteral("0.5cm"), y, width,
                     QStringLiteral("0.1cm"), true, p(QStringLiteral("Markenlinie"), QString()));
    };
    // The return zone spans 4.5 to 6.27 cm down, and the address zone starts at 6.27 cm with at
    // least 2.73 cm. Together they make the 4.5 cm window, 2 cm from the left and 8.5 cm wide. The
    // body paragraphs' 0.5 cm indent plus the 2 cm page margin starts the text at 2.5 cm.
    const QString body =
        frame(QStringLiteral("Vermerkzone"), QStringLiteral("Vermerkzone"), QStringLiteral("2cm"),
              QStringLiteral("4.5cm"), QStringLiteral("8.5cm"), QStringLiteral("1.77cm"), true,
              p(QStringLiteral("Ruecksendung"), kSender)) +
        frame(QStringLiteral("Anschriftzone"), QStringLiteral("Anschriftzone"),
              QStringLiteral("2cm"), QStringLiteral("6.27cm"), QStringLiteral("8.5cm"),
              QStringLiteral("2.73cm"), false,
              p(QStringLiteral("Anschrift"), QStringLiteral("«Anschrift»"))) +
        mark(QStringLiteral("Falzmarke1"), QStringLiteral("10.5cm"), QStringLiteral("0.5cm")) +
        mark(QStringLiteral("Lochmarke"), QStringLiteral("14.85cm"), QStringLiteral("0.8cm")) +
        mark(QStringLiteral("Falzmarke2"), QStringLiteral("21cm"), QStringLiteral("0.5cm")) +
        p(QStringLiteral("Datum"),
          QStringLiteral(
              R"(Ihr Ort, <text:date style:data-style-name="N1">01.01.2001</text:date>)")) +
        p(QStringLiteral("Betreff"), QStringLiteral("«Betreff»")) +
        p(QStringLiteral("Text"), QStringLiteral("«Briefanrede»")) +
        p(QStringLiteral("Text"),
          QStringLiteral("hier steht der Text Ihres Briefes. Passen Sie diese Vorlage nach Ihren "
                         "Wünschen an und speichern Sie sie unter einem eigenen Namen.")) +
        p(QStringLiteral("Gruss"), QStringLiteral("Mit freundlichen Grüßen")) +
        p(QStringLiteral("Text"), QStringLiteral("Ihr Name"));
    // folder already ends with a slash, as main builds it, so the file name is appended directly.
    writeDocument(folder + QStringLiteral("Brief-Vorlage DIN 5008.odt"),
                  QStringLiteral("Brief-Vorlage DIN 5008"),
                  stylesXml(page, headerStyles, headerContent, footerContent),
                  contentXml(styles, body));
}

// 3 × 8 labels of 70 × 36 mm on A4. The sheet fills the page from 4.5 mm; the paragraph a
// document must end with is tiny, so it fits below the sheet instead of opening a page.
void labels(const QString& folder) {
    // Left and right margins of 0 leave the full 21 cm for three 7 cm columns. With no header or
    // footer height, stylesXml adds neither.
    const Page page{QStringLiteral("21cm"),
                    QStringLiteral("29.7cm"),
                    QStringLiteral("portrait"),
                    QStringLiteral("0.45cm"),
                    QStringLiteral("0cm"),
                    QStringLiteral("0cm"),
                    QStringLiteral("0cm"),
                    QString(),
                    QString()};
    // Every row is 3.6 cm high and must not split across pages. Eight rows take 28.8 cm, which
    // after the 0.45 cm top margin ends at 29.25 cm. That leaves 0.45 cm for the Ende paragraph of
    // 2 pt with a 0.1 cm line height.
    const QString styles = QStringLiteral(
        R"(<style:style style:name="Etiketten" style:family="table"><style:table-properties style:width="21cm" table:align="left" fo:margin-left="0cm"/></style:style>)"
        R"(<style:style style:name="Etiketten.A" style:family="table-column"><style:table-column-properties style:column-width="7cm"/></style:style>)"
        R"(<style:style style:name="Etiketten.1" style:family="table-row"><style:table-row-properties style:row-height="3.6cm" fo:keep-together="always"/></style:style>)"
        R"(<style:style style:name="Etiketten.A1" style:family="table-cell"><style:table-cell-properties style:vertical-align="middle" fo:padding-left="0.6cm" fo:padding-right="0.3cm" fo:padding-top="0.2cm" fo:padding-bottom="0.2cm" fo:border="none"/></style:style>)"
        R"(<style:style style:name="Etikett" style:family="paragraph" style:parent-style-name="Table_20_Contents"><style:text-properties fo:font-size="10pt"/></style:style>)"
        R"(<style:style style:name="Ende" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:line-height="0.1cm"/><style:text-properties fo:font-size="2pt"/></style:style>)");
    // 24 cells, 8 rows of 3. Each holds its own «Anschrift» paragraph in a vertically centred cell
    // padded 0.6 cm on the left.
    QString rows;
    for (int row = 0; row < 8; ++row) {
        rows += QStringLiteral(R"(<table:table-row table:style-name="Etiketten.1">)");
        for (int column = 0; column < 3; ++column)
            rows +=
                QStringLiteral(
                    R"(<table:table-cell table:style-name="Etiketten.A1" office:value-type="string">)") +
                p(QStringLiteral("Etikett"), QStringLiteral("«Anschrift»")) +
                QStringLiteral("</table:table-cell>");
        rows += QStringLiteral("</table:table-row>");
    }
    // One column element, repeated three times, gives all three columns the 7 cm width.
    const QString body =
        QStringLiteral(
            R"(<table:table table:name="Etiketten" table:style-name="Etiketten">)"
            R"(<table:table-column table:style-name="Etiketten.A" table:number-columns-repeated="3"/>)") +
        rows + QStringLiteral("</table:table>") + p(QStringLiteral("Ende"), QString());
    // Empty header styles and content leave the master page with no header or footer.
    writeDocument(folder + QStringLiteral("Adress-Etikett 3x8 70x36.odt"),
                  QStringLiteral("Adress-Etikett 3 × 8, 70 × 36 mm"), stylesXml(page, {}, {}),
                  contentXml(styles, body));
}

// DL envelope (220 × 110 mm, printed in landscape): sender at the top left, the address in
// a frame of 90 × 45 mm from 110 mm right and 50 mm down, the height of a window
// envelope's window.
void envelope(const QString& folder) {
    // The 22 × 11 cm page is printed in landscape. The sender paragraph flows from the top-left
    // margins at 1.5 cm across and 1 cm down.
    const Page page{QStringLiteral("22cm"),
                    QStringLiteral("11cm"),
                    QStringLiteral("landscape"),
                    QStringLiteral("1cm"),
                    QStringLiteral("0.5cm"),
                    QStringLiteral("1.5cm"),
                    QStringLiteral("1cm"),
                    QString(),
                    QString()};
    // The recipient frame style needs no extras: no padding and no border, placed from the page's
    // top-left corner.
    const QString styles =
        frameStyle(QStringLiteral("Empfaengerfeld"), QString()) +
        QStringLiteral(
            R"(<style:style style:name="Absender" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-size="8pt"/></style:style>)"
            R"(<style:style style:name="Empfaenger" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-size="12pt"/></style:style>)");
    // The recipient frame spans 11 to 20 cm across and starts 5 cm down with at least 4.5 cm of
    // height. Unless it grows, it ends at 9.5 cm of the 11 cm page height.
    const QString body = frame(QStringLiteral("Empfaengerfeld"), QStringLiteral("Empfaengerfeld"),
                               QStringLiteral("11cm"), QStringLiteral("5cm"), QStringLiteral("9cm"),
                               QStringLiteral("4.5cm"), false,
                               p(QStringLiteral("Empfaenger"), QStringLiteral("«Anschrift»"))) +
                         p(QStringLiteral("Absender"), kSender);
    writeDocument(folder + QStringLiteral("Briefumschlag DL.odt"),
                  QStringLiteral("Briefumschlag DL"), stylesXml(page, {}, {}),
                  contentXml(styles, body));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // arguments() includes the program name, so two entries means exactly one folder. Anything
    // else prints the usage and exits with 2.
    if (app.arguments().size() != 2) {
        err << "Aufruf: quillon-make-templates ORDNER\n";
        return 2;
    }
    // Made absolute, so a relative argument resolves against the current directory. The trailing
    // slash is there because each writer appends its file name directly.
    const QString folder = QDir(app.arguments().at(1)).absolutePath() + u'/';
    // The three templates are written in this order. An exception stops the run at that template,
    // is reported on stderr and gives exit code 1.
    try {
        letter(folder);
        labels(folder);
        envelope(folder);
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return 1;
    }
    return 0;
}
