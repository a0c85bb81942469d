// The backup and restore commands of the main window.
#include "TBackupForm.h"
#include "definitions/Descriptors.h"
#include "foundations/CommandGuard.h"
#include "foundations/SystemInfo.h"
#include "foundations/TextFile.h"
#include "records/TMainForm.h"

#include <QPushButton>
#include <memory>

void TMainForm::defineBackupCommands() {
    auto* form = new TBackupForm(m_dialogs, m_folders,
                                 SystemInfo::read().shellFolder(QStringLiteral("Personal")), this);
    auto reopen = std::make_shared<QString>();
    connect(form, &TBackupForm::storeReleaseNeeded, this, [this, reopen] {
        reopen->clear();
        if (!ActiveTable())
            return;
        *reopen = CurrentTableList();
        // Kept with the rest in the folder of the data before the restore.
        runGuarded(m_dialogs, [&] { SaveGridLayout(layoutFileFor(CurrentTableList())); });
        FreeTables();
    });
    connect(form, &TBackupForm::restoreEnded, this, [this, reopen](bool replaced) {
        runGuarded(m_dialogs, [&] {
            if (!replaced) {
                if (!reopen->isEmpty())
                    OpenDatabase(*reopen);
                return;
            }
            // The restored catalogue may list other databases; the commands for them are
            // offered once there is more than one, never taken back here.
            m_catalogueLines =
                TextFile::readLines(m_folders.programDir + QStringLiteral("Buttons.ini"));
            if (Catalogue::offersDatabaseCommands(m_catalogueLines)) {
                m_openModeButton->setVisible(true);
                for (const char* name :
                     {"OpenModeClick", "Datenbanklschen2Click", "Datentransfer1Click"})
                    m_commands[QString::fromLatin1(name)].available = true;
                updateCommandStates();
            }
            OpenDatabase(QStringLiteral("Database.ini"));
        });
    });
    defineCommand(
        QStringLiteral("Backup2Click"),
        [form] {
            form->setRestoreMode(false);
            form->exec();
        },
        false);
    defineCommand(
        QStringLiteral("Restore1Click"),
        [form] {
            form->setRestoreMode(true);
            form->exec();
        },
        false);
}
