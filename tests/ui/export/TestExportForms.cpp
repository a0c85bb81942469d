#include "MainWindowFixture.h"
#include "SheetReader.h"
#include "core/foundations/Table.h"
#include "ui/records/RecordGrid.h"
#include "ui/records/RecordGridModel.h"
#include "ui/records/TMainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

namespace {

// A main window on the shipped address database with three records:
// Alpha in Nord (marked), Beta in Süd, Gamma in Nord (marked).
struct Fixture : MainWindowFixture {
    Fixture() {
        add(QStringLiteral("Alpha"), QStringLiteral("Nord"), QStringLiteral("Wahr"));
        add(QStringLiteral("Beta"), QStringLiteral("Süd"), QStringLiteral("Falsch"));
        add(QStringLiteral("Gamma"), QStringLiteral("Nord"), QStringLiteral("Wahr"));
    }
    QByteArray bytes(const QString& name) {
        QFile file(installation.programDir() + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    // Runs the export command; the steps act on the wizard and then on the export window.
    void runExport(bool text, const std::function<void(QWidget*)>& inAsciiForm = {}) {
        whenShown(QStringLiteral("ExportWizzard1Form"), [=](QWidget* wizard) {
            if (inAsciiForm)
                whenShown(QStringLiteral("AsciiForm"), [=](QWidget* form) {
                    inAsciiForm(form);
                    if (form->isVisible())
                        click(form, "AbortBitBtn");
                });
            wizard
                ->findChild<QRadioButton*>(text ? QStringLiteral("OtherRadioButton")
                                                : QStringLiteral("ExcelRadioButton"))
                ->setChecked(true);
            click(wizard, "WeiterBitBtn");
        });
        main->findChild<QAction*>(QStringLiteral("Datenstzeexportieren1"))->trigger();
    }
    static void check(QWidget* form, const char* box, bool on) {
        form->findChild<QCheckBox*>(QString::fromLatin1(box))->setChecked(on);
    }
    // Leaves only the named fields checked in the field list.
    static void keepFields(QWidget* form, const QStringList& names) {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(names.contains(list->item(i)->text()) ? Qt::Checked
                                                                               : Qt::Unchecked);
    }
};

} // namespace

class TestExportForms : public QObject {
    Q_OBJECT
private slots:
    // Every field listed and checked; only-marked with a preset filter active writes the
    // marked records of the whole table and leaves no filter; a name without extension gets
    // ".csv"; the grid stands on its record again.
    void exportThroughTheWindows() {
        Fixture f;
        f.table().setFilter(QStringLiteral("Name='Gamma'"));
        f.table().setFiltered(true);
        f.dialogs.fileNames = {f.installation.programDir() + QStringLiteral("adressen")};
        f.runExport(true, [](QWidget* form) {
            auto* list = form->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
            QCOMPARE(list->count(), 17);
            QCOMPARE(list->item(7)->text(), QStringLiteral("Name"));
            for (int i = 0; i < list->count(); ++i)
                QCOMPARE(list->item(i)->checkState(), Qt::Checked);
            Fixture::keepFields(form, {"Name", "Ort"});
            Fixture::check(form, "OnlyMarkedCheckBox", true);
            Fixture::check(form, "TrimCheckBox", true);
            form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral(","));
            Fixture::click(form, "OKBitBtn");
            QVERIFY(!form->isVisible());
        });
        const QByteArray written = f.bytes(QStringLiteral("adressen.csv"));
        QCOMPARE(written, QByteArray("Name") + QByteArray(66, ' ') + ",Ort" + QByteArray(47, ' ') +
                              ",\r\nAlpha,Nord,\r\nGamma,Nord,\r\n");
        QVERIFY(!f.table().filtered());
        QCOMPARE(f.table().text(QStringLiteral("Name")), QStringLiteral("Gamma"));
        QVERIFY(f.dialogs.shown.isEmpty());

        // The choices stay, the field list starts again with every field checked; a cancelled
        // save dialog writes nothing.
        f.runExport(true, [](QWidget* form) {
            QVERIFY(form->findChild<QCheckBox*>(QStringLiteral("TrimCheckBox"))->isChecked());
            QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
                     QStringLiteral(","));
            auto* list = form->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
            QCOMPARE(list->item(0)->checkState(), Qt::Checked);
            Fixture::click(form, "OKBitBtn");
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(f.bytes(QStringLiteral("adressen.csv")), written);
    }

    // Windows-1252 at first: characters it cannot hold become "?" and the closing message
    // says how many values in how many records; UTF-8, once chosen, keeps them and stays
    // chosen.
    void encodingChoice() {
        Fixture f;
        f.add(QStringLiteral("Dvořák"), QStringLiteral("Łódź"), QStringLiteral("Falsch"));
        const QString path = f.installation.programDir() + QStringLiteral("namen.csv");
        // Exports Name and Ort trimmed, checking the encoding the window offers.
        const auto exportNames = [&](const QString& offered) {
            f.dialogs.fileNames = {path};
            f.runExport(true, [offered](QWidget* form) {
                QCOMPARE(
                    form->findChild<QComboBox*>(QStringLiteral("EncodingComboBox"))->currentText(),
                    offered);
                Fixture::keepFields(form, {"Name", "Ort"});
                Fixture::check(form, "TrimCheckBox", true);
                Fixture::check(form, "TableHeaderCheckBox", false);
                Fixture::click(form, "OKBitBtn");
            });
        };
        exportNames(QStringLiteral("Windows-1252 (ANSI)"));
        QCOMPARE(f.bytes(QStringLiteral("namen.csv")),
                 QByteArray("Alpha;Nord;\r\nBeta;S\xFC"
                            "d;\r\nGamma;Nord;\r\nDvo?\xE1k;?\xF3"
                            "d?;\r\n"));
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Information);
        QCOMPARE(f.dialogs.shown[0].text,
                 QStringLiteral("4 Datensätze exportiert.\n\nHinweis: 2 Werte in 1 Datensatz "
                                "enthalten Zeichen, die Windows-1252 nicht kennt; sie wurden in "
                                "der Datei als „?“ geschrieben. Mit der Kodierung UTF-8 bleiben "
                                "sie erhalten."));

