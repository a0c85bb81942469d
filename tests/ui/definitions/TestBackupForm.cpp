/*
 * Drives the backup and restore window through the main window's actions. Each test registers a
 * whenShown handler before triggering the action, because the form runs modally and trigger()
 * returns only once it has closed. The handler reads the form's texts, picks folders and presses
 * buttons from inside that modal loop. The checks after trigger() then look at the recorded
 * messages, the files written and the reopened tables.
 */
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "core/definitions/Backup.h"
#include "core/foundations/Table.h"
#include "ui/definitions/TBackupForm.h"
#include "ui/records/TMainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

QStringList names(Table& table) {
    QStringList result;
    // Collects every record's Name; the callback returns true for each record, asking for the
    // next.
    table.forEachRecord([&](const QVector<QVariant>& values) {
        result.append(values[table.fieldIndex(QStringLiteral("Name"))].toString());
        return true;
    });
    return result;
}

// Picks the folder in the window's folder list as a click would.
void pick(QWidget* window, const QString& folder) {
    auto* tree = window->findChild<QTreeView*>(QStringLiteral("DirectoryListBox1"));
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    // The form is first set to the folder's parent, and the tree then makes the folder itself
    // current, the row a user would click.
    static_cast<TBackupForm*>(window)->chooseFolder(QFileInfo(folder).absolutePath());
    tree->setCurrentIndex(model->index(folder));
}

// Reads the text of a label, push button or line edit found by object name.
QString text(QWidget* window, const char* name) {
    QWidget* child = window->findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* label = qobject_cast<QLabel*>(child))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(child))
        return button->text();
    return qobject_cast<QLineEdit*>(child)->text();
}

