#include "ExportWindows.h"

#include "TAsciiForm.h"
#include "TExportWizzard1Form.h"
#include "foundations/MainCommands.h"
#include "foundations/Table.h"
#include "foundations/UserDialogs.h"
#include "foundations/WindowContext.h"
#include "import/NotAvailable.h"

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
