/*
 * Drives the record editor window through its modal showing and its child controls, checking
 * layout, choice lists, saving, cancelling, deleting, refused saves, focus keys, grid tracking and
 * help. Each test builds a Fixture, which can extend the profile and the choice file before the
 * main window starts, then opens the editor with showAndAct. The action runs from a zero timer
 * while ShowMode is still showing the window, so its checks see the open editor. Once ShowMode
 * returns, the results are read back from the table, the recorded dialogs and the status label.
 * stillOpenAfterAct tells whether the action itself closed the window or the fixture had to cancel
 * it.
 */
#include "MainWindowFixture.h"
#include "core/foundations/Shell.h"
#include "core/foundations/Table.h"
#include "ui/records/RecordGrid.h"
#include "ui/records/RecordGridModel.h"
#include "ui/records/TEdForm.h"
#include "ui/records/TMainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The shipped profile with extra fields for the hiding rule, a boolean with a choice list,
// a number field and a required field.
const QStringList kExtraProfileLines = {
    QStringLiteral("KundenID|ftString|False|10| | | | |Kundennummer"),
    QStringLiteral("Valid|ftString|False|10| | | | | "),
    QStringLiteral("Archive|ftString|False|10| | | | |Archiv"),
    QStringLiteral("Aktiv|ftBoolean|False|0| | | | |Aktiv"),
    QStringLiteral("Anzahl|ftInteger|False|0| | | | |Anzahl"),
    QStringLiteral("Pflicht|ftString|True|20| | | | |Pflichtfeld"),
};

// Starts the main window late so the profile files can be rewritten first, and keeps one editor
// bound to the started context for the whole test.
struct Fixture : MainWindowFixture {
    // Created only after start(), when the context exists; every showAndAct call reuses this same
    // window.
    std::unique_ptr<TEdForm> editor;

    // With extraFields the six extra entries follow the shipped ones, so rows 18 to 23 hold
    // KundenID, Valid, Archive, Aktiv, Anzahl and Pflicht; the choice file is replaced as well.
    explicit Fixture(bool extraFields = false) : MainWindowFixture(Start::Later) {
        if (extraFields) {
            // Splitting on CRLF with SkipEmptyParts keeps a trailing line break from adding a
            // blank profile entry before the appended lines.
            QStringList profile =
                QString::fromLatin1(installation.readBytes(QStringLiteral("Data/database.pro")))
                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            profile.append(kExtraProfileLines);
            installation.writeFile(QStringLiteral("Data/database.pro"), profile);
            // The first line names no profile field; Anrede appears twice so the later line must
            // win, and the ";;" pairs test that empty items are dropped.
            installation.writeFile(QStringLiteral("Data/database.cb"),
                                   {QStringLiteral("FELDNAME| AUSWAHL (getrennt durch ;)"),
                                    QStringLiteral("Anrede|Herr;Frau"),
                                    QStringLiteral("Anrede|H=Herr;;F = Frau ;Dr=Doktor"),
                                    QStringLiteral("Aktiv|Wahr;Falsch"),
                                    QStringLiteral("Kategorie|Kunde;;Presse")});
        }
        // The files must be written before start() so the started window reads the extended
        // profile and choice lists.
        start();
        editor = std::make_unique<TEdForm>(context());
    }

    // Posts one complete record and leaves it current; Pflicht is filled only when the profile has
    // it, since an empty required field would make post refuse the record.
    void addRecord(const QString& name, const QString& ort) {
        table().append();
        table().setText(QStringLiteral("Name"), name);
        table().setText(QStringLiteral("Ort"), ort);
        if (table().findField(QStringLiteral("Pflicht")) >= 0)
            table().setText(QStringLiteral("Pflicht"), QStringLiteral("x"));
        table().post();
    }

