/*
 * Creates the three import dialogs once, owned by owner, and binds the ImportDelimiterDatei1Click
 * command to them. The wizard asks first; then the address book window or the import form runs,
 * and the record count is shown again after either one.
 */
#include "ui/import/ImportWindows.h"

#include "core/foundations/UserDialogs.h"
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/WindowContext.h"
#include "ui/import/TImportForm.h"
#include "ui/import/TWabForm.h"
#include "ui/import/TWizardImportForm.h"

void ImportWindows::registerCommands(MainCommands& commands, const WindowContext& context,
                                     QWidget* owner) {
    auto* wizard = new TWizardImportForm(context, owner);
    auto* form = new TImportForm(context, owner);
    auto* addressBook = new TWabForm(context, owner);
    // context is captured by reference, so it must outlive the command; the dialogs live as long
    // as owner.
    commands.define(CommandId::ImportDelimiterDatei1Click, [&context, wizard, form, addressBook] {
        // Cancelling the wizard opens nothing and leaves the record count as it is.
        if (wizard->exec() != QDialog::Accepted)
            return;
        if (wizard->addressBookChosen()) {
            addressBook->exec();
            context.status.showRecordCount();
            return;
        }
        form->exec();
        context.status.showRecordCount();
    });
}
