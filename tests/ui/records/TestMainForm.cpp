/*
 * Qt Test cases that drive the main records window through its public handlers, its widgets found
 * by object name, and simulated keys and clicks. Each case builds a Fixture, writes any
 * installation files it needs, and only then starts a window, because the window reads those files
 * while it starts. Records are added straight into the active table with addRecords. Results are
 * read back from the table, the grid model, the status label, the clipboard, and the dialogs and
 * shell calls that the fixture records instead of showing or running them.
 */
#include "MainWindowFixture.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/Shell.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/Table.h"
#include "ui/records/RecordGrid.h"
#include "ui/records/RecordGridModel.h"
#include "ui/records/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Each test starts the main windows it needs and owns them.
struct Fixture : MainWindowFixture {
    // Start::Later keeps the base fixture from creating a window, so each test can prepare files
    // first and then call start, possibly several times.
    Fixture() : MainWindowFixture(Start::Later) {}
    // The program name passed to makeMainWindow picks the edition, as the first test shows. The
    // lowercase default yields the serial-letter edition.
    std::unique_ptr<TMainForm> start(const QString& program = QStringLiteral("quillon")) {
        return makeMainWindow(program);
    }
};

// Each row needs at least three entries: name, mail and the Selected text, for example "Wahr" or
// "Falsch". Every row is appended and posted on its own, so the table holds one more record per
// row, in the given order.
void addRecords(Table& table, const QList<QStringList>& rows) {
    for (const QStringList& row : rows) {
        table.append();
        table.setText(QStringLiteral("Name"), row[0]);
        table.setText(QStringLiteral("Mail"), row[1]);
        table.setText(QStringLiteral("Selected"), row[2]);
        table.post();
    }
}

// Precondition: a QLabel named StatusPanel exists, because the result of findChild is used without
// a check.
QString countText(TMainForm& form) {
    return form.findChild<QLabel*>(QStringLiteral("StatusPanel"))->text();
}

// Linear search over the model's columns, in model (logical) order. The first column whose
// fieldName matches wins, and -1 comes back when no column has that field.
int columnOf(TMainForm& form, const QString& field) {
    const auto& columns = form.gridModel()->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName == field)
            return i;
    return -1;
}

