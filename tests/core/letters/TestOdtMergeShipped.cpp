#include "OdtTestDocuments.h"
#include "TestSupport.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/letters/OdtPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace OdtTestDocuments;

// The shipped templates merged, and the page numbering of merged letters.
class TestOdtMergeShipped : public QObject {
    Q_OBJECT
private slots:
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
};

QTEST_GUILESS_MAIN(TestOdtMergeShipped)
#include "TestOdtMergeShipped.moc"
