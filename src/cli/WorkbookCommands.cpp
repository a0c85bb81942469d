/*
 * Runs the export-xlsx command. It opens the table and takes the optional --fields list and the
 * filter from the arguments, then the output path. It hands the chosen field columns and the path
 * to WorkbookExport and reports how many records were written.
 */
#include "WorkbookCommands.h"

#include "CliCommands.h"
#include "core/export/WorkbookExport.h"
#include "core/foundations/Table.h"

int cliExportXlsx(CliContext& context) {
    Table& table = openTable(context);
    bool fieldsGiven = false;
    const QString fields = takeOption(context.args, QStringLiteral("--fields"), &fieldsGiven);
    applyFilter(table, context.args);
    const QString path = takePath(context.args, QStringLiteral("AUSGABEDATEI"));
    QStringList names;
    // Names are split on commas and trimmed, so "Name, Ort" gives "Name" and "Ort".
    if (fieldsGiven)
        for (const QString& name : fields.split(u',', Qt::SkipEmptyParts))
            names.append(name.trimmed());
    // A --fields value of only commas, such as ",,", leaves no names and is a usage error.
    if (fieldsGiven && names.isEmpty())
        throw CliUsageError{QStringLiteral("--fields nennt kein Feld")};
    const int written = WorkbookExport::ExportGridToWorkbook(
        table, WorkbookExport::fieldColumns(table, names), path, WorkbookExport::sheetName());
    context.out << records(written) << " exportiert\n";
    return 0;
}