// Moves the grid's current index, which is how the tests choose the record and column that
// handlers such as DBGrid1DblClick act on.
void selectCell(TMainForm& form, int row, const QString& field) {
    form.grid()->setCurrentIndex(form.gridModel()->index(row, columnOf(form, field)));
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void startsInTheEditionOfItsName_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("databasePanel");
        // Only the program's file name counts, not its directory. A name without the database
        // suffix gives the serial-letter title and panel, and the one with it gives the database
        // title and panel.
        QTest::newRow("serial letters") << "/opt/q/quillon"
                                        << "Quillon Serienbrief" << false;
        QTest::newRow("database") << "/opt/q/Quillon_DB"
                                  << "Quillon Datenbank" << true;
    }
    void startsInTheEditionOfItsName() {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QFETCH(bool, databasePanel);
        Fixture f;
        auto form = f.start(program);
        QCOMPARE(form->windowTitle(), title);
        // isHidden is used rather than isVisible because the window is never shown here, and an
        // unshown widget reports itself as not visible either way.
        QCOMPARE(form->findChild<QWidget*>(QStringLiteral("DBBottomButtonsPanel"))->isHidden(),
                 !databasePanel);
        QCOMPARE(form->findChild<QWidget*>(QStringLiteral("SBBottomButtonsPanel"))->isHidden(),
                 databasePanel);
        // A normal start must show no dialog. This separates it from the locked and missing-file
        // cases further down.
        QVERIFY(f.dialogs.shown.isEmpty());
        // The missing table was created from its profile.
        QVERIFY(QFileInfo::exists(f.installation.dataDir() + QStringLiteral("database.DB")));
        QCOMPARE(countText(*form), QStringLiteral("0 Datensätze"));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("DatabaseLabel"))->text(),
                 QStringLiteral("Geöffnete Datenbank: Adressen"));
        // CurrentTableList names the catalogue entry's ini file that the table was opened from.
        QCOMPARE(form->CurrentTableList(), QStringLiteral("Database.ini"));
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(),
                 QStringLiteral("Alle Adressen"));
        // One catalogue entry: no opening, deleting or transferring of databases.
        QVERIFY(form->findChild<QPushButton*>(QStringLiteral("OpenModeBitBtn"))->isHidden());
        // With a single database in the catalogue, opening and transferring databases have nothing
        // to choose from, so both actions start disabled.
        QVERIFY(!form->findChild<QAction*>(QStringLiteral("Datenbankffnen2"))->isEnabled());
        QVERIFY(!form->findChild<QAction*>(QStringLiteral("Datentransfer1"))->isEnabled());
        QCOMPARE(form->findChild<QAction*>(QStringLiteral("SerienBriefschreiben1"))->shortcut(),
                 QKeySequence(Qt::Key_F2));
        QCOMPARE(form->findChild<QAction*>(QStringLiteral("Beenden1"))->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key_X));
    }

    void databaseCommandsOfferedWithSeveralDatabases() {
        Fixture f;
        // The first line is a header and is not an entry, as the filter file in presetsAndCounts
        // shows. The two entry lines give the catalogue two databases, which is enough to show the
        // open button.
        f.installation.writeFile(QStringLiteral("Buttons.ini"),
                                 {QStringLiteral("Kopf"),
                                  QStringLiteral("Adressen| cddrive.bmp|Database.ini"),
                                  QStringLiteral("Lieferanten| cddrive.bmp|lieferanten.ini")});
        auto form = f.start();
        QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("OpenModeBitBtn"))->isHidden());
    }

    void refusesWhileTheDatabasesAreInUse() {
        Fixture f;
        QProcess holder;
        const QString lock = f.installation.dataDir() + StoreLock::lockFileName();
        // With sh -c, the argument after the script becomes $0, so the lock path reaches the
        // script unquoted by the shell. The script opens descriptor 9 on the lock file, takes a
        // shared flock on it, and then replaces itself with sleep, which keeps the descriptor and
        // so the lock for 30 seconds.
        holder.start(QStringLiteral("sh"),
                     {"-c", "exec 9>\"$0\"; flock -s 9; exec sleep 30", lock});
        QVERIFY(holder.waitForStarted());
        // Starting the window before the other process holds the lock would make the test race.
        // QTRY_VERIFY polls until the lock is seen as held.
        QTRY_VERIFY(StoreLock::isHeld(lock));
        auto form = f.start();
        // The holder is killed only after start, and waitForFinished makes sure its lock is gone
        // before the fixture cleans up the data directory.
        holder.kill();
        holder.waitForFinished();
        QVERIFY(form->refusedToStart());
        QVERIFY(!form->ActiveTable());
        // Exactly one message appears: the refusal. No table is opened afterwards.
        QCOMPARE(f.dialogs.texts(),
                 QStringList{QStringLiteral(
                     "Datenbank ist in Benutzung durch einen andern Benutzer!\n\nBitte "
                     "warten Sie bis der andere Benutzer die Datenbank wieder geschlossen hat!")});
    }

    void tableListWithoutTableLine() {
        Fixture f;
        // This catalogue file leaves the window with no active table, while the label still names
        // the catalogue entry.
        f.installation.writeFile(QStringLiteral("Data/Database.ini"),
                                 {QStringLiteral("TABLE        TABELNAME")});
        auto form = f.start();
        QVERIFY(!form->ActiveTable());
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("DatabaseLabel"))->text(),
                 QStringLiteral("Geöffnete Datenbank: Adressen"));
        // Without a table the clipboard copy does nothing and says nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        form->commands().run(CommandId::CopyDBGridToClipboardClick);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
        form->MailBitBtnClick();
        form->OutlookEMailBitBtnClick();
        // Each of the two mail handlers shows the same open-the-database-first message once, so
        // two identical texts are expected.
        QCOMPARE(f.dialogs.texts(), QStringList(2, QStringLiteral("Zuerst Datenbank öffnen!")));
    }

    // Every command has its handler once the subsystems registered theirs, except the ones
    // whose windows this version does not have: they stay visible and disabled.
    void onlyCommandsWithoutWindowsStayUnregistered() {
        Fixture f;
        auto form = f.start(QStringLiteral("quillon_db"));
        // With this list empty, the loop requires every command id from 0 to kCommandCount - 1 to
        // have a handler.
        const QList<CommandId> waiting = {};
        for (int i = 0; i < kCommandCount; ++i) {
            const auto id = CommandId(i);
            // The != works as an exclusive or: an id must be defined exactly when it is not in the
            // list. QVERIFY2 names the offending command on failure.
            QVERIFY2(form->commands().isDefined(id) != waiting.contains(id),
                     MainCommands::info(id).name);
        }
        // Registered, but with one database in the catalogue not offered.
        QVERIFY(!form->findChild<QAction*>(QStringLiteral("Datentransfer1"))->isEnabled());
        QVERIFY(form->findChild<QAction*>(QStringLiteral("Datentransfer1"))->isVisible());
        QVERIFY(form->findChild<QPushButton*>(QStringLiteral("BitBtn12"))->isEnabled());
    }

    // The grid's context menu puts the text form of the current cell on the clipboard.
    void copiesTheCurrentCell_data() {
        // Columns: grid row, field name, and the expected clipboard text for that cell.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // A logical field copies as its displayed word, not as a raw boolean.
        QTest::newRow("logical") << 1 << "Selected"
                                 << "Wahr";
        QTest::newRow("text with umlauts") << 1 << "Name"
                                           << "Öztürk";
        // Row 0 has ID 1, so the table numbers records from 1 in insertion order.
        QTest::newRow("number") << 0 << "ID"
                                << "1";
        // An empty field must replace the preset clipboard text with an empty string, not leave
        // the old text in place.
        QTest::newRow("empty field") << 0 << "Ort"
                                     << "";
    }
    void copiesTheCurrentCell() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, text);
        Fixture f;
        auto form = f.start();
        addRecords(*form->ActiveTable(),
                   {{"Meier", "a@x.de", "Falsch"}, {"Öztürk", "b@x.de", "Wahr"}});
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        selectCell(*form, row, field);
        // The copy action is looked up inside the grid's context menu, so the test proves the menu
        // holds it, not just that the window owns it.
        auto* menu = form->findChild<QMenu*>(QStringLiteral("DBGridPopupMenu"));
        QAction* copy = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == u"AusdruckinsClipboardkopieren1")
                copy = action;
        QVERIFY(copy && copy->isEnabled());
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Copying goes through the grid's current row, so the table cursor must end on that same
        // row.
        QCOMPARE(form->ActiveTable()->recNo(), row);
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void markingByDoubleClickAndSpace() {
        Fixture f;
        auto form = f.start();
        addRecords(*form->ActiveTable(),
                   {{"Meier", "A@X.de", "Falsch"}, {"Adler", "b@x.de", "Wahr"}});
        // Double-clicking the Selected cell toggles the mark: Meier goes from Falsch to Wahr. The
        // cursor is moved back explicitly because text() reads the current record.
        selectCell(*form, 0, QStringLiteral("Selected"));
        form->DBGrid1DblClick();
        form->ActiveTable()->moveTo(0);
        QCOMPARE(form->ActiveTable()->text(QStringLiteral("Selected")), QStringLiteral("Wahr"));
        // Toggling a mark must not change the record count in the status label.
        QCOMPARE(countText(*form), QStringLiteral("2 Datensätze"));
        selectCell(*form, 1, QStringLiteral("Selected"));
        // Space on the Selected cell toggles too: Adler goes from Wahr to Falsch.
        QTest::keyClick(form->grid(), Qt::Key_Space);
        form->ActiveTable()->moveTo(1);
        QCOMPARE(form->ActiveTable()->text(QStringLiteral("Selected")), QStringLiteral("Falsch"));

        // Any other cell opens the editor.
        int edits = 0;
        // The EditRecord handler is replaced with a counter, so a double click on any other column
        // is seen to call it once and open no real editor.
        form->commands().define(CommandId::EditRecord, [&] { ++edits; });
        selectCell(*form, 0, QStringLiteral("Name"));
        form->DBGrid1DblClick();
        QCOMPARE(edits, 1);
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void sortingByTitleTwice() {
        Fixture f;
        auto form = f.start();
        addRecords(*form->ActiveTable(),
                   {{"Meier", "", "Falsch"}, {"adler", "", "Falsch"}, {"Zander", "", "Falsch"}});
        const int name = columnOf(*form, QStringLiteral("Name"));
        // While the order is built the status bar says so; afterwards it is clear again.
        QStringList during;
        // The status text is sampled each time the table reports a data-set change. The test
        // expects exactly one change during the click, with the sorting message already set.
        const QMetaObject::Connection watch = connect(form->ActiveTable(), &Table::dataSetChanged,
                                                      [&] { during.append(form->statusText()); });
        form->DBGrid1TitleClick(name);
        // The connection is dropped before later clicks so that their changes do not add samples.
        disconnect(watch);
        QCOMPARE(during, QStringList{QStringLiteral("Sortiere nach „Name“ …")});
        // Once sorting ends, the status text must be empty again.
        QCOMPARE(form->statusText(), QString());
        QCOMPARE(form->ActiveTable()->indexName(), QStringLiteral("Name"));
        QVERIFY(form->gridModel()->isHighlighted(name));
        // The sorted column's title is shown in red through ForegroundRole, next to the
        // isHighlighted flag.
        QCOMPARE(
            form->gridModel()->headerData(name, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::red));
        QCOMPARE(form->gridModel()->index(0, name).data().toString(), QStringLiteral("adler"));
        // A second click on the same title removes the index. The rows go back to insertion order,
        // with Meier first.
        form->DBGrid1TitleClick(name);
        QCOMPARE(form->ActiveTable()->indexName(), QString());
        QVERIFY(!form->gridModel()->isHighlighted(name));
        QCOMPARE(form->gridModel()->index(0, name).data().toString(), QStringLiteral("Meier"));
        // Not sortable: nothing changes.
        form->DBGrid1TitleClick(columnOf(*form, QStringLiteral("Tel")));
        QCOMPARE(form->ActiveTable()->indexName(), QString());
    }

    void umlautsSortAmongTheirVowelsAndNumbersAlignRight() {
        Fixture f;
        auto form = f.start();
        // By code points, umlauts would sort after "Zimmermann". The expected order puts "ärger"
        // with a and "Özdemir" after "Oberle" with o.
        addRecords(*form->ActiveTable(), {{"Zimmermann", "", "Falsch"},
                                          {"Özdemir", "", "Falsch"},
                                          {"Oberle", "", "Falsch"},
                                          {"ärger", "", "Falsch"}});
        RecordGridModel& model = *form->gridModel();
        const int id = columnOf(*form, QStringLiteral("ID"));
        const int name = columnOf(*form, QStringLiteral("Name"));
        // The primary order shows on the key's title until another order is chosen.
        QVERIFY(model.isHighlighted(id));
        QCOMPARE(model.headerData(id, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        form->DBGrid1TitleClick(name);
        QVERIFY(!model.isHighlighted(id));
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.index(row, name).data().toString());
        QCOMPARE(shown, (QStringList{"ärger", "Oberle", "Özdemir", "Zimmermann"}));

        const auto alignment = [&](int column) {
            // The mask removes any vertical flags, so only left or right alignment is compared.
            return model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                   Qt::AlignHorizontal_Mask;
        };
        // Numbers are right-aligned and text is left-aligned.
        QCOMPARE(alignment(id), Qt::AlignRight);
        QCOMPARE(alignment(name), Qt::AlignLeft);

        form->resize(900, 300);
        // The window is shown and waited for so that the header has real geometry and grab can
        // render it.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Only when this environment variable names a file is a wider picture of the grid saved
        // there. Otherwise this step does nothing.
        const QString picture = qEnvironmentVariable("QUILLON_GRID_PICTURE");
        if (!picture.isEmpty()) {
            form->resize(1900, 330);
            QVERIFY(form->grab().save(picture));
        }

        // Clicking the sorted title again drops the Name order, and the highlight goes back to the
        // ID column.
        form->DBGrid1TitleClick(name);
        QVERIFY(model.isHighlighted(id));
        QVERIFY(!model.isHighlighted(name));
    }

    void presetsAndCounts() {
        Fixture f;
        // After the header line, entry 0 has an empty filter expression, entry 1 filters on the
        // mark, and entry 2 has an unbalanced quote.
        f.installation.writeFile(QStringLiteral("Data/database.fil"),
                                 {QStringLiteral("Kopf"), QStringLiteral("Alle|"),
                                  QStringLiteral("Markiert|Selected='True'"),
                                  QStringLiteral("Kaputt|Name = 'x")});
        auto form = f.start();
        addRecords(*form->ActiveTable(),
                   {{"Meier", "", "Wahr"}, {"Adler", "", "Falsch"}, {"Zander", "", "Wahr"}});
        // Records were entered as "Wahr", yet the 'True' filter matches them, so the filter
        // compares the logical value rather than the displayed word. The result is two of the
        // three records.
        form->ComboBox1Change(1);
        QCOMPARE(countText(*form), QStringLiteral("2 Datensätze"));
        QCOMPARE(form->gridModel()->rowCount(), 2);
        form->ComboBox1Change(0);
        QCOMPARE(countText(*form), QStringLiteral("3 Datensätze"));
        // The broken expression gives exactly one error dialog, and its text mentions the filter
        // expression.
        form->ComboBox1Change(2);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.first().kind, UserDialogs::Kind::Error);
        QVERIFY(f.dialogs.shown.first().text.contains(QStringLiteral("Filterausdruck")));
    }

    void serialLetterCountsTheMarked() {
        Fixture f;
        auto form = f.start();
        addRecords(*form->ActiveTable(), {{"Meier", "", "Falsch"}});
        // With nothing marked, the button shows a hint and does not leave the table filtered.
        form->MailBitBtnClick();
        QCOMPARE(f.dialogs.texts(),
                 QStringList{QStringLiteral(
                     "Keine Datensätze zum versenden markiert! \nKlicken Sie doppelt auf "
                     "die Spalte \"Selected\" um Datensätze zu markieren!")});
        QVERIFY(!form->ActiveTable()->filtered());
        addRecords(*form->ActiveTable(), {{"Adler", "", "Wahr"}, {"Zander", "", "Wahr"}});
        int wizard = 0;
        // All existing receivers of the wizard signal are removed, so only the counter below runs
        // and no real wizard opens.
        QObject::disconnect(form.get(), &TMainForm::letterWizardRequested, nullptr, nullptr);
        QObject::connect(form.get(), &TMainForm::letterWizardRequested, [&] { ++wizard; });
        form->MailBitBtnClick();
        // Two of the three records are marked. The wizard is requested once, and the table is not
        // filtered afterwards.
        QCOMPARE(form->MarkedCount(), 2);
        QCOMPARE(wizard, 1);
        QVERIFY(!form->ActiveTable()->filtered());
    }

    void mailProgramHelpAndUpdate() {
        Fixture f;
        auto form = f.start();
        addRecords(*form->ActiveTable(), {{"Meier", "Anna.Meier@Example.DE", "Falsch"}});
        form->OutlookEMailBitBtnClick();
        // The mail address from the current record is lowercased before it goes into the mailto
        // link.
        QCOMPARE(f.shell.opened.last(), QStringLiteral("mailto:anna.meier@example.de"));
        form->Hilfedatei1Click();
        QCOMPARE(f.shell.opened.last(),
                 f.installation.programDir() + QStringLiteral("helpSB/help.html"));
        QVERIFY(f.dialogs.shown.isEmpty());
        // Once the shell reports failure, each of the three handlers shows its message. The help
        // file uses the browser text, while both the mail button and Update1Click use the mail
        // client text.
        f.shell.succeed = false;
        form->Hilfedatei1Click();
        form->OutlookEMailBitBtnClick();
        form->Update1Click();
        QCOMPARE(f.dialogs.texts(), (QStringList{"Unable to start internet browser! Make sure you "
                                                 "have it properly set-up on your system!",
                                                 "Unable to start mail client. Make sure you have "
                                                 "it properly set-up on your system.",
                                                 "Unable to start mail client. Make sure you have "
                                                 "it properly set-up on your system."}));
    }

    void deleteWithCtrlDel() {
        Fixture f;
        auto form = f.start();
        addRecords(*form->ActiveTable(), {{"Meier", "", "Falsch"}, {"Adler", "", "Falsch"}});
        selectCell(*form, 0, QStringLiteral("Name"));
        // The answers are used in order: Cancel for the first Ctrl+Del, which keeps both records,
        // and Ok for the second, which deletes the current record.
        f.dialogs.answers = {UserDialogs::Answer::Cancel, UserDialogs::Answer::Ok};
        QTest::keyClick(form->grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(form->ActiveTable()->recordCount(), 2);
        QTest::keyClick(form->grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(form->ActiveTable()->recordCount(), 1);
        // Each key press asks once, deleted or not, so the prompt appears twice.
        QCOMPARE(f.dialogs.texts(), QStringList(2, QStringLiteral("Datensatz löschen?")));
    }

    void layoutSurvivesARestart() {
        Fixture f;
        {
            auto form = f.start();
            QHeaderView* header = form->grid()->horizontalHeader();
            const int name = columnOf(*form, QStringLiteral("Name"));
            // The Name column is moved to the first visual position and made 211 pixels wide.
            header->moveSection(header->visualIndex(name), 0);
            header->resizeSection(name, 211);
            form->close();
        }
        QVERIFY(QFileInfo::exists(f.installation.dataDir() + QStringLiteral("Database.grd")));
        auto form = f.start();
        QHeaderView* header = form->grid()->horizontalHeader();
        // The logical column now shown first must be Name, with the stored width.
        const int first = header->logicalIndex(0);
        QCOMPARE(form->gridModel()->columns()[first].fieldName, QStringLiteral("Name"));
        QCOMPARE(header->sectionSize(first), 211);
        QCOMPARE(form->gridModel()->columns()[first].title, QStringLiteral("Name"));
        // Restoring the layout keeps the profile's titles, so the Str field is still headed
        // "Straße".
        QCOMPARE(form->gridModel()
                     ->headerData(columnOf(*form, QStringLiteral("Str")), Qt::Horizontal,
                                  Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("Straße"));
    }

    void badLayoutFilesFallBackToDefaults_data() {
        QTest::addColumn<QByteArray>("content");
        // The three files are a header with no columns, 300 identical bytes, and a valid-looking
        // file whose only column names an unknown field.
        QTest::newRow("short") << QByteArray("[Quillon Rasterlayout]\r\n");
        QTest::newRow("damaged") << QByteArray(300, '\x01');
        QTest::newRow("unknown fields only") << QByteArray(
            "[Quillon Rasterlayout]\r\n; " + QByteArray(80, '-') + "\r\nColumn=Nix;80;1;Nix\r\n");
    }
    void badLayoutFilesFallBackToDefaults() {
        QFETCH(QByteArray, content);
        Fixture f;
        QFile file(f.installation.dataDir() + QStringLiteral("Database.grd"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        auto form = f.start();
        // In every case the grid falls back to the 17 default columns, starting with "Nr.", and
        // shows no dialog.
        QCOMPARE(form->gridModel()->columns().size(), 17);
        QCOMPARE(form->gridModel()->columns().first().title, QStringLiteral("Nr."));
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void bulkMarking() {
        Fixture f;
        f.installation.writeFile(QStringLiteral("Data/database.fil"),
                                 {QStringLiteral("Kopf"), QStringLiteral("Alle|"),
                                  QStringLiteral("Unmarkiert|Selected='False'")});
        auto form = f.start();
        addRecords(*form->ActiveTable(),
                   {{"A", "", "Falsch"}, {"B", "", "Falsch"}, {"C", "", "Wahr"}});
        // The marking takes the records out of this filter; every one of them is marked all the
        // same.
        form->ComboBox1Change(1);
        // With the unmarked-only filter, A and B are in view. Marking takes them out of the
        // filter, yet both must end up marked.
        form->findChild<QToolButton*>(QStringLiteral("SelectAllTB"))->click();
        form->ActiveTable()->setFiltered(false);
        QCOMPARE(form->ActiveTable()->recordCount(), 3);
        // Under a 'True' filter all three records show: A and B from the bulk marking, plus C,
        // which was marked before.
        form->ActiveTable()->setFilter(QStringLiteral("Selected='True'"));
        form->ActiveTable()->setFiltered(true);
        QCOMPARE(form->ActiveTable()->recordCount(), 3);
        QCOMPARE(form->statusText(), QString());

        // Answering No to the unmark prompt keeps all three marks.
        f.dialogs.answers = {UserDialogs::Answer::No};
        form->findChild<QToolButton*>(QStringLiteral("UnselectAllTB"))->click();
        QCOMPARE(form->ActiveTable()->recordCount(), 3);
        f.dialogs.answers = {UserDialogs::Answer::Yes};
        // Answering Yes clears the marks and also removes the filter and its text, so the table is
        // no longer filtered.
        form->findChild<QToolButton*>(QStringLiteral("UnselectAllTB"))->click();
        QVERIFY(!form->ActiveTable()->filtered());
        QCOMPARE(form->ActiveTable()->filter(), QString());
        QCOMPARE(f.dialogs.texts(),
                 QStringList(2, QStringLiteral("Alle markierten Datensätze unmarkieren?")));
    }

    void idRangeDialog_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("marked"); // names, in ID order
        QTest::addColumn<int>("errors");
        // IDs start at 1, so the range 2 to 3 marks B and C.
        QTest::newRow("range") << "2"
                               << "3"
                               << "BC" << 0;
        // A start above the end marks nothing and raises no error.
        QTest::newRow("reversed marks nothing") << "3"
                                                << "2"
                                                << "" << 0;
        // An empty start field gives one error dialog and marks nothing.
        QTest::newRow("empty start keeps 0 to 0") << ""
                                                  << "3"
                                                  << "" << 1;
    }
    void idRangeDialog() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, marked);
        QFETCH(int, errors);
        Fixture f;
        auto form = f.start();
        addRecords(
            *form->ActiveTable(),
            {{"A", "", "Falsch"}, {"B", "", "Falsch"}, {"C", "", "Falsch"}, {"D", "", "Falsch"}});
        // The timer is queued before the action opens the modal dialog. It then fires inside the
        // dialog's own event loop, fills both fields and presses BitBtn1. A failing check inside
        // the lambda returns only from the lambda, but the failure is still recorded.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Markieren von ID bis ID"));
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("DoLabel"))->text(),
                     QStringLiteral("Markieren"));
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("MaskEdit1")), start);
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("MaskEdit2")), end);
            dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        });
        form->findChild<QAction*>(QStringLiteral("MarkierenvonIDbisID1"))->trigger();
        QCOMPARE(f.dialogs.shown.size(), errors);
        Table& table = *form->ActiveTable();
        // After the dialog, the cursor is back on the first record.
        QCOMPARE(table.recNo(), 0);
        QString names;
        // Walks the whole table and collects the names of marked records in ID order, for example
        // "BC" for the range 2 to 3.
        for (table.first(); !table.eof(); table.next())
            if (table.asBool(table.fieldIndex(QStringLiteral("Selected"))))
                names += table.text(QStringLiteral("Name"));
        QCOMPARE(names, marked);
    }

    void deleteMarkedAndEmpty() {
        Fixture f;
        auto form = f.start();
        addRecords(*form->ActiveTable(),
                   {{"A", "", "Wahr"}, {"B", "", "Falsch"}, {"C", "", "Wahr"}});
        // One Yes deletes the marked records A and C, leaving B. The status count follows.
        f.dialogs.answers = {UserDialogs::Answer::Yes};
        form->findChild<QAction*>(QStringLiteral("AllemarkiertenDatenstzelschen2"))->trigger();
        QCOMPARE(form->ActiveTable()->recordCount(), 1);
        QCOMPARE(countText(*form), QStringLiteral("1 Datensätze"));

        // Emptying the database asks twice, and a No at the second prompt still keeps the record.
        f.dialogs.answers = {UserDialogs::Answer::Yes, UserDialogs::Answer::No};
        form->findChild<QAction*>(QStringLiteral("Datenbankkomplettleeren1"))->trigger();
        QCOMPARE(form->ActiveTable()->recordCount(), 1);
        f.dialogs.answers = {UserDialogs::Answer::Yes, UserDialogs::Answer::Yes};
        form->findChild<QAction*>(QStringLiteral("Datenbankkomplettleeren1"))->trigger();
        // After two Yes answers, the table is empty but still open with all 17 fields, and a grid
        // layout file larger than 100 bytes exists, found through FileNames::resolve.
        QVERIFY(form->hasOpenTable());
        QCOMPARE(form->ActiveTable()->recordCount(), 0);
        QCOMPARE(form->ActiveTable()->fieldCount(), 17);
        QCOMPARE(countText(*form), QStringLiteral("0 Datensätze"));
        QVERIFY(
            QFileInfo(FileNames::resolve(f.installation.dataDir() + QStringLiteral("database.grd")))
                .size() > 100);
    }

    void settingsFileCheckedOnActivation() {
        Fixture f;
        QFile::remove(f.installation.programDir() + QStringLiteral("Serienbrief.ini"));
        auto form = f.start();
        // sendEvent delivers the activation at once, so the check for the missing settings file
        // runs before the next line.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(form.get(), &activate);
        QCOMPARE(f.dialogs.texts(),
                 QStringList{QStringLiteral("Inifile ") + f.installation.programDir() +
                             QStringLiteral("Serienbrief.ini not found!")});
        // The activation right after our own message box closes does not ask again.
        QApplication::sendEvent(form.get(), &activate);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QApplication::sendEvent(form.get(), &activate);
        QCOMPARE(f.dialogs.shown.size(), 2);
    }
};

// QTEST_MAIN creates the application and runs every private slot, including the data-driven ones
// row by row. The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainForm)
#include "TestMainForm.moc"
