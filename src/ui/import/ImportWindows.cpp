#include "ImportWindows.h"

#include "TImportForm.h"
#include "TWizardImportForm.h"
#include "foundations/MainCommands.h"
#include "foundations/UserDialogs.h"
#include "foundations/WindowContext.h"
#include "import/NotAvailable.h"

void ImportWindows::registerCommands(MainCommands& commands, const WindowContext& context,
                                     QWidget* owner) {
    auto* wizard = new TWizardImportForm(context, owner);
    auto* form = new TImportForm(context, owner);
    commands.define(CommandId::ImportDelimiterDatei1Click, [&context, wizard, form] {
        if (wizard->exec() != QDialog::Accepted)
            return;
        if (wizard->addressBookChosen()) {
            context.dialogs.information(NotAvailable::addressBookImport());
            return;
        }
        form->exec();
        context.status.showRecordCount();
    });
}