    // Shows the editor and acts on it while it is open; a window the action leaves open
    // is cancelled, so a failed check never hangs the test.
    bool showAndAct(TEdForm::Mode mode, const std::function<void(TEdForm&)>& act) {
        // Set only when the timer finds an open editor; a false return means ShowMode returned
        // without a modal editor for the action to act on.
        bool reached = false;
        // A zero timer fires only once an event loop runs, so this relies on ShowMode running the
        // modal loop; act then works on the live window.
        QTimer::singleShot(0, [&] {
            auto* open = qobject_cast<TEdForm*>(QApplication::activeModalWidget());
            if (!open)
                return;
            reached = true;
            act(*open);
            // If act left the window open, the abort button closes it so ShowMode returns and a
            // failed check cannot hang the test.
            if (open->isVisible()) {
                stillOpenAfterAct = true;
                abortButton(*open)->click();
            }
        });
        // Reset before showing because the timer sets it during ShowMode; a value from an earlier
        // call would otherwise carry over.
        stillOpenAfterAct = false;
        editor->ShowMode(mode);
        return reached;
    }
    bool stillOpenAfterAct = false;

    static QPushButton* okButton(TEdForm& form) {
        return form.findChild<QPushButton*>(QStringLiteral("OKSpeedButton"));
    }
    static QPushButton* abortButton(TEdForm& form) {
        return form.findChild<QPushButton*>(QStringLiteral("AbortSpeedButton"));
    }
    // Index of the grid model column showing the field, or -1 when no column shows it.
    static int column(TMainForm& main, const char* field) {
        const auto& columns = main.gridModel()->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].fieldName == QLatin1String(field))
                return i;
        return -1;
    }
    // Returns null with a warning naming the object; callers that dereference the result directly
    // still need the control to exist.
    template <typename T> static T* control(TEdForm& form, const QString& name) {
        T* found = form.findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
};

// Assumes the main window has a StatusPanel label; the text has the form "N Datensätze".
QString countText(TMainForm& form) {
    return form.findChild<QLabel*>(QStringLiteral("StatusPanel"))->text();
}

// Validation hook that counts how often it is asked and refuses every record.
class RefusingHooks : public TDoUpdatesForm {
public:
    int asked = 0;
    bool ValidateRecord(Table&) override {
        ++asked;
        return false;
    }
};

} // namespace

