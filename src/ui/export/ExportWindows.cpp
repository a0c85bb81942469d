#include "ui/export/ExportWindows.h"

#include "core/foundations/Table.h"
#include "core/foundations/UserDialogs.h"
#include "core/import/NotAvailable.h"
#include "ui/export/TAsciiForm.h"
#include "ui/export/TExportWizzard1Form.h"
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/WindowContext.h"

void ExportWindows::registerCommands(MainCommands& commands, const WindowContext& context,
                                     QWidget* owner) {
    auto* wizard = new TExportWizzard1Form(context, owner);
    auto* form = new TAsciiForm(context, owner);
    commands.define(CommandId::Datenstzeexportieren1Click, [&context, wizard, form] {
        context.activeTable()->first();
        if (wizard->exec() != QDialog::Accepted)
            return;
        if (wizard->workbookChosen()) {
            context.dialogs.information(NotAvailable::workbookExport());
            return;
        }
        form->exec();
        context.status.showRecordCount();
    });
}
