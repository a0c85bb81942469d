/*
 * Drives the main window's import wizard down its address-book path and checks the WabForm window
 * it opens: how the vCard book is listed, the hidden property table, checking and importing
 * entries, and the notes the user sees. Each test builds its own Fixture, which points HOME and
 * the XDG data and cache variables at a temporary directory and can write a three-card book there
 * and name it in the installation's Serienbrief.ini. run() arms nested whenShown handlers before
 * triggering the import action, so the wizard and then the form are acted on as they appear, and
 * the form always ends closed. Afterwards the tests read the dialogs the fixture recorded and the
 * records added to the table.
 */
#include "MainWindowFixture.h"
#include "core/foundations/Table.h"
#include "ui/records/TMainForm.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace {

// The book holds three cards: a version 3.0 person with an email address, a URL and a home
// address; a 4.0 card of KIND group; and a 2.1 person with only FN. All three are listed, but only
// the two persons become records, so an import of everything adds 2.
const QByteArray kBook = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Alt\r\nN:Alt;Anna;;;\r\n"
                         "EMAIL:anna@alt.de\r\nURL:https://alt.de\r\n"
                         "ADR;TYPE=home:;;Heimweg 1;Ulm;;89073;\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Verein\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bernd Berg\r\nEND:VCARD\r\n";

// A main window whose user has no mail client, and an address book the settings may name.
struct Fixture : MainWindowFixture {
    // Serves as HOME and as the base of the XDG data and cache folders for the whole test; the
    // book file is written here too.
    QTemporaryDir home;

    Fixture() {
        // This is set in the constructor, before the form is opened, so any lookup under HOME or
        // the XDG folders sees only this temporary tree.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    }
    QString book() {
        // The QFile closes when it goes out of scope on return, which flushes kBook to disk before
        // the caller hands the path to the form.
        QFile file(home.filePath(QStringLiteral("Kontakte.vcf")));
        file.open(QIODevice::WriteOnly);
        file.write(kBook);
        return file.fileName();
    }
    void nameBook(const QString& path) {
        // Marks first-time settings as done and names the book under ADRESSBUCH/Datei; without
        // this call the form reports "Addressbook not found", as notFoundThenChosen expects.
        installation.writeFile(
            QStringLiteral("Serienbrief.ini"),
            {"[FIRSTSETTINGS]", "FirstSettingsDone=Done", "[ADRESSBUCH]", "Datei=" + path});
    }
    // Chooses the address book in the import wizard and acts on its window, which ends closed.
    void run(const std::function<void(QWidget*)>& act) {
        // Both handlers are armed before the action is triggered on the last line, and the form's
        // handler is armed before "WeiterBitBtn" is clicked, because that click is what opens
        // WabForm.
        whenShown(QStringLiteral("WizardImportForm"), [=](QWidget* wizard) {
            whenShown(QStringLiteral("WabForm"), [=](QWidget* form) {
                act(form);
                // act may close the form itself, as the first test does with "CloseButton"; only a
                // form that is still visible is closed here.
                if (form->isVisible())
                    click(form, "CloseButton");
            });
            // This radio button selects the address-book path of the import wizard.
            wizard->findChild<QRadioButton*>(QStringLiteral("OutlookRadioButton"))
                ->setChecked(true);
            click(wizard, "WeiterBitBtn");
        });
        main->findChild<QAction*>(QStringLiteral("DatenstzeImportieren1"))->trigger();
    }
    static QTreeWidget* list(QWidget* form) {
        return form->findChild<QTreeWidget*>(QStringLiteral("AdrBookListView"));
    }
    static QStringList checks(QWidget* form) {
        // Returns one "x" or "-" per top-level item, in list order, from the check state of column
        // 0; with three checked rows the result is {"x", "x", "x"}.
        QStringList states;
        for (int i = 0; i < list(form)->topLevelItemCount(); ++i)
            states.append(list(form)->topLevelItem(i)->checkState(0) == Qt::Checked ? "x" : "-");
        return states;
    }
};

} // namespace

class TestWabForm : public QObject {
    Q_OBJECT
private slots:
    // The book the settings name is listed (lists in grey); "Alle auswählen" checks all,
    // the import adds the persons, unchecks everything and says so; "Schließen" then shows the
    // closing note.
    void listsAndImportsCheckedPersons() {
        Fixture f;
        f.nameBook(f.book());
        // The table may already hold records, so the tests compare against this count instead of
        // an absolute number.
        const int before = f.table().recordCount();
        f.run([&](QWidget* form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("Outlook Express Addressbook"));
            QTreeWidget* list = Fixture::list(form);
            QCOMPARE(list->headerItem()->text(1), QStringLiteral("Email address"));
            // Three rows: the group card is listed even though it is never imported.
            QCOMPARE(list->topLevelItemCount(), 3);
            QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("anna@alt.de"));
            QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("https://alt.de"));
            // Item 1 is the group card, the only row drawn in grey.
            QCOMPARE(list->topLevelItem(1)->foreground(0).color(), QColor(Qt::gray));
            QVERIFY(list->topLevelItem(0)->foreground(0).color() != QColor(Qt::gray));
            QVERIFY(!form->findChild<QTableView*>(QStringLiteral("DetailListView"))->isVisible());