        f.dialogs.shown.clear();
        f.runExport(true, [](QWidget* form) {
            form->findChild<QComboBox*>(QStringLiteral("EncodingComboBox"))->setCurrentIndex(1);
            Fixture::click(form, "AbortBitBtn");
        });
        exportNames(QStringLiteral("UTF-8"));
        QCOMPARE(
            f.bytes(QStringLiteral("namen.csv")),
            QStringLiteral("Alpha;Nord;\r\nBeta;Süd;\r\nGamma;Nord;\r\nDvořák;Łódź;\r\n").toUtf8());
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // CSV: UTF-8, values quoted where needed, no padding and no delimiter after the last
    // value; trim and encoding are off while it is chosen. A delimiter CSV cannot take is
    // refused before the file is asked for.
    void csvChoice() {
        Fixture f;
        f.add(QStringLiteral("Say \"Hi\""), QStringLiteral("a;b"), QStringLiteral("Falsch"));
        const QString path = f.installation.programDir() + QStringLiteral("namen.csv");
        f.dialogs.fileNames = {path};
        f.runExport(true, [](QWidget* form) {
            Fixture::keepFields(form, {"Name", "Ort"});
            Fixture::check(form, "CsvCheckBox", true);
            QVERIFY(!form->findChild<QCheckBox*>(QStringLiteral("TrimCheckBox"))->isEnabled());
            QVERIFY(!form->findChild<QComboBox*>(QStringLiteral("EncodingComboBox"))->isEnabled());
            Fixture::click(form, "OKBitBtn");
        });
        QCOMPARE(f.bytes(QStringLiteral("namen.csv")),
                 QStringLiteral("Name;Ort\r\nAlpha;Nord\r\nBeta;Süd\r\nGamma;Nord\r\n"
                                "\"Say \"\"Hi\"\"\";\"a;b\"\r\n")
                     .toUtf8());
        QVERIFY(f.dialogs.shown.isEmpty());

        f.dialogs.fileNames = {path};
        f.runExport(true, [](QWidget* form) {
            form->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("||"));
            Fixture::click(form, "OKBitBtn");
        });
        QCOMPARE(f.dialogs.shown.size(), 1);
        QVERIFY(f.dialogs.shown[0].text.contains(QStringLiteral("„||“")));
        QCOMPARE(f.dialogs.fileNames.size(), 1); // the file was not asked for
    }

    // A write error is shown; the window closes all the same and nothing is written.
    void writeErrorIsShown() {
        Fixture f;
        f.dialogs.fileNames = {f.installation.programDir() + QStringLiteral("fehlt/x.csv")};
        f.runExport(true, [](QWidget* form) { Fixture::click(form, "OKBitBtn"); });
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Error);
        QVERIFY(f.dialogs.shown[0].text.contains(QStringLiteral("fehlt/x.csv")));
        QVERIFY(!QFileInfo::exists(f.installation.programDir() + "fehlt"));
    }

    // The grid's visible columns in its order under the titles its headings show, and the
    // records its filter lets through; a name without extension gets ".xlsx"; no message
    // follows. A file that cannot be written is reported.
    void workbookOfTheGrid() {
        Fixture f;
        f.table().setFilter(QStringLiteral("Ort='Nord'"));
        f.table().setFiltered(true);
        RecordGridModel* model = f.main->gridModel();
        QHeaderView* header = f.main->grid()->horizontalHeader();
        int name = -1;
        int id = -1;
        for (int logical = 0; logical < model->columns().size(); ++logical) {
            const QString field = model->columns()[logical].fieldName;
            name = field == u"Name" ? logical : name;
            id = field == u"ID" ? logical : id;
            header->setSectionHidden(logical,
                                     field != u"Name" && field != u"ID" && field != u"Selected");
        }
        header->moveSection(header->visualIndex(name), 0);
        const QString folder = f.installation.programDir();
        f.dialogs.fileNames = {folder + QStringLiteral("adressen")};
        f.runExport(false);
        QVERIFY(f.dialogs.shown.isEmpty());

        const Sheet sheet = readSheet(folder + QStringLiteral("adressen.xlsx"));
        QCOMPARE(sheet.name, QStringLiteral("Tamsel_Pro_Export"));
        const QList<QStringList> expected = {
            {QStringLiteral("Name"),
             model->headerData(id, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Selected")},
            {QStringLiteral("Alpha"), QStringLiteral("1"), QStringLiteral("Wahr")},
            {QStringLiteral("Gamma"), QStringLiteral("3"), QStringLiteral("Wahr")}};
        QCOMPARE(sheet.rows, expected);
        QCOMPARE(expected[0][1], QStringLiteral("Nr.")); // the display name, not the field's
        QCOMPARE(f.main->statusText(), QString());

        f.dialogs.fileNames = {folder + QStringLiteral("fehlt/x.xlsx")};
        f.runExport(false);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Error);
        QVERIFY(f.dialogs.shown[0].text.contains(QStringLiteral("fehlt/x.xlsx")));
    }
};

QTEST_MAIN(TestExportForms)
#include "TestExportForms.moc"
