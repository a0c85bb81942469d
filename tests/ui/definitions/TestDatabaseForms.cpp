/*
 * Qt Test cases that drive the main form's database commands through their windows: creating a
 * database, refusing bad names, opening, deleting, transferring records with progress, and saving
 * window pictures. Each test builds a Fixture around a scratch installation whose recording
 * dialogs and shell are handed to the TMainForm it starts. MainWindowFixture::whenShown registers
 * a callback for a named window, and each test registers it before triggering the action that
 * shows that window. After the action returns, the test checks the recorded dialog texts, the data
 * folder's files, the Buttons.ini catalogue and the form's open table list.
 */
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "core/definitions/Databases.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "ui/records/TMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <unistd.h>

namespace {

// Bundles a scratch installation with the dialogs and shell that record what the form shows or
// runs; tests declare it before the form, so it is destroyed after the form.
struct Fixture {
    TestInstallation installation;
    RecordingDialogs dialogs;
    RecordingShell shell;

    // Built anew on each call from the installation's program and letters folders, so the form and
    // the Databases calls both see the same folders.
    Folders folders() const {
        return Folders::forProgramDir(installation.programDir(), installation.lettersDir());
    }
    // A further database made before the window starts.
    QString addDatabase(const QString& name, const QStringList& columns = {}) {
        // The returned table list name can be passed straight to OpenDatabase, as
        // aRefusedValueStopsTheTransfer does.
        return Databases::create(folders(), name, columns);
    }
    // The program name picks the ProductConfig; the tests start "quillon_db" when they need the
    // BitBtn7 button that opens the selection window.
    std::unique_ptr<TMainForm> start(const QString& program = QStringLiteral("quillon")) {
        return std::make_unique<TMainForm>(ProductConfig::fromProgramName(program), folders(),
                                           dialogs, shell);
    }
    // Leaves out Pdoxusrs.lck, so before-and-after comparisons of the data folder do not depend on
    // that file.
    QStringList dataFiles() const {
        QStringList names = QDir(installation.dataDir()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("Pdoxusrs.lck"));
        return names;
    }
};

// Looks the action up by its object name and triggers it as a menu click would; any window it
// shows runs its whenShown callback during this call.
void trigger(TMainForm& form, const char* action) {
    form.findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

// DatabaseLabel carries the caption of the database that is open.
QString databaseLabel(TMainForm& form) {
    return form.findChild<QLabel*>(QStringLiteral("DatabaseLabel"))->text();
}

// Appends one record to the given table, sets three text fields and posts it; tests pass the
// form's active table so the records land in whichever database is open.
void addRecord(Table& table, const QString& name, const QString& ort, const QString& selected) {
    table.append();
    table.setText(QStringLiteral("Name"), name);
    table.setText(QStringLiteral("Ort"), ort);
    table.setText(QStringLiteral("Selected"), selected);
    table.post();
}

QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += TextFile::encodeWindows1252(line) + "\r\n";
    return bytes;
}

// The first n lines of a CR LF file, bytes as they are.
QByteArray firstLines(const QByteArray& bytes, int n) {
    // Each pass moves past the next CR LF; for n = 2 and "a\r\nb\r\nc\r\n", at becomes 3 and then
    // 6, so left(6) is "a\r\nb\r\n". With n = 0 the result is empty.
    qsizetype at = 0;
    for (int i = 0; i < n; ++i)
        at = bytes.indexOf("\r\n", at) + 2;
    return bytes.left(at);
}

// Chooses a source in the transfer window as a user does.
void chooseSource(QWidget* window, int entry) {
    auto* source = window->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices.
    source->setCurrentIndex(entry);
    // Emitting activated by hand runs the window's handler for a source choice, which fills the
    // mapping rows and updates the start button.
    emit source->activated(entry);
}

void mapRow(QWidget* window, const QString& targetField, const QString& sourceCaption) {
    // Each target field's row combo is named "Combo_" plus the field name.
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("Combo_") + targetField);
    QVERIFY(combo);
    // findText returns -1 for a caption that is absent, which the check below catches.
    combo->setCurrentIndex(combo->findText(sourceCaption));
    // A result of 0 would be the "Nichts" entry, which maps nothing, so only indexes above 0 count
    // as a mapping.
    QVERIFY(combo->currentIndex() > 0);
}

} // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows for the slot of the
// same name.
class TestDatabaseForms : public QObject {
    Q_OBJECT
private slots:
    // Creates a database from a name with blanks and an ampersand and field lines with a blank
    // line, then checks every file written and that the new database is opened.
    void createsWithBlanksAndAnEmptyMemoLine() {
        Fixture f;
        const QByteArray catalogue = f.installation.readBytes(QStringLiteral("Buttons.ini"));
        const QByteArray templateProfile =
            f.installation.readBytes(QStringLiteral("Data/database.pro"));
        auto form = f.start();
        // With only the base database there is nothing to transfer between, so the command starts
        // disabled.
        QVERIFY(!form->findChild<QAction*>(QStringLiteral("Datentransfer1"))->isEnabled());
        MainWindowFixture::whenShown(QStringLiteral("NewDatabaseForm"), [](QWidget* window) {
            // The new database window lists 17 lines in Memo1.
            QCOMPARE(window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
                         ->toPlainText()
                         .split(u'\n')
                         .size(),
                     17);
            // Surrounding blanks and the ampersand show how the caption and the file base are
            // derived separately.
            window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(" Vereine & Co ");
            // The empty middle line and the padded last line test blank handling and trimming of
            // field captions.
            window->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))
                ->setPlainText("Gewinnspielfrage\n\n  Bestellnummer ");
            MainWindowFixture::click(window, "BitBtn1");
        });
        trigger(*form, "NeueDatenbankerzeugen1");

        QCOMPARE(f.dialogs.texts(), QStringList{"Datenbank wurde erzeugt!"});
        // Traced from the typed name: blanks become underscores, "&" becomes "a", letters are
        // lowered, giving "_vereine_a_co_".
        const QString base = QStringLiteral("_vereine_a_co_");
        // The catalogue gains one CR LF line of caption as typed, bitmap and table list file,
        // appended after the old bytes.
        QCOMPARE(f.installation.readBytes(QStringLiteral("Buttons.ini")),
                 catalogue + " Vereine & Co | cddrive.bmp|_vereine_a_co_.ini\r\n");
        // The table list names one table whose name is the file base.
        QCOMPARE(f.installation.readBytes("Data/" + base + ".ini"),
                 QByteArray("TABLE        TABELNAME\r\nTable1      |_vereine_a_co_\r\n"));
        // The profile is the template's first 18 lines plus one line per non-blank memo line; the
        // blank second line is skipped but keeps its number, so the fields are Spalte1 and Spalte3
        // with trimmed captions.
        QCOMPARE(f.installation.readBytes("Data/" + base + ".pro"),
                 firstLines(templateProfile, 18) +
                     "Spalte1| ftString   | False      |60     | Spalte1 | Spalte1    |        "
                     "             | TRUE        | Gewinnspielfrage\r\n"
                     "Spalte3| ftString   | False      |60     | Spalte3 | Spalte3    |        "
                     "             | TRUE        | Bestellnummer\r\n");
        // The .cb and .fil files are copied byte for byte from the base database's files.
        for (const QString extension : {"cb", "fil"})
            QCOMPARE(f.installation.readBytes("Data/" + base + u'.' + extension),
                     f.installation.readBytes("Data/database." + extension));

        // The new database is open, its table made from the new profile.
        QCOMPARE(form->CurrentTableList(), base + ".ini");
        QCOMPARE(databaseLabel(*form), QStringLiteral("Geöffnete Datenbank: Vereine & Co"));
        // The profile's two new lines become fields, the last of them at index 18, and the skipped
        // Spalte2 does not exist.
        QCOMPARE(form->ActiveTable()->fieldCount(), 19);
        QVERIFY(form->ActiveTable()->findField("Spalte3") == 18);
        QVERIFY(form->ActiveTable()->findField("Spalte2") < 0);
        QVERIFY(QFileInfo::exists(f.installation.dataDir() + base + ".DB"));
        // With a second database present, the open mode button is shown and all three database
        // commands are enabled.
        QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("OpenModeBitBtn"))->isHidden());
        for (const char* action : {"Datenbankffnen2", "Datenbanklschen2", "Datentransfer1"})
            QVERIFY(form->findChild<QAction*>(QString::fromLatin1(action))->isEnabled());
    }

    // Rows pair a refused name with the one message expected; the "taken" message reports the
    // lowercased file base the name would get.
    void refusesNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString taken = QStringLiteral("Eine Datenbank mit dem Namen \"%1\" existiert "
                                             "bereits. Bitte wählen Sie einen anderen Namen!");
        QTest::newRow("base database") << "Database" << taken.arg("database");
        QTest::newRow("base database, other case") << "DATABASE" << taken.arg("database");
        // A name clashes with any file in the data folder, not only with databases: Pdoxusrs and
        // the KUNDEN_ALT.txt written by the test both count, whatever their case or extension.
        QTest::newRow("store's working file") << "Pdoxusrs" << taken.arg("pdoxusrs");
        QTest::newRow("any file of the data folder, case-blind")
            << "Kunden Alt" << taken.arg("kunden_alt");
        QTest::newRow("blank") << "   "
                               << "Bitte geben Sie einen Namen für die neue Datenbank ein!";
        QTest::newRow("control character")
            << "Kunden\tNord"
            << "Der Name enthält ein Steuerzeichen (etwa einen Tabulator). Bitte geben Sie "
               "einen Namen aus sichtbaren Zeichen ein!";
        // 300 characters exceed the 200 characters allowed for a file name.
        QTest::newRow("300 characters")
            << QString(300, u'a')
            << "Der Name ist zu lang: als Dateiname darf er höchstens 200 Zeichen haben. Bitte "
               "wählen Sie einen kürzeren Namen!";
    }
    // Each refused name must show its message, keep the window open with the name untouched, and
    // leave the catalogue, the data folder and the open database as they were.
    void refusesNames() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture f;
        // This file is what makes "Kunden Alt", whose base is kunden_alt, count as taken.
        f.installation.writeFile(QStringLiteral("Data/KUNDEN_ALT.txt"), {QStringLiteral("x")});
        auto form = f.start();
        const QByteArray catalogue = f.installation.readBytes(QStringLiteral("Buttons.ini"));
        const QStringList files = f.dataFiles();
        bool stayedOpen = false;
        MainWindowFixture::whenShown(QStringLiteral("NewDatabaseForm"), [&](QWidget* window) {
            window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(name);
            MainWindowFixture::click(window, "BitBtn1");
            // Read inside the callback, because once BitBtn2 closes the window its state after the
            // refusal can no longer be seen.
            stayedOpen = window->isVisible();
            QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), name);
            // BitBtn2 closes the window so that the trigger call can return.
            MainWindowFixture::click(window, "BitBtn2");
        });
        trigger(*form, "NeueDatenbankerzeugen1");
        QVERIFY(stayedOpen);
        QCOMPARE(f.dialogs.texts(), QStringList{message});
        QCOMPARE(f.installation.readBytes(QStringLiteral("Buttons.ini")), catalogue);
        QCOMPARE(f.dataFiles(), files);
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));
    }

    // Opens a second database by button, then the base one by double click, checking the messages,
    // the label and the saved layout on the way.
    void opensByChoiceAndByDoubleClick() {
        Fixture f;
        f.addDatabase(QStringLiteral("Lieferanten"));
        auto form = f.start(QStringLiteral("quillon_db"));

        // Without a choice the window says so and stays; cancelling changes nothing.
        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [&](QWidget* window) {
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("TopLabel"))->text(),
                     QStringLiteral("Öffnen Datenbank"));
            auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            // The list holds the base database first, then the databases from the catalogue in
            // their order.
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->item(1)->text(), QStringLiteral("Lieferanten"));
            // In open mode the delete button is hidden.
            QVERIFY(window->findChild<QPushButton*>(QStringLiteral("DeleteBitBtn"))->isHidden());
            // Opening with no row chosen shows a message and keeps the window open.
            MainWindowFixture::click(window, "OpenBitBtn");
            QVERIFY(window->isVisible());
            MainWindowFixture::click(window, "AbortBitBtn");
        });
        trigger(*form, "Datenbankffnen2");
        QCOMPARE(f.dialogs.texts(), QStringList{"Bitte treffen Sie zuerst eine Auswahl!"});
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));

        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [](QWidget* window) {
            window->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);
            MainWindowFixture::click(window, "OpenBitBtn");
        });
        // BitBtn7 on the main form shows the same selection window as the open command.
        MainWindowFixture::click(form.get(), "BitBtn7");
        // The table list name is lowercased even though the caption is "Lieferanten".
        QCOMPARE(form->CurrentTableList(), QStringLiteral("lieferanten.ini"));
        QCOMPARE(databaseLabel(*form), QStringLiteral("Geöffnete Datenbank: Lieferanten"));
        // The layout of the database left was saved on the way.
        QVERIFY(QFileInfo::exists(f.installation.dataDir() + "Database.grd"));

        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [](QWidget* window) {
            auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            list->setCurrentRow(0);
            // A double click on a row opens it without the open button; the abort click only runs
            // if the window stayed open, so a failure cannot hang the test.
            emit list->itemDoubleClicked(list->item(0));
            if (window->isVisible())
                MainWindowFixture::click(window, "AbortBitBtn");
        });
        QAction* open = form->findChild<QAction*>(QStringLiteral("Datenbankffnen2"));
        QCOMPARE(open->shortcut(), QKeySequence(Qt::Key_F12));
        open->trigger();
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));
        // The base database's caption is "Adressen".
        QCOMPARE(databaseLabel(*form), QStringLiteral("Geöffnete Datenbank: Adressen"));
        // Only the "choose first" message from the first round was shown in the whole test.
        QCOMPARE(f.dialogs.shown.size(), 1);
    }

    // With only the base database the open action is disabled, yet BitBtn7 still shows the
    // selection window, listing that one entry.
    void theDatabaseEditionsOpenButtonWorksWithOneDatabase() {
        Fixture f;
        auto form = f.start(QStringLiteral("quillon_db"));
        QVERIFY(!form->findChild<QAction*>(QStringLiteral("Datenbankffnen2"))->isEnabled());
        int entries = -1;
        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [&](QWidget* window) {
            entries = window->findChild<QListWidget*>(QStringLiteral("ListBox1"))->count();
            MainWindowFixture::click(window, "AbortBitBtn");
        });
        MainWindowFixture::click(form.get(), "BitBtn7");
        QCOMPARE(entries, 1);
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));
    }

    // A database whose profile is missing cannot be opened; the form reports one error naming the
    // file and keeps the base table open.
    void aDatabaseThatCannotOpenLeavesTheOpenOne() {
        Fixture f;
        f.addDatabase(QStringLiteral("Lieferanten"));
        QFile::remove(f.installation.dataDir() + "lieferanten.pro");
        auto form = f.start();
        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [](QWidget* window) {
            window->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);
            MainWindowFixture::click(window, "OpenBitBtn");
        });
        trigger(*form, "Datenbankffnen2");
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Error);
        QVERIFY(f.dialogs.shown[0].text.contains("lieferanten.pro"));
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));
        QVERIFY(form->hasOpenTable());
    }

    // The dialog answers are used in order for the two confirmation questions; only two yes
    // answers delete.
    void deletes_data() {
        QTest::addColumn<QList<UserDialogs::Answer>>("answers");
        QTest::addColumn<bool>("deleted");
        using A = UserDialogs::Answer;
        QTest::newRow("no at the first question") << QList<A>{A::No} << false;
        QTest::newRow("no at the second question") << QList<A>{A::Yes, A::No} << false;
        QTest::newRow("yes at both") << QList<A>{A::Yes, A::Yes} << true;
    }
    // Deletes the open database "Vereine" next to "Vereine alt" and look-alike files, checking
    // that exactly the files named "vereine." in any case go.
    void deletes() {
        QFETCH(QList<UserDialogs::Answer>, answers);
        QFETCH(bool, deleted);
        Fixture f;
        f.addDatabase(QStringLiteral("Vereine"));
        f.addDatabase(QStringLiteral("Vereine alt"));
        f.installation.writeFile(QStringLiteral("Data/VEREINEx.txt"), {QStringLiteral("x")});
        f.installation.writeFile(QStringLiteral("Data/Vereine.GRD"), {QStringLiteral("x")});
        const QByteArray catalogue = f.installation.readBytes(QStringLiteral("Buttons.ini"));
        auto form = f.start();
        // Opening the database first shows that deleting the open one switches back to
        // Database.ini.
        form->OpenDatabase(QStringLiteral("vereine.ini"));
        const QStringList before = f.dataFiles();
        QVERIFY(before.contains("vereine.DB"));

        f.dialogs.answers = answers;
        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [](QWidget* window) {
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("TopLabel"))->text(),
                     QStringLiteral("Löschen Datenbank"));
            // In delete mode the open button is hidden; row 1 is "Vereine", the first database
            // after the base one.
            QVERIFY(window->findChild<QPushButton*>(QStringLiteral("OpenBitBtn"))->isHidden());
            window->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);
            MainWindowFixture::click(window, "DeleteBitBtn");
        });
        trigger(*form, "Datenbanklschen2");

        const QStringList questions{
            "Wollen Sie diese Datenbank wirklich löschen?",
            "Alle Daten dieser Datenbank gehen verloren! Wirklich löschen?"};
        // As many questions are asked as answers were given: a first No stops after one question,
        // Yes then No after two.
        QCOMPARE(f.dialogs.texts(), questions.mid(0, answers.size()));
        if (!deleted) {
            QCOMPARE(f.installation.readBytes(QStringLiteral("Buttons.ini")), catalogue);
            QCOMPARE(f.dataFiles(), before);
            QCOMPARE(form->CurrentTableList(), QStringLiteral("vereine.ini"));
            return;
        }
        QStringList expected;
        // Vereine.GRD starts with "vereine." and goes, while VEREINEx.txt and the vereine_alt
        // files stay.
        for (const QString& name : before)
            if (!name.startsWith("vereine.", Qt::CaseInsensitive))
                expected.append(name);
        QVERIFY(expected.contains("vereine_alt.pro") && expected.contains("VEREINEx.txt"));
        QCOMPARE(f.dataFiles(), expected);
        // The first two catalogue lines stay, the Vereine line is removed and the Vereine alt line
        // follows them.
        QCOMPARE(f.installation.readBytes(QStringLiteral("Buttons.ini")),
                 firstLines(catalogue, 2) + "Vereine alt| cddrive.bmp|vereine_alt.ini\r\n");
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));
        // The commands stay, also with one database less.
        QVERIFY(form->findChild<QAction*>(QStringLiteral("Datenbanklschen2"))->isEnabled());
    }

    // Deleting row 0, the base database, is refused with the shared base database message and
    // nothing changes; a delete with no row chosen is refused too.
    void deletingTheBaseDatabaseIsRefused() {
        Fixture f;
        f.addDatabase(QStringLiteral("Vereine"));
        const QByteArray catalogue = f.installation.readBytes(QStringLiteral("Buttons.ini"));
        auto form = f.start();
        form->OpenDatabase(QStringLiteral("vereine.ini"));
        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [](QWidget* window) {
            window->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(0);
            MainWindowFixture::click(window, "DeleteBitBtn");
        });
        trigger(*form, "Datenbanklschen2");
        QCOMPARE(f.dialogs.texts(), QStringList{Databases::baseDatabaseMessage()});
        QVERIFY(Databases::baseDatabaseMessage().endsWith(
            "Menüpunkt \"Löschen --> Datenbank komplett leeren\""));
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));
        QCOMPARE(f.installation.readBytes(QStringLiteral("Buttons.ini")), catalogue);

        // "Löschen" without a choice says so, closes and deletes nothing.
        f.dialogs.shown.clear();
        // The callback does not close the window, so the refused delete with no choice closes it,
        // or the trigger would not return.
        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [](QWidget* window) {
            MainWindowFixture::click(window, "DeleteBitBtn");
        });
        trigger(*form, "Datenbanklschen2");
        QCOMPARE(f.dialogs.texts(), QStringList{"Bitte treffen Sie zuerst eine Auswahl!"});
        QCOMPARE(f.installation.readBytes(QStringLiteral("Buttons.ini")), catalogue);
    }

    // Pins vereine.fil under a bind mount so that removing it fails, then checks that deletion
    // goes on for the other files and names the pinned one in a warning.
    void deletingNamesTheFilesLeftBehind() {
        if (geteuid() != 0)
            QSKIP("needs root to pin a file with a bind mount");
        Fixture f;
        f.addDatabase(QStringLiteral("Vereine"));
        auto form = f.start();
        const QString pinned = f.installation.dataDir() + "vereine.fil";
        const QString other = f.installation.dataDir() + "pin.txt";
        f.installation.writeFile(QStringLiteral("Data/pin.txt"), {QStringLiteral("x")});
        // A mount point cannot be removed while mounted, which makes that one file survive the
        // delete.
        QCOMPARE(QProcess::execute("mount", {"--bind", other, pinned}), 0);
        MainWindowFixture::whenShown(QStringLiteral("SelectDatabaseForm"), [](QWidget* window) {
            window->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);
            MainWindowFixture::click(window, "DeleteBitBtn");
        });
        trigger(*form, "Datenbanklschen2");
        // Unmounted before any check, so a failing assertion cannot leave the mount in place.
        QProcess::execute("umount", {pinned});
        // Two confirmation questions come first, then the warning as the third dialog.
        QCOMPARE(f.dialogs.shown.size(), 3);
        QCOMPARE(f.dialogs.shown[2].kind, UserDialogs::Kind::Warning);
        // The pinned file is named with a reason in parentheses; files that were removed, such as
        // vereine.pro, are not named.
        QVERIFY2(f.dialogs.shown[2].text.contains("vereine.fil ("),
                 qPrintable(f.dialogs.shown[2].text));
        QVERIFY(!f.dialogs.shown[2].text.contains("vereine.pro"));
        QVERIFY(!QFileInfo::exists(f.installation.dataDir() + "vereine.pro"));
        QVERIFY(!f.installation.readBytes(QStringLiteral("Buttons.ini")).contains("vereine.ini"));
    }

    // Each value is i * 100 / n rounded half to even: for 8 records, 12.5 gives 12, 37.5 gives 38,
    // 62.5 gives 62 and 87.5 gives 88.
    void transfersWithProgress_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("percentages");
        QTest::newRow("3 records") << 3 << QList<int>{33, 67, 100};
        QTest::newRow("8 records, halves to even")
            << 8 << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
    }
    // Fills the base database with records, opens Ziel and transfers them through the migration
    // window, recording every progress value.
    void transfersWithProgress() {
        QFETCH(int, records);
        QFETCH(QList<int>, percentages);
        Fixture f;
        f.addDatabase(QStringLiteral("Ziel"), {QStringLiteral("Stadt")});
        auto form = f.start();
        // Records go into the base database, which is open at start; only record 1 is marked
        // "Wahr", so it can be told apart afterwards.
        for (int i = 0; i < records; ++i)
            addRecord(*form->ActiveTable(), QStringLiteral("Name%1").arg(i),
                      QStringLiteral("Ort%1").arg(i), i == 1 ? "Wahr" : "Falsch");
        form->OpenDatabase(QStringLiteral("ziel.ini"));

        QList<int> shown;
        QString status;
        MainWindowFixture::whenShown(QStringLiteral("MigrationForm"), [&](QWidget* window) {
            auto* target = window->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
            QCOMPARE(target->currentText(), QStringLiteral("Ziel"));
            // The target is always the open database and cannot be changed.
            QVERIFY(!target->isEnabled());
            auto* start = window->findChild<QPushButton*>(QStringLiteral("StartBitBtn"));
            QVERIFY(!start->isEnabled());
            // The open database itself is no source.
            chooseSource(window, 1);
            QVERIFY(!start->isEnabled());
            chooseSource(window, 0);
            QVERIFY(start->isEnabled());
            // Rows for target lines 9 to 18, each offering the source's captions.
            auto* row = window->findChild<QComboBox*>(QStringLiteral("Combo_Spalte1"));
            // Besides "Nichts", the row offers 9 captions from the source.
            QCOMPARE(row->count(), 1 + 9);
            QCOMPARE(row->itemText(0), QStringLiteral("Nichts"));
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label_Spalte1"))->text(),
                     QStringLiteral("----->  wird übernommen in das Feld \"Stadt\""));
            // Nothing mapped: the window says so and stays.
            MainWindowFixture::click(window, "StartBitBtn");
            QVERIFY(window->isVisible());
            mapRow(window, "Spalte1", "Ort");
            // Connected only now, so the values recorded come from the transfer alone.
            connect(window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")),
                    &QProgressBar::valueChanged, window, [&](int value) { shown.append(value); });
            MainWindowFixture::click(window, "StartBitBtn");
            status = window->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text();
        });
        trigger(*form, "Datentransfer1");

        // The three dialogs are the same-database refusal, the missing mapping notice and the
        // confirmation quoting the record count.
        QCOMPARE(f.dialogs.texts(),
                 (QStringList{"Quell und Zieldatenbank identisch! Datensätze können nicht in sich "
                              "selbst übernommen werden!",
                              "Bitte treffen Sie zuerst eine Zuordnung für die Felder!",
                              QStringLiteral("Es werden %1 Datensätze aus der Datenbank "
                                             "\"Adressen\" in die Datenbank \"Ziel \" übernommen."
                                             "\nWollen Sie den Transfer starten?")
                                  .arg(records)}));
        QCOMPARE(shown, percentages);
        QCOMPARE(status, QStringLiteral("%1 Datensäte von %1 (100 Prozent)").arg(records));
        Table& table = *form->ActiveTable();
        QCOMPARE(table.recordCount(), records);
        table.first();
        table.next();
        QCOMPARE(table.text("Name"), QStringLiteral("Name1"));
        QCOMPARE(table.text("Selected"), QStringLiteral("Wahr"));
        // Name and Selected arrive without a row of their own, while the source Ort goes to
        // Spalte1 and the target's Ort stays empty.
        QCOMPARE(table.text("Spalte1"), QStringLiteral("Ort1"));
        QCOMPARE(table.text("Ort"), QString());
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text(),
                 QStringLiteral("%1 Datensätze").arg(records));
    }

    // Maps text into an integer field so that the third record's "Berlin" is refused, then checks
    // that the transfer stops there and keeps what came before.
    void aRefusedValueStopsTheTransfer() {
        Fixture f;
        const QString ziel = f.addDatabase(QStringLiteral("Ziel"));
        const QString profile = f.installation.dataDir() + "ziel.pro";
        // Appends an ftInteger field "Nummer" to Ziel's profile before the form reads it.
        TextFile::writeLines(profile, TextFile::readLines(profile) +
                                          QStringList{"Nummer|ftInteger|False|0| | | |False|Nr"});
        auto form = f.start();
        for (const QString& ort : {"12", "34", "Berlin", "56"})
            addRecord(*form->ActiveTable(), "N" + ort, ort, "Falsch");
        form->OpenDatabase(ziel);
        // One record already in Ziel, so the count afterwards is 1 plus the 2 transferred.
        addRecord(*form->ActiveTable(), "vorher", "", "Falsch");

        bool stayed = false;
        MainWindowFixture::whenShown(QStringLiteral("MigrationForm"), [&](QWidget* window) {
            chooseSource(window, 0);
            mapRow(window, "Nummer", "Ort");
            MainWindowFixture::click(window, "StartBitBtn");
            // The window stays open after the error, with its abort button still usable to close
            // it.
            stayed = window->isVisible();
            QVERIFY(window->findChild<QPushButton*>(QStringLiteral("AbortBitBtn"))->isEnabled());
            MainWindowFixture::click(window, "AbortBitBtn");
        });
        trigger(*form, "Datentransfer1");
        QVERIFY(stayed);
        // The confirmation, then the error.
        QCOMPARE(f.dialogs.shown.size(), 2);
        QCOMPARE(f.dialogs.shown[1].kind, UserDialogs::Kind::Error);
        const QString message = f.dialogs.shown[1].text;
        // Record 3 of 4 is "Berlin"; records 1 and 2 were already taken over.
        QVERIFY2(message.startsWith("Der Transfer wurde beim Datensatz 3 von 4 abgebrochen:\n"),
                 qPrintable(message));
        QVERIFY2(message.contains("Nummer") &&
                     message.endsWith("Bereits übernommen: 2 Datensätze."),
                 qPrintable(message));
        Table& table = *form->ActiveTable();
        // Three records: "vorher" plus N12 and N34, the last with Nummer 34.
        QCOMPARE(table.recordCount(), 3);
        table.last();
        QCOMPARE(table.text("Name"), QStringLiteral("N34"));
        QCOMPARE(table.text("Nummer"), QStringLiteral("34"));
    }

    // Saves a picture of each database window for checking by eye; skipped unless a folder is
    // given.
    void windowsFitTheirTexts() {
        // Pictures for a look by eye: QUILLON_PICTURE_DIR=/some/folder
        const QString folder = qEnvironmentVariable("QUILLON_PICTURE_DIR");
        if (folder.isEmpty())
            QSKIP("no picture folder given");
        Fixture f;
        f.addDatabase(QStringLiteral("Lieferanten"), {QStringLiteral("Gewinnspielfrage")});
        auto form = f.start();
        for (const char* name : {"NewDatabaseForm", "SelectDatabaseForm", "MigrationForm"}) {
            MainWindowFixture::whenShown(QString::fromLatin1(name), [&](QWidget* window) {
                if (window->objectName() == u"MigrationForm")
                    chooseSource(window, 1);
                // Lets pending events run before the window is grabbed.
                QTest::qWait(50);
                QVERIFY(window->grab().save(folder + u'/' + window->objectName() + ".png"));
                // The migration window closes through its abort button, the other two are rejected
                // as dialogs, so the trigger returns.
                if (window->objectName() == u"MigrationForm")
                    MainWindowFixture::click(window, "AbortBitBtn");
                else
                    static_cast<QDialog*>(window)->reject();
            });
            // Each window name is paired with the action that shows it.
            trigger(*form, name == QByteArray("NewDatabaseForm")      ? "NeueDatenbankerzeugen1"
                           : name == QByteArray("SelectDatabaseForm") ? "Datenbankffnen2"
                                                                      : "Datentransfer1");
        }
    }
};

// Creates the application object and runs every test slot of the class.
QTEST_MAIN(TestDatabaseForms)
#include "TestDatabaseForms.moc"
