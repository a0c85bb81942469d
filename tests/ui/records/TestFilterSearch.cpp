/*
 * Tests the filter window, the mark-by-text window and the search window against a started main
 * window on the shipped address database. Fixture adds three records; KindsFixture rewrites the
 * profile before start to add integer, float, currency, date, time and boolean fields, then fills
 * three records with them. Each test builds one window on the fixture's context, drives its
 * controls by object name through child and click, and reads the outcome from the expression line,
 * the table, the status label, the result labels and the recorded dialogs. Filters and marks
 * change the shared table, so later checks in a test see earlier ones.
 */
#include "MainWindowFixture.h"
#include "core/foundations/Shell.h"
#include "core/foundations/Table.h"
#include "ui/records/TFilter2Form.h"
#include "ui/records/TFilterForm.h"
#include "ui/records/TMainForm.h"
#include "ui/records/TSearchForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A main window on the shipped address database with three records:
// 1 Meier (marked), 2 Adler, 3 Meierhof in Berlin.
struct Fixture : MainWindowFixture {
    // Records are added in this order, so IDs 1 to 3 follow it; the cursor is put back on the
    // first record.
    Fixture() {
        add(QStringLiteral("Meier"), QStringLiteral("Hamburg"), QStringLiteral("Wahr"));
        add(QStringLiteral("Adler"), QStringLiteral("Köln"), QStringLiteral("Falsch"));
        add(QStringLiteral("Meierhof"), QStringLiteral("Berlin"), QStringLiteral("Falsch"));
        table().first();
    }
    QString countText() { return main->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text(); }
    // Moves the cursor through every row and leaves it on the last, so checks that depend on
    // position must come before this call.
    QStringList markedNames() {
        QStringList names;
        for (int row = 0; row < table().recordCount(); ++row) {
            table().moveTo(row);
            if (table().text(QStringLiteral("Selected")) == QStringLiteral("Wahr"))
                names.append(table().text(QStringLiteral("Name")));
        }
        return names;
    }
};

// The shipped database with a field of every other kind behind its own, and three records.
struct KindsFixture : MainWindowFixture {
    // Starts late so the profile holds the new fields before the window starts.
    KindsFixture() : MainWindowFixture(Start::Later) {
        QStringList profile =
            QString::fromLatin1(installation.readBytes(QStringLiteral("Data/database.pro")))
                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        profile << QStringLiteral("Nummer|ftInteger|False|0| | | | |Nummer")
                << QStringLiteral("Kurs|ftFloat|False|0| | | | |Kurs")
                << QStringLiteral("Betrag|ftCurrency|False|0| | | | |Betrag")
                << QStringLiteral("Seit|ftDate|False|0| | | | |Seit")
                << QStringLiteral("Zeit|ftTime|False|0| | | | |Zeit")
                << QStringLiteral("Aktiv|ftBoolean|False|0| | | | |Aktiv");
        installation.writeFile(QStringLiteral("Data/database.pro"), profile);
        start();
        // Values are given as the table's text, with comma decimals and dd.mm.yyyy dates; the
        // third record leaves time and logical empty.
        const QList<QStringList> records = {
            {"14", "1,5", "14", "15.03.2024", "08:05", "Wahr"},
            {"140", "14,25", "1400,5", "15.03.1999", "18:30", "Falsch"},
            {"41", "-14", "3", "05.03.2024", "", ""}};
        // Same order as the values in each record row.
        const QStringList fields = {"Nummer", "Kurs", "Betrag", "Seit", "Zeit", "Aktiv"};
        Table& table = *main->ActiveTable();
        for (const QStringList& values : records) {
            table.append();
            table.setText(QStringLiteral("Name"), QStringLiteral("N"));
            for (int i = 0; i < fields.size(); ++i)
                table.setText(fields[i], values[i]);
            table.post();
        }
    }
};

// qFatal ends the whole test run on a missing control, unlike a failed check.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// times of zero clicks nothing, which the data rows use for the default operator.
void click(QAbstractButton* button, int times = 1) {
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
}

QString expressionOf(TFilterForm& form) {
    return child<QLineEdit>(form, "ExpressionEdit")->text();
}

// The three result labels in order, for one comparison of the whole result.
QStringList resultLines(TSearchForm& form) {
    return {child<QLabel>(form, "ResultLabel1")->text(),
            child<QLabel>(form, "ResultLabel2")->text(),
            child<QLabel>(form, "ResultLabel3")->text()};
}

} // namespace

