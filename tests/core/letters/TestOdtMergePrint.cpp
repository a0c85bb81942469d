/*
 * Merges the two shipped templates with OdtMerge and has an installed LibreOffice print both
 * results to PDF. It then reads the PDF text back through pdftotext and checks page counts,
 * salutations, footers and label contents. The letters get three records and the label sheet gets
 * thirty. Both merges must finish first, because both output files go to one soffice command.
 */
#include "TestSupport.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The shipped templates merged and printed to PDF by a real word processor, when one is
// installed: the pages come out as the merge meant them, with no field left unfilled.
class TestOdtMergePrint : public QObject {
    Q_OBJECT
private slots:
    void printedLettersAndLabels() {
        // Both tools are looked up on the search path. When either is missing, the test is skipped
        // rather than failed, since a missing tool says nothing about the merge.
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (office.isEmpty() || toText.isEmpty())
            QSKIP("LibreOffice (soffice) or pdftotext (poppler-utils) is not installed: the "
                  "merged documents are not printed");
        TestInstallation installation;
        QTemporaryDir out;
        MergeData data;
        data.fieldNames = {"Anrede", "Betreff", "Name", "Vorname", "Ansprechpartner",
                           "Str",    "PLZ",     "Ort",  "Land"};
        // The three kinds cover a doctor with a subject, a company with a contact person and a
        // country but no first name, and a household with no name at all.
        const QList<QStringList> kinds = {
            {"Sehr geehrter Herr Dr.", "Ihre Anfrage", "Meier", "Hans", "", "Weg 1", "12345",
             "Berlin", ""},
            {"Sehr geehrte Damen und Herren", "", "Weiß & Söhne GmbH", "", "z. Hd. Frau Schulz",
             "Ring 2", "50667", "Köln", "Deutschland"},
            {"Sehr geehrte Familie", "", "", "", "", "Dorfplatz 3", "01234", "Dorf", ""}};
        // Record i takes kinds[i % 3], so "Dorfplatz 3" lands in records 2, 5, …, 29, which is ten
        // times.
        for (int i = 0; i < 30; ++i)
            data.records.push_back(kinds[i % 3]);
        // The letters use only the first three records, one of each kind, so three printed pages
        // are expected.
        MergeData three = data;
        three.records.resize(3);
        const QString letters = out.filePath(QStringLiteral("briefe.odt"));
        const QString labels = out.filePath(QStringLiteral("etiketten.odt"));
        OdtMerge::merge(installation.lettersDir() + QStringLiteral("Brief-Vorlage DIN 5008.odt"),
                        three, letters);
        OdtMerge::merge(installation.lettersDir() + QStringLiteral("Adress-Etikett 3x8 70x36.odt"),
                        data, labels);

        QProcess convert;
        // A profile of its own, so that neither a running office nor the user's settings
        // play a part.
        convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + out.path() +
                                   QStringLiteral("/profile"),
                               "--headless", "--convert-to", "pdf", "--outdir", out.path(), letters,
                               labels});
        // Three minutes cover the office start-up and both conversions. A timeout fails the test
        // instead of hanging it.
        QVERIFY(convert.waitForFinished(180000));
        QCOMPARE(convert.exitCode(), 0);

        // The text is split at form feeds, one chunk per page. A text ending in a form feed leaves
        // a blank last chunk, which is dropped: "a\fb\f" gives {"a", "b"}. A pdftotext timeout
        // returns an empty list, which then fails the page-count comparison.
        const auto pages = [&](const QString& name) {
            QProcess text;
            text.start(toText, {"-layout", out.filePath(name), "-"});
            if (!text.waitForFinished(60000))
                return QStringList();
            QStringList result = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
            if (!result.isEmpty() && result.last().trimmed().isEmpty())
                result.removeLast();
            return result;
        };
        const QStringList letterPages = pages(QStringLiteral("briefe.pdf"));
        QCOMPARE(letterPages.size(), 3);
        // The third record's "Sehr geehrte Familie" without a name is expected to print as "Sehr
        // geehrte Damen und Herren," just like the company.
        const QStringList salutations = {"Sehr geehrter Herr Dr. Meier,",
                                         "Sehr geehrte Damen und Herren,",
                                         "Sehr geehrte Damen und Herren,"};
        for (int i = 0; i < 3; ++i) {
            const QString& page = letterPages[i];
            // Guillemets enclose merge fields in the templates, so any left on a page means a
            // field was not filled.
            QVERIFY2(!page.contains(u'«') && !page.contains(u'»'), qPrintable(page));
            QVERIFY2(page.contains(salutations[i]), qPrintable(page));
            QVERIFY2(page.contains(QStringLiteral("Seite 1 von 1")), qPrintable(page));
        }
        QVERIFY(letterPages[1].contains(QStringLiteral("z. Hd. Frau Schulz")));
        const QStringList labelPages = pages(QStringLiteral("etiketten.pdf"));
        // Thirty labels on a 3x8 sheet of 24 cells need two pages.
        QCOMPARE(labelPages.size(), 2);
        QVERIFY(!labelPages.join(QString()).contains(u'«'));
        QCOMPARE(labelPages.join(QString()).count(QStringLiteral("Dorfplatz 3")), 10);
    }
};

QTEST_GUILESS_MAIN(TestOdtMergePrint)
#include "TestOdtMergePrint.moc"
