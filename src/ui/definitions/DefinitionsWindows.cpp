#include "ui/definitions/DefinitionsWindows.h"

#include "core/foundations/SystemInfo.h"
#include "ui/definitions/TBackupForm.h"
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/WindowContext.h"

DefinitionsWindows* DefinitionsWindows::registerCommands(MainCommands& commands,
                                                         const WindowContext& context,
                                                         QWidget* owner) {
    auto* windows = new DefinitionsWindows(owner);
    auto* backup =
        new TBackupForm(context.dialogs, context.folders,
                        SystemInfo::read().shellFolder(QStringLiteral("Personal")), owner);
    connect(backup, &TBackupForm::storeReleaseNeeded, windows,
            &DefinitionsWindows::storeReleaseNeeded);
    connect(backup, &TBackupForm::restoreEnded, windows, &DefinitionsWindows::restoreEnded);
    commands.define(CommandId::Backup2Click, [backup] {
        backup->setRestoreMode(false);
        backup->exec();
    });
    commands.define(CommandId::Restore1Click, [backup] {
        backup->setRestoreMode(true);
        backup->exec();
    });
    return windows;
}