class TestFilterSearch : public QObject {
    Q_OBJECT
private slots:
    // The window's wiring: field choice, typed values, operator and connector clicks.
    void filterExpressionFromControls_data() {
        // field1 and field2 index the field combos; each operator click steps = → <> → < → > and
        // back to =, so four clicks return to =, and each connector click steps none → und (AND) →
        // oder (OR) → none.
        QTest::addColumn<int>("field1");
        QTest::addColumn<int>("operatorClicks1");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<int>("connectorClicks");
        QTest::addColumn<int>("field2");
        QTest::addColumn<int>("operatorClicks2");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QString>("expression");
        // Fields 0 and 3 compare the value as typed; the other fields get a trailing *, even for
        // an empty value.
        QTest::newRow("first field exact") << 0 << 0 << "5" << 0 << -1 << 0 << ""
                                           << "ID = '5'";
        QTest::newRow("fifth field prefix") << 4 << 0 << "Mei" << 0 << -1 << 0 << ""
                                            << "Mail = 'Mei*'";
        QTest::newRow("empty value exact") << 3 << 0 << "" << 0 << -1 << 0 << ""
                                           << "LetztesMail = ''";
        QTest::newRow("empty value prefix") << 7 << 0 << "" << 0 << -1 << 0 << ""
                                            << "Name = '*'";
        QTest::newRow("operator twice") << 7 << 2 << "M" << 0 << -1 << 0 << ""
                                        << "Name < 'M*'";
        QTest::newRow("operator four times") << 7 << 4 << "M" << 0 << -1 << 0 << ""
                                             << "Name = 'M*'";
        QTest::newRow("und") << 7 << 0 << "Mei" << 1 << 12 << 1 << "Ber"
                             << "Name = 'Mei*' AND Ort <> 'Ber*'";
        QTest::newRow("oder") << 0 << 3 << "1" << 2 << 4 << 3 << "x"
                              << "ID > '1' OR Mail > 'x*'";
        QTest::newRow("connector back to none") << 7 << 1 << "Mei" << 3 << 12 << 0 << "Ber"
                                                << "Name <> 'Mei*'";
    }
    void filterExpressionFromControls() {
        QFETCH(int, field1);
        QFETCH(int, operatorClicks1);
        QFETCH(QString, value1);
        QFETCH(int, connectorClicks);
        QFETCH(int, field2);
        QFETCH(int, operatorClicks2);
        QFETCH(QString, value2);
        QFETCH(QString, expression);
        Fixture f;
        TFilterForm form(f.context());
        form.show();
        child<QComboBox>(form, "Field1ComboBox")->setCurrentIndex(field1);
        click(child<QToolButton>(form, "Operate1Btn"), operatorClicks1);
        QTest::keyClicks(child<QLineEdit>(form, "Exp1Edit"), value1);
        if (connectorClicks > 0) {
            // Condition 2 can only be filled while a connector is chosen.
            click(child<QToolButton>(form, "ConectorBtn"));
            child<QComboBox>(form, "Field2ComboBox")->setCurrentIndex(field2);
            click(child<QToolButton>(form, "Operate2Btn"), operatorClicks2);
            QTest::keyClicks(child<QLineEdit>(form, "Exp2Edit"), value2);
            // The first click chose "und" so condition 2 could be filled; connectorClicks - 1 more
            // clicks step on, e.g. 3 in all comes back to none and drops condition 2.
            click(child<QToolButton>(form, "ConectorBtn"), connectorClicks - 1);
        }
        QCOMPARE(expressionOf(form), expression);
        // The operator button shows the second word of the expression, e.g. "<" for "Name < 'M*'".
        QCOMPARE(child<QToolButton>(form, "Operate1Btn")->text(), expression.section(u' ', 1, 1));
    }