class TestEdForm : public QObject {
    Q_OBJECT
private slots:
    // row is the 1-based position of the field in the profile, and it fixes where the control sits
    // in the layout.
    void controlPerProfileEntry_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("caption");
        QTest::newRow("autoinc key hidden") << "Edit_ID" << 1 << false << "Nr.";
        QTest::newRow("logical") << "Check_Selected" << 2 << true << "Selected";
        QTest::newRow("Invalid shown: the ID test is case-sensitive")
            << "Check_Invalid" << 3 << true << "Ungültig";
        QTest::newRow("choice list") << "Combo_Anrede" << 6 << true << "Anrede";
        QTest::newRow("text") << "Edit_Name" << 8 << true << "Name";
        // Rows 18 to 22 are extra profile lines appended after the 17 shipped ones.
        QTest::newRow("ID inside the name hidden")
            << "Edit_KundenID" << 18 << false << "Kundennummer";
        QTest::newRow("blank display name gives the field name")
            << "Edit_Valid" << 19 << true << "Valid";
        QTest::newRow("Archive hidden ignoring case") << "Edit_Archive" << 20 << false << "Archiv";
        QTest::newRow("logical with choice list") << "Combo_Aktiv" << 21 << true << "Aktiv";
        QTest::newRow("number") << "Edit_Anzahl" << 22 << true << "Anzahl";
    }
    void controlPerProfileEntry() {
        QFETCH(QString, control);
        QFETCH(int, row);
        QFETCH(bool, visible);
        QFETCH(QString, caption);
        Fixture f(true);
        // The field name is what follows the first underscore, e.g. "Combo_Anrede" gives "Anrede"
        // and the label "Label_Anrede".
        const QString field = control.mid(control.indexOf(u'_') + 1);
        QVERIFY(f.showAndAct(TEdForm::Mode::Edit, [&](TEdForm& form) {
            auto* input = Fixture::control<QWidget>(form, control);
            auto* label = Fixture::control<QLabel>(form, QStringLiteral("Label_") + field);
            QVERIFY(input && label);
            // The input column starts at 120, or further right when a caption needs more room.
            QCOMPARE(input->y(), (row - 1) * 20);
            QCOMPARE(input->size(), QSize(250, 20));
            QVERIFY(input->x() >= 120);
            // Every input shares the x of Edit_Name, so one column holds all of them.
            QCOMPARE(input->x(), Fixture::control<QWidget>(form, QStringLiteral("Edit_Name"))->x());
            QCOMPARE(label->pos(), QPoint(20, (row - 1) * 20 + 2));
            QCOMPARE(label->text(), caption);
            QCOMPARE(!input->isHidden(), visible);
            QCOMPARE(!label->isHidden(), visible);
            auto* scrollBox = form.findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
            QVERIFY(scrollBox->widget()->isAncestorOf(input));
            // One control per entry, no more: 23 profile entries.
            QCOMPARE(scrollBox->widget()->findChildren<QLabel*>().size(), 23);
        }));
        // The controls live for one showing only.
        QVERIFY(!f.editor->findChild<QWidget*>(control));
    }

    // Reads each combo's items in order, with an empty list when the control is missing.
    void choiceListsOfferTheirKeys() {
        Fixture f(true);
        QVERIFY(f.showAndAct(TEdForm::Mode::Edit, [&](TEdForm& form) {
            auto items = [&](const QString& name) {
                QStringList result;
                if (auto* combo = Fixture::control<QComboBox>(form, name))
                    for (int i = 0; i < combo->count(); ++i)
                        result.append(combo->itemText(i));
                return result;
            };
            // The last line for a field counts; key=text offers the keys; no empty items.
            QCOMPARE(items(QStringLiteral("Combo_Anrede")), (QStringList{"H", "F", "Dr"}));
            QCOMPARE(items(QStringLiteral("Combo_Kategorie")), (QStringList{"Kunde", "Presse"}));
            QCOMPARE(items(QStringLiteral("Combo_Aktiv")), (QStringList{"Wahr", "Falsch"}));
            auto* combo = Fixture::control<QComboBox>(form, QStringLiteral("Combo_Anrede"));
            // Editable so a value outside the list can be typed, as the new-record test does with
            // "Frau Dr.".
            QVERIFY(combo->isEditable());
            QCOMPARE(combo->maxVisibleItems(), 40);
        }));
    }

    // One record exists first so the saved one makes the count 2.
    void newRecordIsSavedAndMarked() {
        Fixture f(true);
        f.addRecord(QStringLiteral("Adler"), QStringLiteral("Bonn"));
        QVERIFY(f.showAndAct(TEdForm::Mode::New, [&](TEdForm& form) {
            QCOMPARE(form.findChild<QLabel*>(QStringLiteral("ESLabel1"))->text(),
                     QStringLiteral("Neueingabe"));
            QCOMPARE(Fixture::okButton(form)->text(), QStringLiteral("Speichern (F2)"));
            // The editor appends the new record before the window opens, so the table is in Insert
            // state while it shows.
            QCOMPARE(f.table().state(), Table::State::Insert);
            QVERIFY(
                Fixture::control<QCheckBox>(form, QStringLiteral("Check_Selected"))->isChecked());
            QVERIFY(
                !Fixture::control<QCheckBox>(form, QStringLiteral("Check_Invalid"))->isChecked());
            Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Name"))
                ->setText(QStringLiteral("Meier"));
            Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Anzahl"))
                ->setText(QStringLiteral("12"));
            Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Pflicht"))
                ->setText(QStringLiteral("x"));
            // Free text besides the offered choices.
            Fixture::control<QComboBox>(form, QStringLiteral("Combo_Anrede"))
                ->setEditText(QStringLiteral("Frau Dr."));
            // F2 from any input saves like the OK button.
            QTest::keyClick(Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Ort")),
                            Qt::Key_F2);
        }));
        // Saving closed the window itself and raised no message.
        QVERIFY(!f.stillOpenAfterAct);
        QVERIFY(f.dialogs.shown.isEmpty());
        Table& t = f.table();
        QCOMPARE(t.state(), Table::State::Browse);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.text(QStringLiteral("Name")), QStringLiteral("Meier"));
        // A new record starts with Selected checked, stored as "Wahr"; Invalid starts unchecked,
        // stored as "Falsch"; Aktiv, shown as a combo, stays empty when nothing is chosen.
        QCOMPARE(t.text(QStringLiteral("Selected")), QStringLiteral("Wahr"));
        QCOMPARE(t.text(QStringLiteral("Invalid")), QStringLiteral("Falsch"));
        QCOMPARE(t.text(QStringLiteral("Aktiv")), QString());
        QCOMPARE(t.text(QStringLiteral("Anrede")), QStringLiteral("Frau Dr."));
        QCOMPARE(t.text(QStringLiteral("Anzahl")), QStringLiteral("12"));
        QCOMPARE(countText(*f.main), QStringLiteral("2 Datensätze"));
    }

    // Two records with the cursor on the first, so the edit must change Adler and leave Meier
    // alone.
    void editChangesTheCurrentRecord() {
        Fixture f;
        f.addRecord(QStringLiteral("Adler"), QStringLiteral("Bonn"));
        f.addRecord(QStringLiteral("Meier"), QStringLiteral("Köln"));
        f.table().first();
        QVERIFY(f.showAndAct(TEdForm::Mode::Edit, [&](TEdForm& form) {
            QCOMPARE(form.findChild<QLabel*>(QStringLiteral("ESLabel1"))->text(),
                     QStringLiteral("Bearbeiten"));
            auto* ort = Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Ort"));
            QCOMPARE(ort->text(), QStringLiteral("Bonn"));
            // Typed keys are added to the shown text, giving "Bonn-Beuel".
            QTest::keyClicks(ort, QStringLiteral("-Beuel"));
            // One click leaves the box checked, which the table stores as "Wahr".
            Fixture::control<QCheckBox>(form, QStringLiteral("Check_Selected"))->click();
            Fixture::okButton(form)->click();
        }));
        QVERIFY(!f.stillOpenAfterAct);
        Table& t = f.table();
        QCOMPARE(t.state(), Table::State::Browse);
        QCOMPARE(t.text(QStringLiteral("Name")), QStringLiteral("Adler"));
        QCOMPARE(t.text(QStringLiteral("Ort")), QStringLiteral("Bonn-Beuel"));
        QCOMPARE(t.text(QStringLiteral("Selected")), QStringLiteral("Wahr"));
        QCOMPARE(t.recordCount(), 2);

        // Saving without a change writes nothing and closes.
        QVERIFY(f.showAndAct(TEdForm::Mode::Edit, [&](TEdForm& form) {
            Fixture::okButton(form)->click();
            QCOMPARE(f.table().state(), Table::State::Browse);
        }));
        QVERIFY(!f.stillOpenAfterAct);
    }

    void escapeDiscards_data() {
        QTest::addColumn<bool>("newMode");
        QTest::newRow("new: the appended record disappears") << true;
        QTest::newRow("edit: the former values stay") << false;
    }
    // Escape in a line edit closes the editor and discards its changes in both modes.
    void escapeDiscards() {
        QFETCH(bool, newMode);
        Fixture f;
        f.addRecord(QStringLiteral("Adler"), QStringLiteral("Bonn"));
        QVERIFY(
            f.showAndAct(newMode ? TEdForm::Mode::New : TEdForm::Mode::Edit, [&](TEdForm& form) {
                auto* name = Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Name"));
                name->setText(QStringLiteral("Zander"));
                QTest::keyClick(name, Qt::Key_Escape);
            }));
        QVERIFY(!f.stillOpenAfterAct);
        Table& t = f.table();
        QCOMPARE(t.state(), Table::State::Browse);
        // In New mode the appended record is removed again, so only Adler stays and the count is
        // still 1.
        QCOMPARE(t.recordCount(), 1);
        t.first();
        QCOMPARE(t.text(QStringLiteral("Name")), QStringLiteral("Adler"));
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes deletes") << true;
        QTest::newRow("no keeps the record and still closes") << false;
    }
    // The confirmation is answered from the fixture's queue, one answer for the single question.
    void deleteAsksFirst() {
        QFETCH(bool, yes);
        Fixture f;
        f.addRecord(QStringLiteral("Adler"), QStringLiteral("Bonn"));
        f.addRecord(QStringLiteral("Meier"), QStringLiteral("Köln"));
        f.table().first();
        // Yes removes Adler, leaving Meier first and the count at "1 Datensätze"; No keeps both
        // records, yet the editor still closes.
        f.dialogs.answers = {yes ? UserDialogs::Answer::Yes : UserDialogs::Answer::No};
        QVERIFY(f.showAndAct(TEdForm::Mode::Delete, [&](TEdForm& form) {
            auto* title = form.findChild<QLabel*>(QStringLiteral("ESLabel1"));
            QCOMPARE(title->text(), QStringLiteral("Löschen"));
            // Delete mode marks both the title and the OK button in red.
            QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::red));
            QCOMPARE(Fixture::okButton(form)->text(), QStringLiteral("Löschen (F2)"));
            QCOMPARE(Fixture::okButton(form)->palette().color(QPalette::ButtonText),
                     QColor(Qt::red));
            QCOMPARE(Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Name"))->text(),
                     QStringLiteral("Adler"));
            Fixture::okButton(form)->click();
        }));
        QVERIFY(!f.stillOpenAfterAct);
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Datensatz wirklich löschen?")});
        // The confirmation is expected as an Information dialog.
        QCOMPARE(f.dialogs.shown.first().kind, UserDialogs::Kind::Information);
        Table& t = f.table();
        QCOMPARE(t.recordCount(), yes ? 1 : 2);
        t.first();
        QCOMPARE(t.text(QStringLiteral("Name")),
                 yes ? QStringLiteral("Meier") : QStringLiteral("Adler"));
        if (yes)
            QCOMPARE(countText(*f.main), QStringLiteral("1 Datensätze"));
    }

    // fieldInMessage is the field the error text must name.
    void refusedPostKeepsTheWindowOpen_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fillRequired");
        QTest::addColumn<QString>("fieldInMessage");
        // 61 characters is more than the Name field accepts.
        QTest::newRow("value too long") << "Edit_Name" << QString(61, u'x') << true << "Name";
        QTest::newRow("text in a number field") << "Edit_Anzahl"
                                                << "zwölf" << true << "Anzahl";
        // Pflicht stays empty while Vorname gets a value, so the refusal comes from the required
        // field alone.
        QTest::newRow("required field empty") << "Edit_Vorname"
                                              << "Eva" << false << "Pflicht";
        QTest::newRow("text in a logical field with choices") << "Combo_Aktiv"
                                                              << "Vielleicht" << true << "Aktiv";
    }
    void refusedPostKeepsTheWindowOpen() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(bool, fillRequired);
        QFETCH(QString, fieldInMessage);
        Fixture f(true);
        QVERIFY(f.showAndAct(TEdForm::Mode::New, [&](TEdForm& form) {
            if (fillRequired)
                Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Pflicht"))
                    ->setText(QStringLiteral("x"));
            QWidget* input = Fixture::control<QWidget>(form, control);
            if (auto* combo = qobject_cast<QComboBox*>(input))
                combo->setEditText(value);
            else
                static_cast<QLineEdit*>(input)->setText(value);
            // Both ways of saving keep the window open.
            Fixture::okButton(form)->click();
            QVERIFY(form.isVisible());
            // The F2 attempt is refused again, so two error dialogs are recorded, one per try.
            QTest::keyClick(input, Qt::Key_F2);
            QVERIFY(form.isVisible());
            // CloseAllowed stays false while the record is refused, and the table stays in Insert.
            QVERIFY(!form.CloseAllowed());
            QCOMPARE(f.table().state(), Table::State::Insert);
            QCOMPARE(f.dialogs.shown.size(), 2);
            QCOMPARE(f.dialogs.shown.first().kind, UserDialogs::Kind::Error);
            QVERIFY2(f.dialogs.shown.first().text.contains(fieldInMessage),
                     qPrintable(f.dialogs.shown.first().text));
            // Aborting drops the appended record, so the table ends empty in Browse.
            Fixture::abortButton(form)->click();
        }));
        QVERIFY(!f.stillOpenAfterAct);
        QCOMPARE(f.table().state(), Table::State::Browse);
        QCOMPARE(f.table().recordCount(), 0);
    }

    // After a refusal the same window accepts a corrected value: Name shortened and Pflicht
    // filled.
    void correctedValueSavesAfterARefusal() {
        Fixture f(true);
        QVERIFY(f.showAndAct(TEdForm::Mode::New, [&](TEdForm& form) {
            auto* name = Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Name"));
            name->setText(QString(61, u'x'));
            Fixture::okButton(form)->click();
            QVERIFY(form.isVisible());
            name->setText(QStringLiteral("Meier"));
            Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Pflicht"))
                ->setText(QStringLiteral("x"));
            Fixture::okButton(form)->click();
        }));
        QVERIFY(!f.stillOpenAfterAct);
        QCOMPARE(f.table().recordCount(), 1);
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("Meier"));
    }

    // Without extra fields no required field exists, so only the hook refuses the record.
    void refusingValidationPostsNothing() {
        Fixture f;
        RefusingHooks hooks;
        // The hooks must be set before showing; the editor asks them on each save.
        f.editor->setUpdateHooks(hooks);
        QVERIFY(f.showAndAct(TEdForm::Mode::New, [&](TEdForm& form) {
            Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Name"))
                ->setText(QStringLiteral("Meier"));
            Fixture::okButton(form)->click();
            QVERIFY(form.isVisible());
            QCOMPARE(hooks.asked, 1);
        }));
        // The editor neither closed nor showed a message, so showAndAct cancelled it.
        QVERIFY(f.stillOpenAfterAct);
        QCOMPARE(f.table().recordCount(), 0);
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void keysMoveTheFocus() {
        Fixture f;
        QVERIFY(f.showAndAct(TEdForm::Mode::New, [&](TEdForm& form) {
            // Makes the editor the active window so setFocus and the key presses change the focus
            // widget.
            QApplication::setActiveWindow(&form);
            auto* name = Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Name"));
            auto* vorname = Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Vorname"));
            auto* anrede = Fixture::control<QComboBox>(form, QStringLiteral("Combo_Anrede"));
            name->setFocus();
            // Return and PageDown move to the next input, PageUp to the previous one.
            QTest::keyClick(name, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), vorname);
            QTest::keyClick(vorname, Qt::Key_PageUp);
            QCOMPARE(QApplication::focusWidget(), name);
            QTest::keyClick(name, Qt::Key_PageDown);
            QCOMPARE(QApplication::focusWidget(), vorname);
            // Inside a combo box the keys move on as well instead of changing the choice.
            anrede->setFocus();
            // The key goes to whatever holds focus, which inside an editable combo may be its line
            // edit.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
            // currentText stays empty, so PageUp chose no item; focus moved back to the input
            // before the combo.
            QCOMPARE(anrede->currentText(), QString());
            QCOMPARE(QApplication::focusWidget(),
                     Fixture::control<QLineEdit>(form, QStringLiteral("Edit_Mail")));
        }));
    }

    // The main window's grid shows the editor's record: while it is open and, for a new
    // record, as the current row after saving, in whatever order the grid shows.
    void gridFollowsTheEditor_data() {
        QTest::addColumn<QString>("order");
        QTest::newRow("primary order") << QString();
        QTest::newRow("sorted by name") << QStringLiteral("Name");
    }
    // Adler is second in primary order and first in name order, so its grid row differs between
    // the two runs.
    void gridFollowsTheEditor() {
        QFETCH(QString, order);
        Fixture f;
        f.addRecord(QStringLiteral("Zander"), QStringLiteral("Bonn"));
        f.addRecord(QStringLiteral("Adler"), QStringLiteral("Köln"));
        f.addRecord(QStringLiteral("Meier"), QStringLiteral("Bonn"));
        // More than the grid shows at once, so following the record means scrolling to it.
        for (int i = 0; i < 150; ++i)
            f.addRecord(QStringLiteral("Name %1").arg(i, 3, 10, QLatin1Char('0')),
                        QStringLiteral("Ulm"));
        TMainForm& main = *f.main;
        // At 400 pixels high only part of the 153 rows fits, so tracking a record needs scrolling.
        main.resize(800, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // An empty index name keeps the primary order.
        f.table().setIndexName(order);
        RecordGrid& grid = *main.grid();
        // The name in the grid's current row, when that row is in sight.
        const auto gridName = [&] {
            const QModelIndex current = grid.currentIndex();
            // A current row outside the viewport gives a text naming the row, so a failing
            // comparison shows where it was.
            if (!grid.viewport()->rect().intersects(grid.visualRect(current)))
                return QStringLiteral("(not in sight: row %1)").arg(current.row());
            return main.gridModel()
                ->index(current.row(), Fixture::column(main, "Name"))
                .data()
                .toString();
        };
        // The grid's row of Adler, whatever the order.
        f.table().first();
        // Walks the table to Adler so EditRecord opens on it.
        while (f.table().text(QStringLiteral("Name")) != u"Adler")
            f.table().next();
        QString shownWhileEditing;
        // Reads the grid while the editor is still open, then cancels the editor.
        MainWindowFixture::whenShown(QStringLiteral("EdForm"), [&](QWidget* form) {
            shownWhileEditing = gridName();
            MainWindowFixture::click(form, "AbortSpeedButton");
        });
        main.EditRecord();
        QCOMPARE(shownWhileEditing, QStringLiteral("Adler"));

        MainWindowFixture::whenShown(QStringLiteral("EdForm"), [&](QWidget* form) {
            form->findChild<QLineEdit*>(QStringLiteral("Edit_Name"))->setText("Becker");
            MainWindowFixture::click(form, "OKSpeedButton");
        });
        main.NewRecord();
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("Becker"));
        // After saving, the grid's current row is the table's record number, here Becker's row in
        // either order.
        QCOMPARE(grid.currentIndex().row(), f.table().recNo());
        QCOMPARE(gridName(), QStringLiteral("Becker"));

        // A changed name moves the record in the name order; the grid goes with it.
        MainWindowFixture::whenShown(QStringLiteral("EdForm"), [&](QWidget* form) {
            form->findChild<QLineEdit*>(QStringLiteral("Edit_Name"))->setText("Zeller");
            MainWindowFixture::click(form, "OKSpeedButton");
        });
        main.EditRecord();
        QCOMPARE(grid.currentIndex().row(), f.table().recNo());
        QCOMPARE(gridName(), QStringLiteral("Zeller"));

        // Confirms the single delete question.
        f.dialogs.answers = {UserDialogs::Answer::Yes};
        MainWindowFixture::whenShown(QStringLiteral("EdForm"), [&](QWidget* form) {
            MainWindowFixture::click(form, "OKSpeedButton");
        });
        main.DeleteRecord();
        // 3 + 150 records plus Becker made 154; deleting Zeller leaves 153.
        QCOMPARE(f.table().recordCount(), 153);
        QCOMPARE(grid.currentIndex().row(), f.table().recNo());
        QCOMPARE(gridName(), f.table().text(QStringLiteral("Name")));
    }

    // The help page opens through the shell while the editor stays open; showAndAct then cancels
    // it.
    void helpOpensTheHelpPage() {
        Fixture f;
        QVERIFY(f.showAndAct(TEdForm::Mode::Edit, [&](TEdForm& form) {
            form.findChild<QPushButton*>(QStringLiteral("HilfeBitBtn"))->click();
            QVERIFY(form.isVisible());
        }));
        QCOMPARE(f.shell.opened,
                 QStringList{f.installation.programDir() + QStringLiteral("helpSB/help.html")});
    }
};

QTEST_MAIN(TestEdForm)
#include "TestEdForm.moc"
