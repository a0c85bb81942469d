/*
 * Command-line import of people from a vCard file or folder, or from the system address book, into
 * the open table. Both commands take at most one path argument and make it absolute; the vCard
 * command requires it, the address-book command otherwise finds the book through Serienbrief.ini
 * in the program folder. Both then open the table, list every entry and import them all, printing
 * the count.
 */
#include "AddressBookCommands.h"

#include "CliCommands.h"
#include "core/definitions/DatabaseSession.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/SystemInfo.h"
#include "core/import/AddressBook.h"
#include "core/import/AddressBookImport.h"

#include <QFileInfo>

namespace {

// Every person of the address book at source, as the window imports the checked ones.
int importAll(CliContext& context, const QString& source) {
    Table& table = openTable(context);
    const std::unique_ptr<AddressBookReader> reader =
        AddressBook::open(source, AddressBook::workingCopyFolder());
    const QList<AddressBookEntry> entries = reader->entries();
    // The printed count is what importEntries reports, not the number of entries listed.
    const int added = AddressBookImport::importEntries(table, *reader, entries);
    context.out << records(added) << " importiert\n";
    return 0;
}

QString takeOptionalPath(QStringList& args) {
    // Two or more arguments, or a lone one starting with "--", is a usage error; the message
    // quotes the last argument, so for "a b" it names "b".
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))))
        throw CliUsageError{QStringLiteral("unerwartetes Argument „%1“").arg(args.last())};
    // takeFirst empties args, so no argument is left for the caller to treat as extra.
    return args.isEmpty() ? QString() : QFileInfo(args.takeFirst()).absoluteFilePath();
}

} // namespace

int cliImportVCard(CliContext& context) {
    const QString path = takeOptionalPath(context.args);
    if (path.isEmpty())
        throw CliUsageError{QStringLiteral("DATEI oder ORDNER fehlt")};
    return importAll(context, path);
}

int cliImportAddressBook(CliContext& context) {
    QString path = takeOptionalPath(context.args);
    // Empty only when no argument was given.
    if (path.isEmpty())
        path = SystemInfo::findAddressBook(context.session.folders().programDir +
                                           QStringLiteral("Serienbrief.ini"));
    return importAll(context, path);
}