    void filterWindowStartsWithDefaultsAndKeepsItsState() {
        Fixture f;
        TFilterForm form(f.context());
        form.show();
        auto* field1 = child<QComboBox>(form, "Field1ComboBox");
        auto* field2 = child<QComboBox>(form, "Field2ComboBox");
        auto* connector = child<QToolButton>(form, "ConectorBtn");
        // 17 entries, one per field of the shipped profile.
        QCOMPARE(field1->count(), 17);
        QCOMPARE(field1->currentText(), QStringLiteral("Land"));
        QCOMPARE(field2->currentText(), QStringLiteral("Ansprechpartner"));
        QCOMPARE(expressionOf(form), QStringLiteral("Land = '*'"));
        QCOMPARE(connector->text(), QStringLiteral("keine zweite Bedingung"));
        QVERIFY(!field2->isEnabled());
        QVERIFY(!child<QToolButton>(form, "Operate2Btn")->isEnabled());
        QVERIFY(!child<QLineEdit>(form, "Exp2Edit")->isEnabled());

        // Index 7 is Name; one operator click gives <>, one connector click gives und.
        field1->setCurrentIndex(7);
        click(child<QToolButton>(form, "Operate1Btn"));
        click(connector);
        QCOMPARE(connector->text(), QStringLiteral("und"));
        QVERIFY(field2->isEnabled());
        QVERIFY(child<QLineEdit>(form, "Exp2Edit")->isEnabled());
        child<QLineEdit>(form, "ExpressionEdit")->setText(QStringLiteral("Ort = 'x'"));
        click(child<QPushButton>(form, "CloseButton"));
        QVERIFY(form.isHidden());
        // Closing accepts the dialog and only hides it.
        QCOMPARE(form.result(), int(QDialog::Accepted));

        // Shown again: the choices stay, the expert's text gives way to the generated one.
        form.show();
        QCOMPARE(field1->currentText(), QStringLiteral("Name"));
        // The shown again window regenerates the expression from the kept choices, including the
        // und and the second field.
        QCOMPARE(expressionOf(form), QStringLiteral("Name <> '*' AND Ansprechpartner = '*'"));
        click(connector);
        QCOMPARE(connector->text(), QStringLiteral("oder"));
        click(connector);
        QCOMPARE(connector->text(), QStringLiteral("keine zweite Bedingung"));
        QVERIFY(!field2->isEnabled());
        QCOMPARE(expressionOf(form), QStringLiteral("Name <> '*'"));
    }

    // A fourth record with a quote, so the unfiltered count is 4.
    void filterOnAndOff() {
        Fixture f;
        f.add(QStringLiteral("O'Brien"), QStringLiteral("Dublin"), QStringLiteral("Falsch"));
        TFilterForm form(f.context());
        form.show();
        child<QComboBox>(form, "Field1ComboBox")->setCurrentIndex(7);
        // "mei" matches Meier and Meierhof without regard to case, so 2 of 4 records remain.
        QTest::keyClicks(child<QLineEdit>(form, "Exp1Edit"), QStringLiteral("mei"));
        click(child<QPushButton>(form, "OnBitBtn"));
        QVERIFY(f.table().filtered());
        QCOMPARE(f.table().filter(), QStringLiteral("Name = 'mei*'"));
        QCOMPARE(f.countText(), QStringLiteral("2 Datensätze"));
        QVERIFY(form.isVisible());

        // A quote in the value is part of the value.
        child<QLineEdit>(form, "Exp1Edit")->setText(QStringLiteral("o'b"));
        click(child<QPushButton>(form, "OnBitBtn"));
        QCOMPARE(f.countText(), QStringLiteral("1 Datensätze"));
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("O'Brien"));

        // The expert's own expression, with Enter on the default button.
        auto* expert = child<QLineEdit>(form, "ExpressionEdit");
        // Matches Meier through Selected and Meierhof through Ort, 2 records.
        expert->setText(QStringLiteral("Selected='True' OR Ort = 'Ber*'"));
        QTest::keyClick(expert, Qt::Key_Return);
        QCOMPARE(f.countText(), QStringLiteral("2 Datensätze"));
        QVERIFY(f.dialogs.shown.isEmpty());

