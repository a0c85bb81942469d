/*
 * Drives the serial-letter wizard from the main window's "MailBitBtn" through its modal pages
 * MailquestionsForm, OpenOrNewForm and VorlageWizzard, and separately the salutation window. The
 * tests check the merge data file, the filter and folder each file dialog was given, the documents
 * handed to the shell, template write protection and the user messages. Player polls every 5 ms
 * for the active modal widget and, when its object name matches the next Step, posts that step's
 * action through the event loop. The Fixture starts the main window late with WizardDialogs and
 * seeds three records, Meier and Zander marked "Wahr" and Adler "Falsch"; run() is true only when
 * every step was played and no modal window is left.
 */
#include "MainWindowFixture.h"
#include "core/foundations/Table.h"
#include "core/letters/OdtPackage.h"
#include "ui/records/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Records, besides the answers, which folder and filter each file dialog had and what the
// letters folder held while it was open.
class WizardDialogs : public RecordingDialogs {
public:
    // Copied from the fixture in its constructor; openFileName lists this folder.
    QString lettersDir;
    QStringList filters;
    QStringList folders;
    QStringList listedWhileOpen;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override {
        filters.append(filter);
        folders.append(folder);
        // The listing is taken at the moment the dialog is asked for, so
        // ownDocumentIsMergedAndOpened can see the templates carrying ".bak" while the dialog is
        // open.
        listedWhileOpen = QDir(lettersDir).entryList(QDir::Files, QDir::Name);
        // The answer itself comes from the base class, from the fileNames the test set.
        return RecordingDialogs::openFileName(caption, folder, filter);
    }
};

// One scripted action, played only when the active modal window has the given object name.
struct Step {
    QString window; // object name of the modal window the step acts on
    std::function<void(QWidget*)> action;
};

// Plays the steps on the modal windows as they come up; each action runs from the event
// loop, so a click that opens the next window does not block the player.
class Player {
public:
    // The timer fires only while an event loop runs, which during a test means inside the modal
    // exec that the clicked button starts.
    explicit Player(QList<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
        m_clock.start();
    }
    bool done() const { return m_steps.isEmpty(); }
    QStringList seen;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // After 10 seconds any modal window is closed on every tick; run() then returns with steps
        // left, so done() is false and the test fails instead of hanging.
        if (m_clock.elapsed() > 10000 && modal) {
            modal->close(); // a stuck script must not hang the test run
            return;
        }
        // m_pending keeps one window from taking two steps before the first has run;
        // choiceFirstThenCancelledTemplatePage plays two OpenOrNewForm steps in a row, and without
        // the flag the next tick would take both at once.
        if (m_steps.isEmpty() || !modal || modal->objectName() != m_steps.first().window ||
            m_pending)
            return;
        // The step is removed and recorded in seen before it runs, so a window that reopens under
        // the same name matches the following step.
        Step step = m_steps.takeFirst();
        seen.append(step.window);
        m_pending = true;
        // Deferring the action lets poll() return; the action's click can start another modal exec
        // whose loop keeps this timer ticking.
        QTimer::singleShot(0, modal, [this, modal, step] {
            m_pending = false;
            step.action(modal);
        });
    }
    QList<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_pending = false;
};

// Builds a step action that clicks the named push button.
std::function<void(QWidget*)> click(const char* button) {
    return [button](QWidget* window) {
        auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
        // QVERIFY2 inside the void lambda records a failure and returns before the click when the
        // button is not found.
        QVERIFY2(b, button);
        b->click();
    };
}

// Builds a step action that checks the named radio button and then presses "WeiterBitBtn" on the
// same page.
std::function<void(QWidget*)> choose(const char* radio) {
    return [radio](QWidget* window) {
        window->findChild<QRadioButton*>(QString::fromLatin1(radio))->setChecked(true);
        window->findChild<QPushButton*>(QStringLiteral("WeiterBitBtn"))->click();
    };
}

struct Fixture : MainWindowFixture {
    // Hides the fixture's own dialogs: the wizard tests answer file questions themselves.
    WizardDialogs dialogs;

