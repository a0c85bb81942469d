/*
 * Drives the tool's merge and letter commands end to end against a fresh TestInstallation per
 * test. Records are first added with add, merge then writes the merge data file from the marked
 * records, and letter fills an OpenDocument template from them. Each test checks the exit status,
 * the exact stdout and stderr text and the files left behind, and reads merged documents back
 * through OdtPackage to search their content.xml. The error table pairs each wrong call with its
 * status (2 for wrong usage, 1 for refused input) and a fragment of its message. letterErrors then
 * checks that none of the documents it prepared was touched.
 */
#include "TestSupport.h"
#include "core/letters/OdtPackage.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

class TestLetterCli : public QObject {
    Q_OBJECT
private slots:
    // Only records added with Selected=Wahr count: two records are added here, but merge reports
    // one written, and only Özdemir reaches the merged documents.
    void mergeAndLetter() {
        TestInstallation installation;
        // Each add must succeed; otherwise the counts checked below would measure a different set
        // of records.
        for (const QStringList& add :
             {QStringList{"add", "Anrede=Frau", "Name=Özdemir", "Selected=Wahr"},
              QStringList{"add", "Name=Ohne", "Selected=Falsch"}})
            QCOMPARE(runCli(installation, add).status, 0);
        CliRun run = runCli(installation, {QStringLiteral("merge")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("1 Datensatz geschrieben\n"));
        QCOMPARE(run.err, QString());
        // Line index 1 of the merge file is compared as raw bytes. The expected name is in the
        // file's single-byte encoding, not UTF-8, and the trailing \r is what a CRLF line end
        // leaves after splitting on '\n'.
        QCOMPARE(
            installation.readBytes(QStringLiteral("MyLetters/Serienbrief.txt")).split('\n').at(1),
            QByteArray("Sehr geehrte Frau | |\xD6zdemir | | | | | | | | | |\r"));

        const QString envelope = installation.lettersDir() + QStringLiteral("Briefumschlag DL.odt");
        run = runCli(installation, {QStringLiteral("letter"), envelope});
        QCOMPARE(run.status, 0);
        // Without --out, the merged document goes beside the template with "-Serienbrief" added to
        // its base name, and its path is the only stdout line.
        const QString merged =
            installation.lettersDir() + QStringLiteral("Briefumschlag DL-Serienbrief.odt");
        QCOMPARE(run.out, merged + u'\n');
        // The UTF-8 literal matches because the merged document keeps the name as written, unlike
        // the single-byte merge file.
        QVERIFY(OdtPackage::read(merged).entry(QStringLiteral("content.xml")).contains("Özdemir"));

        // With --out, the result goes to the chosen path, and that path is what gets printed
        // instead.
        const QString out = installation.programDir() + QStringLiteral("umschlag.odt");
        run = runCli(installation,
                     {QStringLiteral("letter"), envelope, QStringLiteral("--out"), out});
        QCOMPARE(run.out, out + u'\n');
        QVERIFY(QFileInfo::exists(out));
    }

    // The merge data file stays Windows-1252; the tool says how many values lost characters,
    // while the merged document keeps them whole.
    void mergeNotesReplacedCharacters() {
        TestInstallation installation;
        // Worked count: Dvořák and Łódź each contain a character Windows-1252 lacks, giving 2
        // values in 1 record. Kraków fits the encoding, and Čapek is not marked, so neither adds
        // to the note.
        for (const QStringList& add :
             {QStringList{"add", "Name=Dvořák", "Ort=Łódź", "Selected=Wahr"},
              QStringList{"add", "Name=Nowak", "Ort=Kraków", "Selected=Wahr"},
              QStringList{"add", "Name=Čapek", "Selected=Falsch"}})
            QCOMPARE(runCli(installation, add).status, 0);
        const QString note = QStringLiteral(
            "Hinweis: 2 Werte in 1 Datensatz enthalten Zeichen, die Windows-1252 nicht kennt; "
            "sie stehen in der Seriendatei „Serienbrief.txt“ als „?“.\n");
        CliRun run = runCli(installation, {QStringLiteral("merge")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("2 Datensätze geschrieben\n"));
        // The note goes to stderr while the status stays 0, so losing characters does not fail the
        // merge.
        QCOMPARE(run.err, note);
        // Each lost character becomes '?', while the characters the encoding has keep their
        // single-byte form around it.
        QVERIFY(installation.readBytes(QStringLiteral("MyLetters/Serienbrief.txt"))
                    .contains("| |Dvo?\xE1k | | | | |?\xF3"
                              "d? |"));

        const QString envelope = installation.lettersDir() + QStringLiteral("Briefumschlag DL.odt");
        run = runCli(installation, {QStringLiteral("letter"), envelope});
        QCOMPARE(run.status, 0);
        // The letter run reports the identical note, for the same two values.
        QCOMPARE(run.err, note);
        // stdout is the merged path plus a newline, so trimming yields the path to open.
        QVERIFY(OdtPackage::read(run.out.trimmed())
                    .entry(QStringLiteral("content.xml"))
                    .contains("Łódź"));
    }

    // A label too small for its address is named on stderr; the merge still succeeds.
    void overfullLabelIsNamed() {
        TestInstallation installation;
        const QString longLine = QStringLiteral("Einkauf und Beschaffung, Gebäude C-Nord");
        // Kurz has a short address that fits. Lang repeats the long line in five address fields so
        // its label overflows; as the second record added, it is "Datensatz Nr. 2".
        for (const QStringList& add :
             {QStringList{"add", "Anrede=Herr", "Name=Kurz", "Ort=Bonn", "Selected=Wahr"},
              QStringList{"add", "Anrede=Frau", "Name=Lang", "Vorname=Erika",
                          "Ansprechpartner=" + longLine, "Str=" + longLine, "PLZ=80331",
                          "Ort=" + longLine, "Land=" + longLine, "Selected=Wahr"}})
            QCOMPARE(runCli(installation, add).status, 0);
        const CliRun run =
            runCli(installation,
                   {QStringLiteral("letter"),
                    installation.lettersDir() + QStringLiteral("Adress-Etikett 3x8 70x36.odt")});
        // An overfull label is a warning only: status 0, with the message naming the record by
        // number and name.
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QStringLiteral("Die Anschrift von Datensatz Nr. 2 (Lang) passt nicht in "
                                         "ihr Etikett. Das Dokument enthält alle Zeilen; bitte "
                                         "prüfen Sie diese Seiten vor dem Druck.\n"));
        // "80331 Einkauf" shows that the postcode line was still written with the long town after
        // it, so no address line is dropped.
        QVERIFY(OdtPackage::read(run.out.trimmed())
                    .entry(QStringLiteral("content.xml"))
                    .contains("80331 Einkauf"));
    }

    // An argument starting with '@' stands for a path in the program folder; letterErrors expands
    // it before running the tool.
    void letterErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no document") << QStringList{"letter"} << 2 << "genau ein DOKUMENT";
        QTest::newRow("missing document")
            << QStringList{"letter", "/nirgends/x.odt"} << 1 << "gibt es nicht";
        QTest::newRow("other format")
            << QStringList{"letter", "@Buttons.ini"} << 1 << "Nur OpenDocument-Textdokumente";
        // Vorlagen.odt is a copy of Vorlagen.ini made by letterErrors, so its ending is right but
        // its content is no OpenDocument package.
        QTest::newRow("not OpenDocument") << QStringList{"letter", "@MyLetters/Vorlagen.odt"} << 1
                                          << "kein gültiges OpenDocument-Textdokument";
        // The merged document never replaces a template, the document itself or a
        // read-only file.
        QTest::newRow("out is the document")
            << QStringList{"letter", "@Eigen.odt", "--out", "@Eigen.odt"} << 1
            << "nicht das Dokument";
        QTest::newRow("out is a template")
            << QStringList{"letter", "@Eigen.odt", "--out", "@MyLetters/Briefumschlag DL.odt"} << 1
            << "ist eine Vorlage";
        // The template check ignores letter case, so a differently cased name still counts as the
        // template.
        QTest::newRow("out is a template in other letter case")
            << QStringList{"letter", "@Eigen.odt", "--out", "@MyLetters/briefumschlag dl.odt"} << 1
            << "ist eine Vorlage";
        QTest::newRow("out is no document")
            << QStringList{"letter", "@Eigen.odt", "--out", "@MyLetters/Vorlagen.ini"} << 1
            << "braucht die Endung .odt";
        QTest::newRow("out is read-only")
            << QStringList{"letter", "@Eigen.odt", "--out", "@Fest.odt"} << 1 << "schreibgeschützt";
        // Offen.odt itself is an ordinary copy; the lock file letterErrors writes beside it is
        // what makes the tool refuse.
        QTest::newRow("out is open in a word processor")
            << QStringList{"letter", "@Eigen.odt", "--out", "@Offen.odt"} << 1
            << "noch in der Textverarbeitung geöffnet (Sperrdatei „.~lock.Offen.odt#“)";
        QTest::newRow("no merge field")
            << QStringList{"letter", "@Ohne.odt"} << 1 << "enthält keine Seriendruckfelder";
        // No records are added in these runs, so Eigen.odt, which has merge fields, finds no
        // marked record.
        QTest::newRow("nothing marked")
            << QStringList{"letter", "@Eigen.odt"} << 1 << "kein Datensatz markiert";
        QTest::newRow("merge takes no argument")
            << QStringList{"merge", "x"} << 2 << "unerwartetes";
    }
    void letterErrors() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestInstallation installation;
        QFile::copy(installation.lettersDir() + QStringLiteral("Vorlagen.ini"),
                    installation.lettersDir() + QStringLiteral("Vorlagen.odt"));
        const QString own = installation.programDir() + QStringLiteral("Eigen.odt");
        QFile::copy(installation.lettersDir() + QStringLiteral("Briefumschlag DL.odt"), own);
        // Eigen.odt is made owner-writable whatever the copied template's permissions were.
        // Fest.odt, copied from it, is then cut to owner-read only.
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner);
        const QString readOnly = installation.programDir() + QStringLiteral("Fest.odt");
        QFile::copy(own, readOnly);
        QFile::setPermissions(readOnly, QFile::ReadOwner);
        QFile::copy(own, installation.programDir() + QStringLiteral("Offen.odt"));
        // The lock file is named as a word processor names it for Offen.odt.
        installation.writeFile(QStringLiteral(".~lock.Offen.odt#"), {"Benutzer"});
        const QString envelope = installation.lettersDir() + QStringLiteral("Briefumschlag DL.odt");
        // The template is made writable so that the "ist eine Vorlage" refusal can only come from
        // the template rule, not from file permissions.
        QFile::setPermissions(envelope, QFile::ReadOwner | QFile::WriteOwner);
        // Eigen, Fest and Offen are copies of the envelope template, so all four must still equal
        // these bytes after the run.
        const QByteArray before = installation.readBytes(QStringLiteral("Eigen.odt"));
        writeDocumentWithoutFields(installation.programDir() + QStringLiteral("Ohne.odt"));
        // Arguments are expanded in place because args is a fetched local copy of the row's list.
        for (QString& arg : args)
            if (arg.startsWith(u'@'))
                arg = installation.programDir() + arg.mid(1);
        const CliRun run = runCli(installation, args);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A refused call prints nothing on stdout, so no path suggests that a document was
        // written.
        QVERIFY(run.out.isEmpty());
        QCOMPARE(installation.readBytes(QStringLiteral("Eigen.odt")), before);
        QCOMPARE(installation.readBytes(QStringLiteral("Fest.odt")), before);
        QCOMPARE(installation.readBytes(QStringLiteral("Offen.odt")), before);
        QCOMPARE(installation.readBytes(QStringLiteral("MyLetters/Briefumschlag DL.odt")), before);
    }
};

QTEST_GUILESS_MAIN(TestLetterCli)
#include "TestLetterCli.moc"