QStringList listed(QWidget* window) {
    QStringList items;
    auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

void trigger(MainWindowFixture& f, const char* action) {
    // Actions are found by object name among the main window's children and triggered as the menu
    // would trigger them.
    f.main->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

} // namespace

class TestBackupForm : public QObject {
    Q_OBJECT
private slots:
    void backupIntoNewSubfolder() {
        MainWindowFixture f;
        f.add(QStringLiteral("Meier"), QStringLiteral("Berlin"), QStringLiteral("Falsch"));
        QVERIFY(f.main->findChild<QPushButton*>(QStringLiteral("BitBtn12"))->isEnabled());
        QTemporaryDir base;
        QString shownLabel, shownButton;
        bool nameShown = false, listShown = true;
        // Registered before trigger(), this handler runs inside the modal loop the action starts.
        // It records what the form shows before acting, then saves into a new subfolder Sicherung
        // of base.
        MainWindowFixture::whenShown(QStringLiteral("BackupForm"), [&](QWidget* w) {
            shownLabel = text(w, "DoLabel");
            shownButton = text(w, "SaveBitBtn");
            nameShown = w->findChild<QLineEdit*>(QStringLiteral("FileNameEdit"))->isVisible();
            listShown = w->findChild<QListWidget*>(QStringLiteral("ListBox1"))->isVisible();
            pick(w, base.path());
            w->findChild<QLineEdit*>(QStringLiteral("FileNameEdit"))
                ->setText(QStringLiteral("Sicherung"));
            MainWindowFixture::click(w, "SaveBitBtn");
        });
        // Returns once the form is closed, so the checks below see the finished backup.
        trigger(f, "Backup2");
        auto* form = f.main->findChild<TBackupForm*>();
        QCOMPARE(shownLabel, QStringLiteral("Backup soll im folgendem Ordner erstellt werden:"));
        QCOMPARE(shownButton, QStringLiteral("Speichern"));
        // The backup mode shows the file name field and hides the list.
        QVERIFY(nameShown);
        QVERIFY(!listShown);
        QVERIFY(!form->isVisible());
        QVERIFY(form->closeAllowed());
        // After a complete run the progress bar stands at 100 and the form allows closing.
        QCOMPARE(form->findChild<QProgressBar*>()->value(), 100);
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Backup wurde durchgeführt!")});
        const QString target = base.filePath(QStringLiteral("Sicherung/"));
        QVERIFY(QFile::exists(target + QStringLiteral("Serienbrief_Backup.bup")));
        QVERIFY(QFile::exists(target + QStringLiteral("Buttons.ini")));
        QCOMPARE(Backup::describe(target),
                 (QStringList{QStringLiteral("Serienbrief Backup"), Backup::today()}));
        QVERIFY(f.table().isOpen()); // the open table stays open during a backup
    }

    // Into a folder with an earlier backup: No keeps it and says so, Yes overwrites.
    void overwriteQuestion() {
        MainWindowFixture f;
        f.add(QStringLiteral("Alt"), QStringLiteral("Berlin"), QStringLiteral("Falsch"));
        QTemporaryDir base;
        // No file name is typed, and the copies are read from base itself below.
        auto backupInto = [&] {
            MainWindowFixture::whenShown(QStringLiteral("BackupForm"), [&](QWidget* w) {
                pick(w, base.path());
                MainWindowFixture::click(w, "SaveBitBtn");
            });
            trigger(f, "Backup2");
        };
        backupInto();
        f.add(QStringLiteral("Neu"), QStringLiteral("Berlin"), QStringLiteral("Falsch"));
        f.dialogs.shown.clear();
        // The overwrite question takes this No, which leaves the answer queue empty for later
        // runs.
        f.dialogs.answers = {UserDialogs::Answer::No};
        backupInto();
        QCOMPARE(f.dialogs.texts(),
                 (QStringList{QStringLiteral("Altes Backup überschreiben?"),
                              QStringLiteral("Backup wurde nicht durchgeführt! Wählen Sie einen "
                                             "neuen Ordner für das neue Backup!")}));
        Table saved;
        // The copy in base still holds only the record from the first backup.
        saved.setTableName(base.filePath(QStringLiteral("database.DB")));
        saved.open();
        QCOMPARE(names(saved), QStringList{QStringLiteral("Alt")});
        // The table is closed between the runs and reopened after the next one, so it shows the
        // file as that run left it.
        saved.close();

        f.dialogs.shown.clear();
        backupInto(); // answered Yes
        QCOMPARE(f.dialogs.texts().last(), QStringLiteral("Backup wurde durchgeführt!"));
        saved.open();
        // Both records appear, since Neu was added before the second run and the Yes run overwrote
        // the copy.
        QCOMPARE(names(saved), (QStringList{QStringLiteral("Alt"), QStringLiteral("Neu")}));
    }

    // The first use of the window stays open after a folder error; "Abbrechen" closes it.
    void folderErrorKeepsFirstUseOpen() {
        MainWindowFixture f;
        QTemporaryDir base;
        // The name typed next is a folder that already exists, which the form reports as an error.
        QDir(base.path()).mkdir(QStringLiteral("vorhanden"));
        bool stillOpen = false;
        MainWindowFixture::whenShown(QStringLiteral("BackupForm"), [&](QWidget* w) {
            pick(w, base.path());
            w->findChild<QLineEdit*>(QStringLiteral("FileNameEdit"))
                ->setText(QStringLiteral("vorhanden"));
            MainWindowFixture::click(w, "SaveBitBtn");
            // Read right after the click, while still inside the modal loop and before Abbrechen
            // closes the form.
            stillOpen = w->isVisible();
            MainWindowFixture::click(w, "AbortBitBtn");
        });
        trigger(f, "Backup2");
        QVERIFY(stillOpen);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].kind, UserDialogs::Kind::Error);
        QVERIFY2(f.dialogs.shown[0].text.contains(QStringLiteral("existiert bereits")),
                 qPrintable(f.dialogs.shown[0].text));
        // Nothing was written into the existing folder.
        QCOMPARE(QDir(base.filePath(QStringLiteral("vorhanden"))).entryList(QDir::Files).size(), 0);
    }

    // Restore through the window: the list tells a backup from another folder, the store is
    // closed and opened again on the base database, the restored catalogue's further
    // databases are offered, and the message says where the data before it is kept.
    void restoreThroughWindow() {
        MainWindowFixture f;
        f.add(QStringLiteral("Meier"), QStringLiteral("Berlin"), QStringLiteral("Falsch"));
        QTemporaryDir backup;
        QTemporaryDir empty;
        const Folders folders =
            Folders::forProgramDir(f.installation.programDir(), f.installation.lettersDir());
        // The backup is taken directly with Backup before Neu is added, so a restore must bring
        // back Meier alone.
        QVERIFY(Backup::backup(folders, backup.path()).complete());
        QFile catalogue(backup.filePath(QStringLiteral("Buttons.ini")));
        QVERIFY(catalogue.open(QIODevice::Append));
        // Appends a further database to the backup's catalogue, which the restored window then
        // offers through OpenModeBitBtn.
        catalogue.write("Lieferanten| cddrive.bmp|lieferanten.ini\r\n");
        catalogue.close();
        f.add(QStringLiteral("Neu"), QStringLiteral("Bonn"), QStringLiteral("Falsch"));
        QVERIFY(f.main->findChild<QPushButton*>(QStringLiteral("OpenModeBitBtn"))->isHidden());

        QString shownLabel, shownButton;
        QStringList emptyList, backupList;
        bool nameShown = true;
        MainWindowFixture::whenShown(QStringLiteral("BackupForm"), [&](QWidget* w) {
            shownLabel = text(w, "DoLabel");
            shownButton = text(w, "SaveBitBtn");
            nameShown = w->findChild<QLineEdit*>(QStringLiteral("FileNameEdit"))->isVisible();
            // The list is read first for an empty folder and then for the backup folder, which
            // shows the backup's name and date.
            pick(w, empty.path());
            emptyList = listed(w);
            pick(w, backup.path());
            backupList = listed(w);
            MainWindowFixture::click(w, "SaveBitBtn");
        });
        trigger(f, "Restore1");
        QCOMPARE(shownLabel, QStringLiteral("Ordner mit Backup auswählen:"));
        QCOMPARE(shownButton, QStringLiteral("Öffnen"));
        QVERIFY(!nameShown);
        QCOMPARE(emptyList, QStringList());
        QCOMPARE(backupList, (QStringList{QStringLiteral("Serienbrief Backup"), Backup::today()}));
        QCOMPARE(f.dialogs.shown.size(), 2);
        // There are two messages: the restore question, answered Yes because the queue is empty,
        // and the success report.
        QCOMPARE(f.dialogs.shown[0].text, Backup::restoreQuestion());
        QVERIFY2(f.dialogs.shown[1].text.startsWith(
                     QStringLiteral("Backup wurde erfolgreich wiederhergestellt!\n\n")),
                 qPrintable(f.dialogs.shown[1].text));

        QVERIFY(f.table().isOpen());
        QCOMPARE(names(f.table()), QStringList{QStringLiteral("Meier")});
        QVERIFY(!f.main->findChild<QPushButton*>(QStringLiteral("OpenModeBitBtn"))->isHidden());
        // The data from before the restore is kept in an installation folder matching the name
        // Backup::safetyFolderName gives for the pattern *. Exactly one such folder must exist,
        // and the message must name it.
        const QStringList kept =
            QDir(f.installation.programDir())
                .entryList({Backup::safetyFolderName(QStringLiteral("*"))}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
        QVERIFY(f.dialogs.shown[1].text.contains(f.installation.programDir() + kept[0]));
        Table before;
        before.setTableName(f.installation.programDir() + kept[0] + QStringLiteral("/database.DB"));
        before.open();
        // The kept copy holds both records, Neu included, from before the restore.
        QCOMPARE(names(before), (QStringList{QStringLiteral("Meier"), QStringLiteral("Neu")}));
    }

    // "Öffnen" on a folder without a backup says so, closes, and leaves the data open.
    void restoreFromAFolderWithoutBackup() {
        MainWindowFixture f;
        f.add(QStringLiteral("Meier"), QStringLiteral("Berlin"), QStringLiteral("Falsch"));
        QTemporaryDir empty;
        MainWindowFixture::whenShown(QStringLiteral("BackupForm"), [&](QWidget* w) {
            pick(w, empty.path());
            MainWindowFixture::click(w, "SaveBitBtn");
        });
        trigger(f, "Restore1");
        QCOMPARE(f.dialogs.texts(),
                 QStringList{QStringLiteral("Kein Backup in diesem Ordner gefunden!")});
        // The form closes after the message, while the table stays open on its unchanged records.
        QVERIFY(!f.main->findChild<TBackupForm*>()->isVisible());
        QVERIFY(f.table().isOpen());
        QCOMPARE(names(f.table()), QStringList{QStringLiteral("Meier")});
    }

    // Pictures of both modes for a look, when a folder for them is named.
    void pictures() {
        const QString folder = qEnvironmentVariable("QUILLON_PICTURES");
        // Without QUILLON_PICTURES the test is skipped, so ordinary runs write no pictures.
        if (folder.isEmpty())
            QSKIP("QUILLON_PICTURES names no folder");
        MainWindowFixture f;
        QTemporaryDir place;
        // Folders with subfolders give the tree something to show, and Sicherung also receives a
        // real backup so the restore mode lists one.
        for (const char* name : {"Briefe", "Sicherung", "Rechnungen"})
            QDir(place.path()).mkpath(QString::fromLatin1(name) + QStringLiteral("/Unterordner"));
        QVERIFY(Backup::backup(Folders::forProgramDir(f.installation.programDir(),
                                                      f.installation.lettersDir()),
                               place.filePath(QStringLiteral("Sicherung")))
                    .complete());
        for (bool restore : {false, true}) {
            MainWindowFixture::whenShown(QStringLiteral("BackupForm"), [&](QWidget* w) {
                pick(w, place.filePath(QStringLiteral("Sicherung")));
                QTest::qWait(400); // the folder list fills in the background
                w->grab().save(folder + (restore ? QStringLiteral("/restore.png")
                                                 : QStringLiteral("/backup.png")));
                MainWindowFixture::click(w, "AbortBitBtn");
            });
            // The loop shows the backup mode first and then the restore mode, each grabbed to its
            // own file and closed by Abbrechen.
            trigger(f, restore ? "Restore1" : "Backup2");
        }
    }
};

QTEST_MAIN(TestBackupForm)
#include "TestBackupForm.moc"
