/*
 * Tests the import command's wizard and import window on the shipped address database, acting on
 * each window through whenShown callbacks as it appears. The fixture records every status bar
 * message, writes input files into the program folder and finds mapping entries by their "Edit_"
 * object names. runImport registers the import-window steps inside the wizard callback, before the
 * wizard steps run, so they are waiting when the wizard opens that window; afterwards any window
 * still visible is cancelled, so no test leaves one open. Each test then checks the table, the
 * recorded dialogs, the status texts or the pages the shell opened.
 */
#include "MainWindowFixture.h"
#include "TableFileWriters.h"
#include "core/foundations/Table.h"
#include "ui/records/TMainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <functional>

namespace {

// A main window on the shipped address database, and the status texts it showed.
struct Fixture : MainWindowFixture {
    // Appended in order by messageChanged, including the empty message that clears the bar.
    QStringList statusTexts;

    Fixture() {
        QObject::connect(main->statusBar(), &QStatusBar::messageChanged,
                         [this](const QString& text) { statusTexts.append(text); });
    }
    // Writes the bytes to the given name in the program folder, replacing any earlier file, and
    // returns the full path to queue for the file dialog.
    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv")) {
        QFile out(installation.programDir() + name);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return out.fileName();
    }
    // Runs the import command; the steps act on the wizard and then on the import window.
    void runImport(const std::function<void(QWidget*)>& inWizard,
                   const std::function<void(QWidget*)>& inImportForm = {}) {
        // The import window's callback is set up here, before inWizard runs, because the wizard's
        // Weiter is what shows that window.
        whenShown(QStringLiteral("WizardImportForm"), [=](QWidget* wizard) {
            if (inImportForm)
                whenShown(QStringLiteral("ImportForm"), [=](QWidget* form) {
                    inImportForm(form);
                    // Whatever the steps did, the window ends closed.
                    if (form->isVisible())
                        click(form, "AbbrechenBitBtn");
                });
            inWizard(wizard);
            // Wizard steps that leave it open, such as Weiter without a choice, end with Abort.
            if (wizard->isVisible())
                click(wizard, "AbortBitBtn");
        });
        main->findChild<QAction*>(QStringLiteral("DatenstzeImportieren1"))->trigger();
    }
    // Chooses the database or text import and moves on to the import window; the file is asked for
    // only later, when that window's Import is clicked.
    static void chooseDatabase(QWidget* wizard) {
        wizard->findChild<QRadioButton*>(QStringLiteral("OtherRadioButton"))->setChecked(true);
        click(wizard, "WeiterBitBtn");
    }
    // Mapping entries are named "Edit_" followed by the field name, for example Edit_PLZ.
    static QLineEdit* edit(QWidget* form, const QString& field) {
        return form->findChild<QLineEdit*>(QStringLiteral("Edit_") + field);
    }
};

} // namespace

class TestImportForms : public QObject {
    Q_OBJECT
private slots:
    // Weiter needs a choice; the address book opens its own window.
    void wizardChoices() {
        Fixture f;
        f.runImport([](QWidget* wizard) {
            // Weiter with nothing chosen shows one message and keeps the wizard open, so runImport
            // aborts it afterwards.
            Fixture::click(wizard, "WeiterBitBtn");
            QVERIFY(wizard->isVisible());
        });
        QCOMPARE(f.dialogs.texts(), QStringList{"Bitte zuerst eine Auswahl treffen!"});
        bool addressBookShown = false;
        f.runImport([&](QWidget* wizard) {
            wizard->findChild<QRadioButton*>(QStringLiteral("OutlookRadioButton"))
                ->setChecked(true);
            // Registered before Weiter, so the address book window is closed as soon as it shows.
            Fixture::whenShown(QStringLiteral("WabForm"), [&](QWidget* form) {
                addressBookShown = true;
                Fixture::click(form, "CloseButton");
            });
            Fixture::click(wizard, "WeiterBitBtn");
        });
        QVERIFY(addressBookShown);
        // The choice stays for the next showing.
        f.runImport([](QWidget* wizard) {
            QVERIFY(wizard->findChild<QRadioButton*>(QStringLiteral("OutlookRadioButton"))
                        ->isChecked());
        });
    }