        // Refused: the store's message, the filter and count as they were, the window open.
        expert->setText(QStringLiteral("Name = 'x"));
        click(child<QPushButton>(form, "OnBitBtn"));
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.first().kind, UserDialogs::Kind::Error);
        QVERIFY(f.dialogs.shown.first().text.contains(QStringLiteral("Filterausdruck")));
        QCOMPARE(f.table().filter(), QStringLiteral("Selected='True' OR Ort = 'Ber*'"));
        QCOMPARE(f.countText(), QStringLiteral("2 Datensätze"));
        QVERIFY(form.isVisible());

        click(child<QPushButton>(form, "OffBitBtn"));
        QVERIFY(!f.table().filtered());
        QCOMPARE(f.table().filter(), QString());
        // Off clears the filter text as well and shows all 4 records again.
        QCOMPARE(f.countText(), QStringLiteral("4 Datensätze"));
        QVERIFY(form.isVisible());

        click(child<QPushButton>(form, "HilfeBitBtn"));
        QCOMPARE(f.shell.opened,
                 QStringList{f.installation.programDir() + QStringLiteral("helpSB/help.html")});
    }

    // The window compares the text a field of any kind shows with what was typed.
    void filterOnFieldsOfEveryKind_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("records");
        // With these records: "14*" matches 14 and 140 but not 41; "1*" matches 1,5 and 14,25 but
        // not -14; "14*" matches 14 and 1400,5; "15.03*" matches both 15.03 dates; "08:*" only
        // 08:05; "Wahr*" one record.
        QTest::newRow("integer") << "Nummer"
                                 << "14" << 2;
        QTest::newRow("float") << "Kurs"
                               << "1" << 2;
        QTest::newRow("money") << "Betrag"
                               << "14" << 2;
        QTest::newRow("date") << "Seit"
                              << "15.03" << 2;
        QTest::newRow("time") << "Zeit"
                              << "08:" << 1;
        QTest::newRow("logical") << "Aktiv"
                                 << "Wahr" << 1;
    }
    void filterOnFieldsOfEveryKind() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, records);
        KindsFixture f;
        TFilterForm form(f.context());
        form.show();
        auto* fields = child<QComboBox>(form, "Field1ComboBox");
        fields->setCurrentIndex(fields->findText(field));
        QTest::keyClicks(child<QLineEdit>(form, "Exp1Edit"), value);
        // The generated expression quotes the typed value and adds the trailing *.
        QCOMPARE(expressionOf(form), QStringLiteral("%1 = '%2*'").arg(field, value));
        click(child<QPushButton>(form, "OnBitBtn"));
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.value(0).text));
        QVERIFY(f.main->ActiveTable()->filtered());
        QCOMPARE(f.main->ActiveTable()->recordCount(), records);
    }

    // Closing the window keeps the filter on the table, here only the marked Meier.
    void filterStaysOnAfterClosing() {
        Fixture f;
        TFilterForm form(f.context());
        form.show();
        child<QLineEdit>(form, "ExpressionEdit")->setText(QStringLiteral("Selected='True'"));
        click(child<QPushButton>(form, "OnBitBtn"));
        click(child<QPushButton>(form, "CloseButton"));
        QVERIFY(f.table().filtered());
        QCOMPARE(f.table().recordCount(), 1);
    }

    // The window opens with focus on Edit1.
    void markByTextThroughTheWindow() {
        Fixture f;
        TFilter2Form form(f.context());
        form.show();
        auto* edit = child<QLineEdit>(form, "Edit1");
        QCOMPARE(form.focusWidget(), edit);
        f.table().last();
        QTest::keyClicks(edit, QStringLiteral("HOF"));
        // Typing starts over at record 0 although the cursor was on the last record.
        QCOMPARE(f.table().recNo(), 0); // a changed text starts at the first record
        QTest::keyClick(edit, Qt::Key_Return);
        // "HOF" finds Meierhof regardless of case; Meier was marked already.
        QCOMPARE(f.markedNames(), (QStringList{"Meier", "Meierhof"}));
        QVERIFY(form.isVisible());

        // An empty text occurs in no field.
        edit->clear();
        click(child<QPushButton>(form, "OKButton"));
        QCOMPARE(f.markedNames(), (QStringList{"Meier", "Meierhof"}));

        // From the first record, the button marks the same way as Enter.
        edit->setText(QStringLiteral("köln"));
        // Return on the focused OK button marks Adler through its Ort "Köln".
        QTest::keyClick(child<QPushButton>(form, "OKButton"), Qt::Key_Return);
        QCOMPARE(f.markedNames(), (QStringList{"Meier", "Adler", "Meierhof"}));
        QVERIFY(f.dialogs.shown.isEmpty());

        // Escape hides the window.
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(form.isHidden());
    }

    // The filter shows the two unmarked records, Adler and Meierhof.
    void markByTextRefreshesTheCountAtOnce() {
        Fixture f;
        // The unmarked records: marking takes one of them out.
        f.table().setFilter(QStringLiteral("Selected='False'"));
        f.table().setFiltered(true);
        f.main->ShowRecordCount();
        QCOMPARE(f.countText(), QStringLiteral("2 Datensätze"));
        QString countWhileOpen;
        // Marking Meierhof through "Berlin" drops it from the filtered table; the count is read
        // before the window closes.
        MainWindowFixture::whenShown(QStringLiteral("Filter2Form"), [&](QWidget* form) {
            child<QLineEdit>(*form, "Edit1")->setText(QStringLiteral("Berlin"));
            click(child<QPushButton>(*form, "OKButton"));
            countWhileOpen = f.countText();
            click(child<QPushButton>(*form, "AbortButton"));
        });
        // Opens the mark window; the registered callback runs while it shows.
        f.main->ToolButton1Click();
        QCOMPARE(countWhileOpen, QStringLiteral("1 Datensätze"));
    }

    void searchStepsThroughTheHits() {
        Fixture f;
        TSearchForm form(f.context());
        QStringList edited;
        // editRequested is recorded with the name of the current record at that moment.
        QObject::connect(&form, &TSearchForm::editRequested,
                         [&] { edited.append(f.table().text(QStringLiteral("Name"))); });
        form.show();
        auto* edit = child<QLineEdit>(form, "Edit1");
        auto* ok = child<QPushButton>(form, "OKButton");
        auto* editButton = child<QPushButton>(form, "BearbeitenBitBtn");
        auto* caption = child<QLabel>(form, "ErgLabel");
        QCOMPARE(form.focusWidget(), edit);
        QCOMPARE(ok->text(), QStringLiteral("Suchen"));
        QVERIFY(editButton->isHidden());
        QCOMPARE(caption->text(), QString());

        // The cursor is on the last record, yet the first hit is ID 1, since a newly typed term
        // starts at the first record.
        f.table().last();
        QTest::keyClicks(edit, QStringLiteral("meier"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(caption->text(), QStringLiteral("Suchergebnis:"));
        QCOMPARE(ok->text(), QStringLiteral("Weiter suchen"));
        // The lines show the ID, the name and the text of the field that matched.
        QCOMPARE(resultLines(form), (QStringList{"ID = 1", "Name = Meier", "Meier"}));
        QVERIFY(!editButton->isHidden());
        click(editButton);
        QCOMPARE(edited, QStringList{"Meier"});

        click(ok);
        QCOMPARE(resultLines(form), (QStringList{"ID = 3", "Name = Meierhof", "Meierhof"}));
        click(ok);
        // Past the last hit the message stays and repeats on further searches, and the edit button
        // hides.
        QCOMPARE(resultLines(form), (QStringList{"Kein weiteres Ergebnis gefunden!", "", ""}));
        QVERIFY(editButton->isHidden());
        click(ok);
        QCOMPARE(resultLines(form), (QStringList{"Kein weiteres Ergebnis gefunden!", "", ""}));
        // F4 opens the editor on the current record also while the button is hidden.
        QTest::keyClick(edit, Qt::Key_F4);
        QCOMPARE(edited, (QStringList{"Meier", "Meierhof"}));

        // A changed term starts again from the first record.
        edit->setText(QStringLiteral("zzz"));
        QCOMPARE(ok->text(), QStringLiteral("Suchen"));
        QCOMPARE(caption->text(), QString());
        QCOMPARE(resultLines(form), (QStringList{"", "", ""}));
        click(ok);
        QCOMPARE(resultLines(form), (QStringList{"Kein Ergebnis gefunden!", "", ""}));
        QVERIFY(editButton->isHidden());
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // Showing the window again keeps the term but clears the results; the search then starts at
    // the current record, so Adler is found again instead of skipped.
    void searchShownAgainStartsAtTheCurrentRecord() {
        Fixture f;
        TSearchForm form(f.context());
        form.show();
        auto* edit = child<QLineEdit>(form, "Edit1");
        edit->setText(QStringLiteral("köln"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(resultLines(form).first(), QStringLiteral("ID = 2"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(form.isHidden());

        form.show();
        QCOMPARE(edit->text(), QStringLiteral("köln"));
        QCOMPARE(resultLines(form), (QStringList{"", "", ""}));
        QVERIFY(child<QPushButton>(form, "BearbeitenBitBtn")->isHidden());
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(resultLines(form), (QStringList{"ID = 2", "Name = Adler", "Köln"}));
    }
};

QTEST_MAIN(TestFilterSearch)
#include "TestFilterSearch.moc"