            // Selecting an entry reads its properties into the invisible list.
            list->setCurrentItem(list->topLevelItem(0));
            const QAbstractItemModel* details =
                form->findChild<QTableView*>(QStringLiteral("DetailListView"))->model();
            // The hidden table lists one selected entry's properties by column: name in 1, value
            // in 2.
            QCOMPARE(details->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Prop ID"));
            QCOMPARE(details->index(0, 1).data().toString(), QStringLiteral("OBJECT_TYPE"));
            QCOMPARE(details->index(0, 2).data().toString(), QStringLiteral("6"));

            Fixture::click(form, "AlleButton");
            QCOMPARE(Fixture::checks(form), (QStringList{"x", "x", "x"}));
            Fixture::click(form, "ImportButton");
            QCOMPARE(Fixture::checks(form), (QStringList{"-", "-", "-"}));
            // The import clears every check and reports success in a single note.
            QCOMPARE(f.dialogs.texts(), QStringList{"Importvorgang war erfolgreich!"});
            Fixture::click(form, "CloseButton");
            QVERIFY(!form->isVisible());
        });
        // Two notes in all: the import's success note and the closing note that "CloseButton"
        // added.
        QCOMPARE(f.dialogs.texts().size(), 2);
        QVERIFY(f.dialogs.texts()[1].startsWith(QStringLiteral("Die Datensätze wurden nur mit")));
        Table& table = f.table();
        // Two new records, not three: the group card was checked but not imported.
        QCOMPARE(table.recordCount(), before + 2);
        table.last();
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("Bernd Berg"));
        // Bernd Berg's card has no address, and his Ort comes out as one space.
        QCOMPARE(table.text(QStringLiteral("Ort")), QStringLiteral(" "));
        table.prior();
        // Name and Vorname come from the N field's family and given parts, not from FN.
        QCOMPARE(table.text(QStringLiteral("Name")), QStringLiteral("Alt"));
        QCOMPARE(table.text(QStringLiteral("Vorname")), QStringLiteral("Anna"));
        QCOMPARE(table.text(QStringLiteral("Ort")), QStringLiteral("Ulm"));
        QCOMPARE(table.text(QStringLiteral("Kategorie")), QStringLiteral("Adressbuch"));
    }

    // Closing without an import shows no note; importing with nothing checked adds nothing
    // and still reports success, and the note follows; a checked list is unchecked, not added.
    void closingNoteOnlyAfterAnImport() {
        Fixture f;
        f.nameBook(f.book());
        const int before = f.table().recordCount();
        // An empty action still gets the form closed by run(); with no import, nothing is shown.
        f.run([](QWidget*) {});
        QCOMPARE(f.dialogs.texts(), QStringList());
        f.run([&](QWidget* form) {
            // Only the group card is checked, so the first import adds nothing; the second import
            // runs with nothing checked at all.
            Fixture::list(form)->topLevelItem(1)->setCheckState(0, Qt::Checked);
            Fixture::click(form, "ImportButton");
            QCOMPARE(Fixture::checks(form), (QStringList{"-", "-", "-"}));
            Fixture::click(form, "ImportButton");
        });
        // One note per import click, then the closing note; only the last two are compared.
        QCOMPARE(f.dialogs.texts().size(), 3);
        QCOMPARE(f.dialogs.texts()[1], QStringLiteral("Importvorgang war erfolgreich!"));
        QVERIFY(f.dialogs.texts()[2].startsWith(QStringLiteral("Die Datensätze wurden nur mit")));
        QCOMPARE(f.table().recordCount(), before);
    }

    // Without an address book the user is told once and may choose a file or a folder;
    // a file that is no address book is said so and leaves the list empty.
    void notFoundThenChosen() {
        // No nameBook call here, so the settings name no address book when the form opens.
        Fixture f;
        const QString book = f.book();
        QDir(f.home.path()).mkdir(QStringLiteral("folder"));
        QFile::copy(book, f.home.filePath(QStringLiteral("folder/a.vcf")));
        QFile bad(f.home.filePath(QStringLiteral("bad.vcf")));
        bad.open(QIODevice::WriteOnly);
        // Plain semicolon-separated text, not a vCard.
        bad.write("Meier;Köln\r\n");
        bad.close();
        f.run([&](QWidget* form) {
            QCOMPARE(f.dialogs.texts(), QStringList{"Addressbook not found"});
            QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Error);
            QVERIFY(form->isVisible());
            QCOMPARE(Fixture::list(form)->topLevelItemCount(), 0);
            // The answers the file dialogs are given, in order: the good book, the bad file, then
            // the folder.
            f.dialogs.fileNames = {book, bad.fileName(), f.home.filePath(QStringLiteral("folder"))};
            Fixture::click(form, "DateiButton");
            QCOMPARE(Fixture::list(form)->topLevelItemCount(), 3);
            // The second answer is the non-vCard file: the list is emptied and a message names the
            // problem.
            Fixture::click(form, "DateiButton");
            QCOMPARE(Fixture::list(form)->topLevelItemCount(), 0);
            QVERIFY(f.dialogs.texts().last().contains(QStringLiteral("keine vCard-Datei")));
            // The folder's only book, a.vcf, is a copy of kBook, so the same three rows come back.
            Fixture::click(form, "OrdnerButton");
            QCOMPARE(Fixture::list(form)->topLevelItemCount(), 3);
        });
        // Only the not-found error and the not-a-vCard message; there was no import, so no closing
        // note.
        QCOMPARE(f.dialogs.texts().size(), 2);
    }
};

QTEST_MAIN(TestWabForm)
#include "TestWabForm.moc"