    // One entry per profile line from the fifth on, 20 pixels apart, all "0"; typed columns
    // and the delimiter drive the import; progress shows in the status bar and is cleared.
    void mappingEntriesDriveTheImport() {
        Fixture f;
        // Three lines, the second empty, and the third quoted with an extra unmapped value: two
        // records arrive, while progress counts the three lines.
        f.dialogs.fileNames = {f.file("Meier,Köln\r\n\r\n\"Adler\",\"Dresden\",x\r\n")};
        f.runImport(Fixture::chooseDatabase, [](QWidget* form) {
            const QList<QLineEdit*> edits =
                form->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^Edit_")));
            QCOMPARE(edits.size(), 13);
            QLineEdit* mail = Fixture::edit(form, QStringLiteral("Mail"));
            QCOMPARE(mail->text(), QStringLiteral("0"));
            // Mail at top 10 and Anrede at 30 are 20 pixels apart, one step per profile line.
            QCOMPARE(mail->geometry().top(), 10);
            QCOMPARE(Fixture::edit(form, QStringLiteral("Anrede"))->geometry().top(), 30);
            auto* label = form->findChild<QLabel*>(QStringLiteral("Label_Str"));
            QCOMPARE(label->text(), QStringLiteral("\"Straße\" ist in Spalte"));
            // Straße's label top works out to 20 * 11 - 88 = 132, and the label ends left of its
            // entry.
            QCOMPARE(label->geometry().top(), 20 * 11 - 88);
            QVERIFY(label->geometry().right() < Fixture::edit(form, "Str")->geometry().left());
            // Columns are counted from 1: Name takes column 1 and Ort column 2, split at the
            // comma; the quotes around Adler and Dresden are dropped on import.
            Fixture::edit(form, QStringLiteral("Name"))->setText(QStringLiteral("1"));
            Fixture::edit(form, QStringLiteral("Ort"))->setText(QStringLiteral("2"));
            form->findChild<QLineEdit*>(QStringLiteral("DelimiterEdit"))
                ->setText(QStringLiteral(","));
            Fixture::click(form, "ImportBitBtn");
            // The preview comes first; nothing is written before "Importieren".
            QVERIFY(form->isVisible());
            Fixture::click(form, "PreviewImportBitBtn");
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(f.table().recordCount(), 2);
        f.table().first();
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("Meier"));
        // Imported records arrive marked, with Selected set to Wahr.
        QCOMPARE(f.table().text(QStringLiteral("Selected")), QStringLiteral("Wahr"));
        f.table().last();
        QCOMPARE(f.table().text(QStringLiteral("Ort")), QStringLiteral("Dresden"));
        // Progress starts at 0 of 3, reaches 2 of 3 and is cleared with an empty message; the
        // panel then counts the two records.
        QCOMPARE(f.statusTexts, (QStringList{"Import: 0 von 3", "Import: 2 von 3", ""}));
        QCOMPARE(f.main->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text(),
                 QStringLiteral("2 Datensätze"));

        // Shown again: every entry back at "0", the delimiter kept; cancelling the file
        // dialog closes the window too.
        f.runImport(Fixture::chooseDatabase, [](QWidget* form) {
            QCOMPARE(Fixture::edit(form, QStringLiteral("Name"))->text(), QStringLiteral("0"));
            QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("DelimiterEdit"))->text(),
                     QStringLiteral(","));
            // No file name is queued, so the file dialog answers as cancelled.
            Fixture::click(form, "ImportBitBtn");
            QVERIFY(!form->isVisible());
        });
        // The cancelled run adds no records.
        QCOMPARE(f.table().recordCount(), 2);
    }

    // An error is shown and the window stays open with the entries as typed.
    void errorKeepsTheWindowOpen() {
        Fixture f;
        f.dialogs.fileNames = {f.file("a;12345678901\nb;1\n")};
        f.runImport(Fixture::chooseDatabase, [&f](QWidget* form) {
            Fixture::edit(form, QStringLiteral("PLZ"))->setText(QStringLiteral("2"));
            Fixture::click(form, "ImportBitBtn");
            Fixture::click(form, "PreviewImportBitBtn");
            QVERIFY(form->isVisible());
            QCOMPARE(Fixture::edit(form, QStringLiteral("PLZ"))->text(), QStringLiteral("2"));
            QCOMPARE(f.dialogs.shown.size(), 1);
            QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Error);
            QVERIFY(f.dialogs.shown[0].text.contains(QStringLiteral("Zeile 1")));
        });
        QCOMPARE(f.table().recordCount(), 0);
        // The status text is empty after the failed run.
        QCOMPARE(f.main->statusText(), QString());
    }

    // A spreadsheet's German CSV export: the header names the columns and fills the entries
    // it can; the preview follows the rules and the mapping as they change; nothing is written
    // before "Importieren", and "Abbrechen" in the preview writes nothing at all.
    void csvPreviewFollowsRulesAndMapping() {
        Fixture f;
        const QString file = f.file("Vorname;Nachname;E-Mail;Notiz\r\n"
                                    "Anna;\"Müller; Meier & Co. KG\";a@x.de;\"zwei\r\nZeilen\"\r\n"
                                    ";Adler;;\r\n");
        // One name is queued for each Import click the test makes.
        f.dialogs.fileNames = {file, file};
        const auto cell = [](QWidget* form, int row, int column) {
            auto* table = form->findChild<QTableWidget*>(QStringLiteral("PreviewTable"));
            QTableWidgetItem* item = table->item(row, column);
            return item ? item->text() : QStringLiteral("<none>");
        };
        const auto header = [](QWidget* form, int column) {
            auto* table = form->findChild<QTableWidget*>(QStringLiteral("PreviewTable"));
            return table->horizontalHeaderItem(column)->text();
        };
        f.runImport(Fixture::chooseDatabase, [&](QWidget* form) {
            form->findChild<QCheckBox*>(QStringLiteral("CsvRulesCheckBox"))->setChecked(true);
            form->findChild<QCheckBox*>(QStringLiteral("HeaderCheckBox"))->setChecked(true);
            // Name is typed by its header name instead of a column number.
            Fixture::edit(form, QStringLiteral("Name"))->setText(QStringLiteral("Nachname"));
            Fixture::click(form, "ImportBitBtn");
            QVERIFY(form->findChild<QWidget*>(QStringLiteral("PreviewGroup"))->isVisible());
            // Mail's caption and Vorname's name head columns; Name was typed by its name.
            QCOMPARE(Fixture::edit(form, QStringLiteral("Mail"))->text(), QStringLiteral("3"));
            QCOMPARE(Fixture::edit(form, QStringLiteral("Vorname"))->text(), QStringLiteral("1"));
            QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Header_Mail"))->text(),
                     QStringLiteral("— E-Mail"));
            QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Header_Name"))->text(),
                     QStringLiteral("— Nachname"));
            QCOMPARE(header(form, 0), QStringLiteral("E-Mail"));
            QCOMPARE(cell(form, 0, 1), QStringLiteral("Müller; Meier & Co. KG"));
            // The second record's first preview cell is an item with empty text, not a missing
            // one.
            QCOMPARE(cell(form, 1, 0), QString());
            QCOMPARE(cell(form, 1, 1), QStringLiteral("Adler"));

            Fixture::edit(form, QStringLiteral("Betreff"))->setText(QStringLiteral("4"));
            // Once Betreff is mapped to column 4, it heads preview column 1 and pushes Name to
            // column 2; the line break inside the quoted Notiz shows as ↵ in the preview.
            QCOMPARE(header(form, 1), QStringLiteral("Betreff"));
            QCOMPARE(cell(form, 0, 1), QStringLiteral("zwei↵Zeilen"));
            // Under the classic rules the quotes protect nothing.
            form->findChild<QCheckBox*>(QStringLiteral("CsvRulesCheckBox"))->setChecked(false);
            // Without the rules, the quoted Nachname splits at its semicolon and Name shows only
            // "Müller".
            QCOMPARE(cell(form, 0, 2), QStringLiteral("Müller"));
            form->findChild<QCheckBox*>(QStringLiteral("CsvRulesCheckBox"))->setChecked(true);
            // A name that no header carries puts a message naming it in the preview and disables
            // Importieren until Ort is set back to 0.
            Fixture::edit(form, QStringLiteral("Ort"))->setText(QStringLiteral("Stadt"));
            QVERIFY(form->findChild<QLabel*>(QStringLiteral("PreviewMessage"))
                        ->text()
                        .contains(QStringLiteral("„Stadt“")));
            QVERIFY(!form->findChild<QWidget*>(QStringLiteral("PreviewImportBitBtn"))->isEnabled());
            Fixture::edit(form, QStringLiteral("Ort"))->setText(QStringLiteral("0"));

            // Abbrechen in the preview hides only the preview; the window stays, nothing is
            // written, and the second Import takes the second queued name.
            Fixture::click(form, "PreviewAbbrechenBitBtn");
            QVERIFY(form->isVisible());
            QVERIFY(!form->findChild<QWidget*>(QStringLiteral("PreviewGroup"))->isVisible());
            QCOMPARE(f.table().recordCount(), 0);
            Fixture::click(form, "ImportBitBtn");
            Fixture::click(form, "PreviewImportBitBtn");
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(f.table().recordCount(), 2);
        f.table().first();
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("Müller; Meier & Co. KG"));
        // The table keeps the real CR LF that the preview showed as ↵.
        QCOMPARE(f.table().text(QStringLiteral("Betreff")), QStringLiteral("zwei\r\nZeilen"));
        QCOMPARE(f.table().text(QStringLiteral("Selected")), QStringLiteral("Wahr"));
        f.table().last();
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("Adler"));
        // The second record's empty Mail value stays empty.
        QCOMPARE(f.table().text(QStringLiteral("Mail")), QString());
    }

    // A table file, its extension in any case, goes to the table-file import with the same
    // entries; a damaged one is refused with the window left open.
    void tableFilesGoToTheTableImport() {
        Fixture f;
        // The mixed-case ".Dbf" extension still counts as a table file.
        const QString dbf = f.installation.programDir() + QStringLiteral("alt.Dbf");
        // A dBase file with two 20-character text fields, NAME and ORT, and two records; entries 1
        // and 2 map them to Name and Ort.
        TableFileWriters::writeDbase(dbf, {{"NAME", 'C', 20}, {"ORT", 'C', 20}},
                                     {{"M\x81ller", "K\x94ln"}, {"Adler", "Dresden"}}, "LDID/2");
        f.dialogs.fileNames = {dbf};
        f.runImport(Fixture::chooseDatabase, [](QWidget* form) {
            Fixture::edit(form, QStringLiteral("Name"))->setText(QStringLiteral("1"));
            Fixture::edit(form, QStringLiteral("Ort"))->setText(QStringLiteral("2"));
            // A table file skips the preview: Import writes at once and closes the window.
            Fixture::click(form, "ImportBitBtn");
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(f.dialogs.shown.size(), 0);
        QCOMPARE(f.table().recordCount(), 2);
        f.table().first();
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("Müller"));
        QCOMPARE(f.table().text(QStringLiteral("Ort")), QStringLiteral("Köln"));
        QCOMPARE(f.table().text(QStringLiteral("Selected")), QStringLiteral("Wahr"));
        // Progress here runs over the two records, 0 of 2 then 1 of 2, and is then cleared.
        QCOMPARE(f.statusTexts, (QStringList{"Import: 0 von 2", "Import: 1 von 2", ""}));

        // An extension in capitals, but contents that are no dBase file.
        f.dialogs.fileNames = {f.file("kein dBase", QStringLiteral("kaputt.DBF"))};
        f.runImport(Fixture::chooseDatabase, [&f](QWidget* form) {
            Fixture::click(form, "ImportBitBtn");
            // The refusal shows one error and keeps the window open; the table keeps its two
            // records from the first import.
            QVERIFY(form->isVisible());
            QCOMPARE(f.dialogs.shown.size(), 1);
            QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Error);
            QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Ungültiges Datenbankformat!"));
        });
        QCOMPARE(f.table().recordCount(), 2);
    }

    // Each of four labels holds a link whose target is the text between its first pair of double
    // quotes, opened under the help folder. Help then opens help.html twice: the shell reports
    // failure the second time, and exactly one Notice follows.
    void helpLinks() {
        Fixture f;
        f.runImport(Fixture::chooseDatabase, [&f](QWidget* form) {
            for (const char* name : {"Label13", "Label16", "Label17", "Label18"}) {
                auto* link = form->findChild<QLabel*>(QString::fromLatin1(name));
                const QString href = link->text().section(u'"', 1, 1); // the page the link names
                emit link->linkActivated(href);
            }
            Fixture::click(form, "HilfeBitBtn");
            // Set between the two clicks, so only the second opening fails.
            f.shell.succeed = false;
            Fixture::click(form, "HilfeBitBtn");
        });
        const QString help = f.main->folders().helpDir;
        QCOMPARE(f.shell.opened,
                 (QStringList{help + "excel.html", help + "access.html", help + "datenbanken.html",
                              help + "textimport.html", help + "help.html", help + "help.html"}));
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Notice);
    }
};

QTEST_MAIN(TestImportForms)
#include "TestImportForms.moc"