    // Start::Later lets a test change lettersDir before start(), as
    // startUpPreparesTheLettersFolder does for a folder that does not yet exist.
    Fixture() : MainWindowFixture(Start::Later) { dialogs.lettersDir = lettersDir; }
    TMainForm& start() {
        MainWindowFixture::start(QStringLiteral("quillon"), &dialogs);
        Table& table = *main->ActiveTable();
        // Of the three, Meier and Zander are marked "Wahr"; Adler is "Falsch" and must never reach
        // a merge.
        const QList<QStringList> records = {
            {"Herr", "Meier", "Wahr"}, {"Frau", "Adler", "Falsch"}, {"Frau", "Zander", "Wahr"}};
        for (const QStringList& r : records) {
            table.append();
            table.setText(QStringLiteral("Anrede"), r[0]);
            table.setText(QStringLiteral("Name"), r[1]);
            table.setText(QStringLiteral("Selected"), r[2]);
            table.post();
        }
        return *main;
    }
    // Plain concatenation, so lettersDir must end in a slash, as the value at the fresh fixture
    // does.
    QString letters(const QString& name) const { return lettersDir + name; }
    QByteArray mergeFile() const {
        return installation.readBytes(QStringLiteral("MyLetters/Serienbrief.txt"));
    }
    // Runs the serial-letter button with the steps; true when every step was played and
    // no wizard window is left open.
    bool run(QList<Step> steps) {
        // The player is built before the click so its timer is already running when the first
        // modal page opens.
        Player player(std::move(steps));
        main->findChild<QPushButton*>(QStringLiteral("MailBitBtn"))->click();
        // A script that ran out of steps while a page was still open fails here.
        return player.done() && !QApplication::activeModalWidget();
    }
};

// The merge data expected from the seeded records: a header row, then one row per marked record
// with Anrede turned into the salutation, every value followed by a space, empty fields as a
// single space, and CRLF line ends; Adler is absent.
const QByteArray kTwoMarked =
    "Anrede|Betreff|Name|Vorname|Ansprechpartner|Str|PLZ|Ort|Land|Tel|Fax|Kategorie|\r\n"
    "Sehr geehrter Herr | |Meier | | | | | | | | | |\r\n"
    "Sehr geehrte Frau | |Zander | | | | | | | | | |\r\n";

// Looks only at the owner's write bit.
bool writable(const QString& path) {
    return QFile::permissions(path) & QFile::WriteOwner;
}

} // namespace

