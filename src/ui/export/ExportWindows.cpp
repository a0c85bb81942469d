/*
 * Registers the export command. Each run moves the active table to its first record and runs the
 * export wizard. It then either writes the grid's visible columns to an Excel workbook or opens
 * the text export form. Both dialogs are created once at registration, parented to owner, and
 * reused for every run.
 */
#include "ui/export/ExportWindows.h"

#include "core/export/WorkbookExport.h"
#include "core/foundations/Table.h"
#include "ui/export/ExportFileDialog.h"
#include "ui/export/TAsciiForm.h"
#include "ui/export/TExportWizzard1Form.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/WindowContext.h"

namespace {

// "Eine Exel Datei herstellen": the grid's visible columns and records into a new workbook.
// No message follows a successful export.
void ExportSpreadsheet(const WindowContext& context, const QList<GridColumn>& columns) {
    const QString path = askExportFileName(context.dialogs, QStringLiteral("Excel-Datei (*.xlsx)"),
                                           QStringLiteral("xlsx"));
    // An empty path means the save dialog was cancelled, or replacing the completed name was
    // declined.
    if (path.isEmpty())
        return;
    // The wait cursor covers the whole workbook write, while the export's progress texts go to the
    // status bar.
    WaitCursor wait;
    context.runClearingStatus([&] {
        WorkbookExport::ExportGridToWorkbook(
            *context.activeTable(), columns, path, WorkbookExport::sheetName(),
            [&context](const QString& text) { context.status.setStatusText(text); });
    });
}

} // namespace

void ExportWindows::registerCommands(MainCommands& commands, const WindowContext& context,
                                     QWidget* owner, GridColumnsSource gridColumns) {
    // The command captures context by reference, so context must outlive the registered command.
    auto* wizard = new TExportWizzard1Form(context, owner);
    auto* form = new TAsciiForm(context, owner);
    commands.define(CommandId::Datenstzeexportieren1Click,
                    [&context, wizard, form, gridColumns = std::move(gridColumns)] {
                        context.activeTable()->first();
                        if (wizard->exec() != QDialog::Accepted)
                            return;
                        if (wizard->workbookChosen()) {
                            // gridColumns is called at each run, so the columns match the grid at
                            // that moment.
                            ExportSpreadsheet(context, gridColumns());
                            return;
                        }
                        form->exec();
                        // The record count is shown whatever the text form returned; the workbook
                        // path skips it.
                        context.status.showRecordCount();
                    });
}
