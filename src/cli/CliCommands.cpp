/*
 * Holds the argument helpers shared by all commands, the commands that work on the open table, and
 * the one command table mapping each name to its synopsis and handler. A handler gets the
 * CliContext and first pulls its options out of context.args. It then checks that nothing
 * unexpected is left and works on the session's active table, fetched through openTable. Usage
 * mistakes are thrown as CliUsageError and other failures as QuillonError. Results go to
 * context.out and notices to context.err.
 */
#include "CliCommands.h"

#include "AddressBookCommands.h"
#include "BackupCommands.h"
#include "DatabaseCommands.h"
#include "LetterCommands.h"
#include "TransferCommands.h"
#include "WorkbookCommands.h"
#include "core/definitions/DatabaseSession.h"
#include "core/definitions/Descriptors.h"
#include "core/definitions/GridLayout.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/records/IdRange.h"
#include "core/records/Marking.h"
#include "core/records/TableWork.h"

#include <QFileInfo>

// Finds the first occurrence of name anywhere in args and removes it together with the value right
// after it, so options may stand in any position. A second occurrence stays in args for a later
// call. A name given as the last argument is a usage error. Example: args [a, --filter, X, b]
// gives "X" and leaves [a, b].
QString takeOption(QStringList& args, const QString& name, bool* present) {
    const int at = args.indexOf(name);
    if (present)
        *present = at >= 0;
    if (at < 0)
        return {};
    if (at + 1 >= args.size())
        throw CliUsageError{QStringLiteral("%1 braucht einen Wert").arg(name)};
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

// Requires exactly one argument to be left, so every option must be taken out before this is
// called. With none left, the message names what is missing; with several left, it quotes the last
// one.
QString takePath(QStringList& args, const QString& what) {
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        throw CliUsageError{args.isEmpty()
                                ? QStringLiteral("%1 fehlt").arg(what)
                                : QStringLiteral("unerwartetes Argument „%1“").arg(args.last())};
    return QFileInfo(args.takeFirst()).absoluteFilePath();
}

void requireNoMoreArguments(const QStringList& args) {
    if (!args.isEmpty())
        throw CliUsageError{QStringLiteral("unerwartetes Argument „%1“").arg(args.first())};
}

// Throws the database-needed message both when the session has no active table and when that table
// is closed.
Table& openTable(CliContext& context) {
    Table* table = context.session.activeTable();
    if (!table || !table->isOpen())
        throw QuillonError(TableWork::needsDatabaseMessage());
    return *table;
}

QString records(int count) {
    return count == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(count);
}

// Notices are printed and flushed on both paths, so when opening fails they reach err before the
// rethrown error is reported.
void openSession(DatabaseSession& session, const QString& tableList, QTextStream& err) {
    const auto printNotices = [&] {
        for (const QString& notice : session.takeNotices())
            err << notice << '\n';
        err.flush();
    };
    try {
        session.open(tableList);
    } catch (...) {
        printNotices();
        throw;
    }
    printNotices();
}

// Presence decides, not the value: "--filter" with an empty value still sets the empty filter and
// switches filtering on.
void applyFilter(Table& table, QStringList& args) {
    bool present = false;
    const QString filter = takeOption(args, QStringLiteral("--filter"), &present);
    if (!present)
        return;
    table.setFilter(filter);
    table.setFiltered(true);
}

namespace {

int count(CliContext& context) {
    Table& table = openTable(context);
    applyFilter(table, context.args);
    requireNoMoreArguments(context.args);
    context.out << table.recordCount() << '\n';
    return 0;
}

int list(CliContext& context) {
    Table& table = openTable(context);
    bool fieldsGiven = false;
    const QString fieldList = takeOption(context.args, QStringLiteral("--fields"), &fieldsGiven);
    applyFilter(table, context.args);
    requireNoMoreArguments(context.args);
    QList<int> fields;
    // Names are resolved with fieldIndex in the order given, so --fields can reorder and repeat
    // columns. Without --fields, every field is printed in table order.
    if (fieldsGiven) {
        for (const QString& name : fieldList.split(u',', Qt::SkipEmptyParts))
            fields.append(table.fieldIndex(name.trimmed()));
    } else {
        for (int i = 0; i < table.fieldCount(); ++i)
            fields.append(i);
    }
    // One statement over the filter and order, not one read per record.
    QStringList texts;
    // The callback always returns true. texts is reused for each record and cleared at the start
    // of each call.
    table.forEachRecord([&](const QVector<QVariant>& values) {
        texts.clear();
        for (int field : fields)
            texts.append(FieldValues::toText(table.fields()[field], values[field]));
        context.out << texts.join(u'|') << '\n';
        return true;
    });
    return 0;
}

int add(CliContext& context) {
    Table& table = openTable(context);
    if (context.args.isEmpty())
        throw CliUsageError{QStringLiteral("add braucht mindestens ein FELD=WERT")};
    QList<QPair<int, QString>> assignments;
    // All arguments are parsed before append, so a malformed one is rejected before a record is
    // begun. Only the first "=" splits, so "Note=a=b" sets Note to "a=b"; "=x" is refused because
    // the field name would be empty.
    for (const QString& arg : context.args) {
        const int equals = arg.indexOf(u'=');
        if (equals <= 0)
            throw CliUsageError{QStringLiteral("„%1“ ist kein FELD=WERT").arg(arg)};
        assignments.append({table.fieldIndex(arg.left(equals)), arg.mid(equals + 1)});
    }
    table.append();
    // If any setText or the post throws, the pending record is cancelled and the error is passed
    // on.
    try {
        for (const auto& [field, value] : assignments)
            table.setText(field, value);
        table.post();
    } catch (...) {
        table.cancel();
        throw;
    }
    // Prints the new record's ID field when the table has one, otherwise its bookmark.
    const int id = table.findField(QStringLiteral("ID"));
    context.out << (id >= 0 ? table.text(id) : QString::number(table.bookmark())) << '\n';
    return 0;
}

int markAll(CliContext& context) {
    Table& table = openTable(context);
    applyFilter(table, context.args);
    requireNoMoreArguments(context.args);
    context.out << records(Marking::markAll(table).changed) << " markiert\n";
    return 0;
}

int unmarkAll(CliContext& context) {
    Table& table = openTable(context);
    requireNoMoreArguments(context.args);
    context.out << records(Marking::unmarkAll(table).changed) << " unmarkiert\n";
    return 0;
}

int markRange(CliContext& context) {
    Table& table = openTable(context);
    if (context.args.size() != 2)
        throw CliUsageError{QStringLiteral("mark-range braucht VON und BIS")};
    // Both values go to markIdRange exactly as parsed; no order between start and end is enforced
    // here.
    const int start = IdRange::parseId(context.args[0]);
    const int end = IdRange::parseId(context.args[1]);
    context.out << records(Marking::markIdRange(table, start, end).changed) << " markiert\n";
    return 0;
}

int markText(CliContext& context) {
    Table& table = openTable(context);
    if (context.args.size() != 1)
        throw CliUsageError{QStringLiteral("mark-text braucht genau einen TEXT")};
    // An empty text marks nothing, as in the window.
    table.first();
    // markByText returns the count itself, unlike the other Marking calls, which return an outcome
    // with changed.
    context.out << records(Marking::markByText(table, context.args[0])) << " markiert\n";
    return 0;
}

int deleteMarked(CliContext& context) {
    Table& table = openTable(context);
    requireNoMoreArguments(context.args);
    context.out << records(Marking::deleteMarked(table).changed) << " gelöscht\n";
    return 0;
}

int emptyDatabase(CliContext& context) {
    Table& table = openTable(context);
    requireNoMoreArguments(context.args);
    // The count is taken before emptying, since afterwards the table holds no records.
    const int count = table.recordCount();
    // The window writes its grid's columns again after emptying; here the layout that was
    // there is written back, so it survives as well.
    const QString layoutFile = DescriptorPaths::layoutForTableFile(table.tableName());
    QList<GridColumn> columns;
    const bool hadLayout = GridLayout::read(layoutFile, &columns);
    // emptyDatabase returns a table list, which is opened again through openSession so that the
    // session works on the emptied table. The saved layout is written only after this reopening.
    const QString tableList = Marking::emptyDatabase(table);
    openSession(context.session, tableList, context.err);
    if (hadLayout)
        GridLayout::write(layoutFile, columns);
    context.out << "Datenbank geleert: " << records(count) << " gelöscht\n";
    return 0;
}

} // namespace

// Built once on the first call. Entries without a fourth value keep opensDatabase true; only
// backup and restore set it to false. The order of this list is the order in which printUsage
// shows the commands.
const QList<CliCommand>& cliCommands() {
    static const QList<CliCommand> commands = {
        {QStringLiteral("count"), QStringLiteral("count [--filter AUSDRUCK]"), count},
        {QStringLiteral("list"), QStringLiteral("list [--filter AUSDRUCK] [--fields F1,F2,...]"),
         list},
        {QStringLiteral("add"), QStringLiteral("add FELD=WERT ..."), add},
        {QStringLiteral("mark-all"), QStringLiteral("mark-all [--filter AUSDRUCK]"), markAll},
        {QStringLiteral("unmark-all"), QStringLiteral("unmark-all"), unmarkAll},
        {QStringLiteral("mark-range"), QStringLiteral("mark-range VON BIS"), markRange},
        {QStringLiteral("mark-text"), QStringLiteral("mark-text TEXT"), markText},
        {QStringLiteral("delete-marked"), QStringLiteral("delete-marked"), deleteMarked},
        {QStringLiteral("empty"), QStringLiteral("empty"), emptyDatabase},
        {QStringLiteral("import"),
         QStringLiteral("import DATEI [--map FELD=SPALTE,...] [--delimiter ZEICHEN] [--csv] "
                        "[--header] [--dry-run]"),
         cliImport},
        {QStringLiteral("export-csv"),
         QStringLiteral("export-csv AUSGABEDATEI [--fields F1,F2,...] [--no-header] [--trim] "
                        "[--marked] [--delimiter TEXT] [--encoding windows-1252|utf-8] [--csv]"),
         cliExportCsv},
        {QStringLiteral("export-xlsx"),
         QStringLiteral("export-xlsx AUSGABEDATEI [--fields F1,F2,...] [--filter AUSDRUCK]"),
         cliExportXlsx},
        {QStringLiteral("merge"), QStringLiteral("merge"), mergeCommand},
        {QStringLiteral("letter"), QStringLiteral("letter DOKUMENT [--out DATEI]"), letterCommand},
        {QStringLiteral("backup"), QStringLiteral("backup ORDNER [--subfolder NAME]"), cliBackup,
         false},
        {QStringLiteral("restore"), QStringLiteral("restore ORDNER"), cliRestore, false},
        {QStringLiteral("list-dbs"), QStringLiteral("list-dbs"), cliListDatabases},
        {QStringLiteral("create-db"), QStringLiteral("create-db NAME [--column ÜBERSCHRIFT]..."),
         cliCreateDatabase},
        {QStringLiteral("delete-db"), QStringLiteral("delete-db TABELLENLISTE"), cliDeleteDatabase},
        {QStringLiteral("transfer"),
         QStringLiteral("transfer QUELL-TABELLENLISTE [--marked] [--map ZIELFELD=QUELLFELD,...]"),
         cliTransfer},
        {QStringLiteral("import-vcard"), QStringLiteral("import-vcard DATEI|ORDNER"),
         cliImportVCard},
        {QStringLiteral("import-addressbook"), QStringLiteral("import-addressbook [DATEI]"),
         cliImportAddressBook},
    };
    return commands;
}