class TestLetterWizard : public QObject {
    Q_OBJECT
private slots:
    void templatePaths_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("chosen");
        // Each row gives the page-2 radio button, the filter the file dialog must get, and the
        // template the dialog answers with.
        QTest::newRow("letter") << "BriefRadioButton"
                                << "Brief-Vorlagen (Brief-Vorlage*)"
                                << "Brief-Vorlage DIN 5008.odt";
        QTest::newRow("labels") << "EtikettenRadioButton"
                                << "Etiketten-Vorlagen (Adress-Etikett*)"
                                << "Adress-Etikett 3x8 70x36.odt";
        QTest::newRow("envelope") << "BriefumschlagRadioButton"
                                  << "Briefumschlag-Vorlagen (Briefumschlag*)"
                                  << "Briefumschlag DL.odt";
    }
    void templatePaths() {
        QFETCH(QString, radio);
        QFETCH(QString, filter);
        QFETCH(QString, chosen);
        Fixture f;
        TMainForm& main = f.start();
        f.dialogs.fileNames = {f.letters(chosen)};
        QString countText;
        const QByteArray radioName = radio.toLatin1();
        // Besides playing the pages, the first step saves the count label so it can be compared
        // after the wizard has closed.
        QVERIFY(f.run({{"MailquestionsForm",
                        [&](QWidget* page) {
                            countText = page->findChild<QLabel*>("NoOfMailsLabel")->text();
                            click("WeiterBitBtn")(page);
                        }},
                       {"OpenOrNewForm", choose(radioName.constData())},
                       {"VorlageWizzard", click("WeiterBitBtn")}}));
        QCOMPARE(countText, QStringLiteral("Serienbrief wird für 2 markierte Datensätze erzeugt."));
        QCOMPARE(f.dialogs.filters, QStringList{filter});
        // Compared as QDir so that spelling differences in the same path do not matter.
        QCOMPARE(QDir(f.dialogs.folders.value(0)), QDir(f.installation.lettersDir()));
        // The template itself opens, write-protected, for adapting and saving under a new name.
        QCOMPARE(f.shell.opened, QStringList{f.letters(chosen)});
        // The opened template stays read-only: it can be adapted but must be saved under a new
        // name.
        QVERIFY(!writable(f.letters(chosen)));
        QCOMPARE(f.mergeFile(), kTwoMarked);
        QVERIFY(f.dialogs.shown.isEmpty());
        // The wizard leaves the table unfiltered with all three records.
        QVERIFY(!main.ActiveTable()->filtered());
        QCOMPARE(main.ActiveTable()->recordCount(), 3);
    }

    // The merge data file stays Windows-1252; after writing it both paths say how many
    // values lost characters to "?".
    void mergeFileNotesReplacedCharacters_data() {
        QTest::addColumn<QString>("radio");
        QTest::newRow("template") << "BriefRadioButton";
        QTest::newRow("own document") << "OeffnenRadioButton";
    }
    void mergeFileNotesReplacedCharacters() {
        QFETCH(QString, radio);
        Fixture f;
        Table& table = *f.start().ActiveTable();
        // A fourth record, marked: its Name loses one character to "?" and its Ort loses two,
        // which makes the "2 values in 1 record" of the note.
        table.append();
        table.setText(QStringLiteral("Name"), QStringLiteral("Dvořák"));
        table.setText(QStringLiteral("Ort"), QStringLiteral("Łódź"));
        table.setText(QStringLiteral("Selected"), QStringLiteral("Wahr"));
        table.post();
        const QByteArray radioName = radio.toLatin1();
        QList<Step> steps = {{"MailquestionsForm", click("WeiterBitBtn")},
                             {"OpenOrNewForm", choose(radioName.constData())}};
        // On the template path page 3 comes up and is cancelled; the merge file is already written
        // by then.
        if (radio == u"BriefRadioButton")
            steps.append({"VorlageWizzard", click("AbbrechenBitBtn")});
        QVERIFY(f.run(steps));
        // In the written row the letters Windows-1252 lacks are "?", while the others remain
        // single bytes of that code page.
        QVERIFY(f.mergeFile().contains("| |Dvo?\xE1k | | | | |?\xF3"
                                       "d? |"));
        // The same note appears on both paths, right after the merge file is written.
        QCOMPARE(f.dialogs.texts(),
                 QStringList{"Hinweis: 2 Werte in 1 Datensatz enthalten Zeichen, die "
                             "Windows-1252 nicht kennt; sie stehen in der Seriendatei "
                             "„Serienbrief.txt“ als „?“."});
        QCOMPARE(f.dialogs.shown.first().kind, UserDialogs::Kind::Information);
    }

    void choiceFirstThenCancelledTemplatePage() {
        Fixture f;
        f.start();
        f.dialogs.fileNames = {f.letters(QStringLiteral("Brief-Vorlage DIN 5008.odt"))};
        // The first "WeiterBitBtn" on OpenOrNewForm has no choice made, so the page shows the note
        // and stays, and the next step finds it again.
        QVERIFY(f.run({{"MailquestionsForm", click("WeiterBitBtn")},
                       // Back to page 1 and on again: nothing is written on the way.
                       {"OpenOrNewForm", click("ZurueckBitBtn")},
                       {"MailquestionsForm",
                        [&](QWidget* page) {
                            QVERIFY(f.mergeFile().isEmpty());
                            click("WeiterBitBtn")(page);
                        }},
                       {"OpenOrNewForm", click("WeiterBitBtn")},
                       {"OpenOrNewForm", choose("EtikettenRadioButton")},
                       {"VorlageWizzard", click("AbbrechenBitBtn")}}));
        // The no-choice note is the only message in the whole run.
        QCOMPARE(f.dialogs.texts(), QStringList{"Bitte zuerst eine Auswahl treffen!"});
        QCOMPARE(f.dialogs.shown.first().kind, UserDialogs::Kind::Information);
        // Cancelling page 3 leaves the merge data file written and starts nothing.
        QCOMPARE(f.mergeFile(), kTwoMarked);
        QVERIFY(f.shell.opened.isEmpty());
        // The one queued file answer is still there: cancelling page 3 asked for no file.
        QCOMPARE(f.dialogs.fileNames.size(), 1);
    }

    void noChoiceEndsTheWizardHoweverPageTwoIsLeft() {
        Fixture f;
        f.start();
        // "HilfeBitBtn" opens help through the shell and leaves page 1 open for the next step.
        QVERIFY(f.run({{"MailquestionsForm", click("HilfeBitBtn")},
                       {"MailquestionsForm", click("WeiterBitBtn")},
                       {"OpenOrNewForm", click("WeiterBitBtn")},
                       {"OpenOrNewForm", click("ZurueckBitBtn")}}));
        // After the note, "ZurueckBitBtn" ends the wizard instead of reopening page 1, since run()
        // found no modal window left.
        QCOMPARE(f.dialogs.texts(), QStringList{"Bitte zuerst eine Auswahl treffen!"});
        QCOMPARE(f.shell.opened,
                 QStringList{f.installation.programDir() + QStringLiteral("helpSB/help.html")});
    }

    void ownDocumentIsMergedAndOpened() {
        Fixture f;
        TMainForm& main = f.start();
        const QString own = f.letters(QStringLiteral("Mein Brief.odt"));
        QVERIFY(QFile::copy(f.letters(QStringLiteral("Brief-Vorlage DIN 5008.odt")), own));
        // A copied template keeps its read-only permission, so the own document is made writable
        // first.
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner);
        f.dialogs.fileNames = {own};
        QVERIFY(f.run({{"MailquestionsForm", click("WeiterBitBtn")},
                       {"OpenOrNewForm", choose("OeffnenRadioButton")}}));
        QCOMPARE(f.dialogs.filters, QStringList{"Eigene Word Dokumente (*.odt *.doc *.docx)"});
        // While the dialog was open the templates had another extension.
        QCOMPARE(f.dialogs.listedWhileOpen,
                 (QStringList{"Adress-Etikett 3x8 70x36.odt.bak", "Brief-Vorlage DIN 5008.odt.bak",
                              "Briefumschlag DL.odt.bak", "Mein Brief.odt", "Serienbrief.txt",
                              "Vorlagen.ini"}));
        // The merged document is written next to the own one, its base name followed by
        // "-Serienbrief.odt".
        const QString merged = f.letters(QStringLiteral("Mein Brief-Serienbrief.odt"));
        QCOMPARE(f.shell.opened, QStringList{merged});
        const QByteArray content = OdtPackage::read(merged).entry(QStringLiteral("content.xml"));
        QVERIFY(content.contains("Sehr geehrter Herr Meier,"));
        QVERIFY(content.contains("Sehr geehrte Frau Zander,"));
        QVERIFY(!content.contains("Adler"));
        // After the merge all three templates are back under their names and read-only.
        for (const QString& name :
             {"Adress-Etikett 3x8 70x36.odt", "Brief-Vorlage DIN 5008.odt", "Briefumschlag DL.odt"})
            QVERIFY(QFile::exists(f.letters(name)) && !writable(f.letters(name)));
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(main.ActiveTable()->recordCount(), 3);
    }

    // Addresses too long for their labels are named in one message after the merge, and the
    // merged labels still open.
    void overfullLabelsAreReportedOnce() {
        Fixture f;
        Table& table = *f.start().ActiveTable();
        const QString longLine = QStringLiteral("Einkauf und Beschaffung, Gebäude C-Nord");
        // These records follow the three seeded ones, which is why the message calls them Nr. 3
        // and Nr. 4.
        for (const QString& name : {QStringLiteral("Lang"), QStringLiteral("Länger")}) {
            table.append();
            table.setText(QStringLiteral("Name"), name);
            // The same long line goes into all four address fields, which makes the address too
            // long for a 3x8 label.
            for (const char* field : {"Ansprechpartner", "Str", "Ort", "Land"})
                table.setText(QString::fromLatin1(field), longLine);
            table.setText(QStringLiteral("Selected"), QStringLiteral("Wahr"));
            table.post();
        }
        const QString own = f.letters(QStringLiteral("Meine Etiketten.odt"));
        QVERIFY(QFile::copy(f.letters(QStringLiteral("Adress-Etikett 3x8 70x36.odt")), own));
        f.dialogs.fileNames = {own};
        QVERIFY(f.run({{"MailquestionsForm", click("WeiterBitBtn")},
                       {"OpenOrNewForm", choose("OeffnenRadioButton")}}));
        // Both records appear in one message instead of one message each.
        QCOMPARE(f.dialogs.texts(),
                 QStringList{"Die Anschriften von 2 Datensätzen passen nicht in ihr Etikett: "
                             "Nr. 3 (Lang), Nr. 4 (Länger). Das Dokument enthält alle Zeilen; "
                             "bitte prüfen Sie diese Seiten vor dem Druck."});
        QCOMPARE(f.shell.opened,
                 QStringList{f.letters(QStringLiteral("Meine Etiketten-Serienbrief.odt"))});
    }

    void ownDocumentFailures_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("shellWorks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("staysOpen");
        // Columns: document written into the letters folder, shell success, expected message, file
        // the shell must be asked to open, and whether the wizard pages stay open afterwards.
        QTest::newRow("word processor does not start")
            << "Alt.doc" << false << "Unable to start Word!"
            << "Alt.doc" << false;
        // The error ends the path; both pages stay open, "Zurück" leads to page 1.
        QTest::newRow("no merge field opens as it is")
            << "Ohne Felder.odt" << true
            << "Das Dokument „Ohne Felder.odt“ enthält keine Seriendruckfelder. Ein Feld wird im "
               "Dokument als «Feldname» geschrieben, zum Beispiel «Name». Das Dokument wird "
               "unverändert geöffnet."
            << "Ohne Felder.odt" << false;
        // The message's %1 is filled with the letters folder at the comparison; nothing is opened
        // and the pages stay open, so the script goes back and cancels.
        QTest::newRow("no valid document")
            << "Kaputt.odt" << true
            << "Das Dokument „%1Kaputt.odt“ ist kein gültiges OpenDocument-Textdokument."
            << "" << true;
    }
    void ownDocumentFailures() {
        QFETCH(QString, document);
        QFETCH(bool, shellWorks);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        QFETCH(bool, staysOpen);
        Fixture f;
        f.start();
        // A document without fields comes from writeDocumentWithoutFields; every other row gets
        // bytes that are no OpenDocument package.
        if (document.startsWith(u"Ohne")) {
            writeDocumentWithoutFields(f.letters(document));
        } else {
            QFile file(f.letters(document));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kein OpenDocument");
        }
        // With succeed false the shell still records the request, so Alt.doc shows up in opened.
        f.shell.succeed = shellWorks;
        f.dialogs.fileNames = {f.letters(document)};
        QList<Step> steps = {{"MailquestionsForm", click("WeiterBitBtn")},
                             {"OpenOrNewForm", choose("OeffnenRadioButton")}};
        if (staysOpen)
            steps << Step{"OpenOrNewForm", click("ZurueckBitBtn")}
                  << Step{"MailquestionsForm", click("AbbrechenBitBtn")};
        QVERIFY(f.run(steps));
        // Every row produces exactly one message.
        QCOMPARE(f.dialogs.texts(), QStringList{message.arg(f.installation.lettersDir())});
        QCOMPARE(f.shell.opened, opened.isEmpty() ? QStringList() : QStringList{f.letters(opened)});
        QCOMPARE(f.mergeFile(), kTwoMarked);
        // Whichever way the path failed, the templates end read-only and no ".bak" is left behind.
        QVERIFY(!writable(f.letters(QStringLiteral("Brief-Vorlage DIN 5008.odt"))));
        QVERIFY(!QFile::exists(f.letters(QStringLiteral("Brief-Vorlage DIN 5008.odt.bak"))));
    }

    void mergeFileNotWrittenStopsBothPaths_data() {
        QTest::addColumn<QString>("radio");
        QTest::newRow("template") << "BriefRadioButton";
        QTest::newRow("own document") << "OeffnenRadioButton";
    }
    void mergeFileNotWrittenStopsBothPaths() {
        QFETCH(QString, radio);
        Fixture f;
        f.start();
        // A folder at the merge file's path makes writing the file fail.
        QVERIFY(QDir().mkpath(f.letters(QStringLiteral("Serienbrief.txt"))));
        const QByteArray radioName = radio.toLatin1();
        QVERIFY(f.run({{"MailquestionsForm", click("WeiterBitBtn")},
                       {"OpenOrNewForm", choose(radioName.constData())}}));
        QCOMPARE(f.dialogs.texts(),
                 QStringList{"Neue Serienbrief-Datenbank kann nicht erzeugt werden, da diese "
                             "momentan von Word verwendet wird. Bitte schließen Sie Word und "
                             "starten den Vorgang nochmal!"});
        // The failure comes before any file dialog, and nothing is opened.
        QVERIFY(f.dialogs.filters.isEmpty());
        QVERIFY(f.shell.opened.isEmpty());
        QVERIFY(QFile::exists(f.letters(QStringLiteral("Brief-Vorlage DIN 5008.odt"))));
    }

    void startUpPreparesTheLettersFolder() {
        Fixture f;
        // A run that ended while the own-documents dialog was open left a template hidden.
        const QString letter = f.letters(QStringLiteral("Brief-Vorlage DIN 5008.odt"));
        // Simulates a template still renamed to ".bak" from an earlier run.
        QVERIFY(QFile::rename(letter, letter + QStringLiteral(".bak")));
        f.start();
        QVERIFY(QFile::exists(letter) && !writable(letter));
        QVERIFY(!writable(f.letters(QStringLiteral("Briefumschlag DL.odt"))));

        // A missing letters folder comes from the installation.
        Fixture fresh;
        // A folder that does not exist yet, set before start() thanks to Start::Later.
        fresh.lettersDir = fresh.installation.programDir() + QStringLiteral("home/MyLetters/");
        fresh.start();
        QVERIFY(!writable(fresh.letters(QStringLiteral("Adress-Etikett 3x8 70x36.odt"))));
        QVERIFY(QFile::exists(fresh.letters(QStringLiteral("Vorlagen.ini"))));

        // Without a catalogue start-up tells so and goes on.
        Fixture bare;
        // Without the catalogue, start-up shows exactly one error and the table still opens.
        QFile::remove(bare.letters(QStringLiteral("Vorlagen.ini")));
        bare.start();
        QCOMPARE(bare.dialogs.shown.size(), 1);
        QCOMPARE(bare.dialogs.shown.first().kind, UserDialogs::Kind::Error);
        QVERIFY(bare.main->ActiveTable()->isOpen());
    }

    void salutationWindowRoundTrip() {
        Fixture f;
        TMainForm& main = f.start();
        // Two rows are written after start(), so the window must read the file when it opens.
        f.installation.writeFile(QStringLiteral("Grussformel.txt"),
                                 {"Herr|Sehr geehrter Herr", "Frau|Sehr geehrte Frau"});
        QString shownTerm, shownFormula, emptyRow;
        Player player({{"GrussformelForm",
                        [&](QWidget* w) {
                            // Edit2 and Edit_2 show the second row's term and formula; Edit3 is
                            // the empty third row.
                            shownTerm = w->findChild<QLineEdit*>("Edit2")->text();
                            shownFormula = w->findChild<QLineEdit*>("Edit_2")->text();
                            emptyRow = w->findChild<QLineEdit*>("Edit3")->text();
                            // The spaces around the new formula are trimmed before saving, giving
                            // "Frau|Liebe Frau".
                            w->findChild<QLineEdit*>("Edit_2")->setText(" Liebe Frau ");
                            // A term with no formula is saved as "Dr.|".
                            w->findChild<QLineEdit*>("Edit3")->setText("Dr.");
                            click("OKBitBtn")(w);
                        }},
                       {"GrussformelForm", [&](QWidget* w) {
                            w->findChild<QLineEdit*>("Edit1")->setText("Verworfen");
                            click("AbbrechenBitBtn")(w);
                        }}});
        QAction* menu = main.findChild<QAction*>(QStringLiteral("Grussormel1"));
        QVERIFY(menu->isEnabled());
        menu->trigger();
        // The second opening is cancelled, so "Verworfen" never reaches the file.
        menu->trigger();
        QVERIFY(player.done());
        QCOMPARE(shownTerm, QStringLiteral("Frau"));
        QCOMPARE(shownFormula, QStringLiteral("Sehr geehrte Frau"));
        QVERIFY(emptyRow.isEmpty());
        // Eight rows in all: the three filled ones followed by five empty "|" rows.
        QCOMPARE(f.installation.readBytes(QStringLiteral("Grussformel.txt")),
                 QByteArray("Herr|Sehr geehrter Herr\r\nFrau|Liebe Frau\r\nDr.|\r\n|\r\n|\r\n|\r\n|"
                            "\r\n|\r\n"));
    }

    void salutationWindowWithoutFile() {
        Fixture f;
        TMainForm& main = f.start();
        // The window opens without its file: it shows an error and starts with empty rows.
        QFile::remove(f.installation.programDir() + QStringLiteral("Grussformel.txt"));
        Player player({{"GrussformelForm", [&](QWidget* w) {
                            w->findChild<QLineEdit*>("Edit1")->setText("Herr");
                            w->findChild<QLineEdit*>("Edit_1")->setText("Guten Tag Herr");
                            click("OKBitBtn")(w);
                        }}});
        main.findChild<QAction*>(QStringLiteral("Grussormel1"))->trigger();
        QVERIFY(player.done());
        // The error is shown, and "OK" still writes a new file of eight rows.
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.first().kind, UserDialogs::Kind::Error);
        // One filled row followed by seven empty ones makes the eight rows.
        QCOMPARE(f.installation.readBytes(QStringLiteral("Grussformel.txt")),
                 QByteArray("Herr|Guten Tag Herr\r\n") + QByteArray("|\r\n").repeated(7));
    }
};

QTEST_MAIN(TestLetterWizard)
#include "TestLetterWizard.moc"
