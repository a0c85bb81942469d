#include "DatabaseCommands.h"

#include "CliCommands.h"
#include "core/definitions/DatabaseSession.h"
#include "core/definitions/Databases.h"
#include "core/definitions/Descriptors.h"
#include "core/definitions/Transfer.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

namespace {

// Unlike takePath, only the first argument is taken and it is not made absolute. Anything after it
// stays for requireNoMoreArguments.
QString takeSingleArgument(QStringList& args, const QString& what) {
    if (args.isEmpty() || args.first().startsWith(QStringLiteral("--")))
        throw CliUsageError{QStringLiteral("%1 fehlt").arg(what)};
    const QString value = args.takeFirst();
    return value;
}

// Every value of an option that may be repeated, in order.
QStringList takeRepeatedOption(QStringList& args, const QString& name) {
    QStringList values;
    // present starts true only to enter the loop; takeOption sets it false once no occurrence is
    // left. Example: [--column, A, X, --column, B] gives [A, B] and leaves [X].
    bool present = true;
    while (present) {
        const QString value = takeOption(args, name, &present);
        if (present)
            values.append(value);
    }
    return values;
}

// The profile line (from 9, the lines offered for mapping) of a field name, ignoring case.
int mappedLineOf(const QStringList& profile, const QString& field, const QString& which) {
    const QStringList names = Transfer::mappingFieldNames(profile);
    for (int i = 0; i < names.size(); ++i)
        if (SameTextIgnoringCase(names[i], field))
            return i + 9;
    throw QuillonError(
        QStringLiteral("Die %1 hat kein Feld „%2“, das zugeordnet werden kann (zugeordnet werden "
                       "die Felder ab Vorname, Zeile 9 des Profils).")
            .arg(which, field));
}

} // namespace

int cliListDatabases(CliContext& context) {
    requireNoMoreArguments(context.args);
    const QStringList lines =
        TextFile::readLines(Databases::catalogueFile(context.session.folders()));
    for (const Databases::Entry& entry : Databases::entries(lines))
        context.out << entry.displayName << '|' << entry.tableList << '\n';
    return 0;
}

int cliCreateDatabase(CliContext& context) {
    const QStringList columns = takeRepeatedOption(context.args, QStringLiteral("--column"));
    const QString name = takeSingleArgument(context.args, QStringLiteral("NAME"));
    requireNoMoreArguments(context.args);
    const QString tableList = Databases::create(context.session.folders(), name, columns);
    // Opening creates the table from the new profile, as the window does.
    context.session.open(tableList);
    context.out << tableList << '\n';
    return 0;
}

int cliDeleteDatabase(CliContext& context) {
    const QString tableList = takeSingleArgument(context.args, QStringLiteral("TABELLENLISTE"));
    requireNoMoreArguments(context.args);
    // Checked before freeTables, so refusing the base database leaves the session untouched.
    if (Databases::isBaseDatabase(tableList))
        throw QuillonError(
            QStringLiteral("Die Grunddatenbank „%1“ kann nicht gelöscht werden.").arg(tableList));
    context.session.freeTables();
    // A non-empty list of files that remove left behind turns into exit code 1, with the message
    // on err.
    const QStringList left = Databases::remove(context.session.folders(), tableList);
    if (!left.isEmpty()) {
        context.err << Databases::filesLeftMessage(left) << '\n';
        return 1;
    }
    context.out << "Datenbank " << tableList << " gelöscht\n";
    return 0;
}

int cliTransfer(CliContext& context) {
    Table& target = openTable(context);
    const bool markedOnly = context.args.removeAll(QStringLiteral("--marked")) > 0;
    const QStringList maps = takeRepeatedOption(context.args, QStringLiteral("--map"));
    const QString source = takeSingleArgument(context.args, QStringLiteral("QUELL-TABELLENLISTE"));
    requireNoMoreArguments(context.args);
    const DatabaseSession& session = context.session;
    // Comparing while ignoring case also refuses the open database under a different spelling.
    if (SameTextIgnoringCase(source, session.currentTableList()))
        throw QuillonError(Transfer::identicalMessage());

    const QString dataDir = session.folders().dataDir;
    const QString sourceTable = Transfer::sourceTableFile(dataDir, source);
    const QStringList sourceProfile =
        TextFile::readLines(DescriptorPaths::profileForTableList(dataDir, source));
    const QStringList& targetProfile = session.profileLines();
    QList<int> choices(std::max<qsizetype>(0, targetProfile.size() - 9), 0);
    // All --map values are joined and split again on commas, so "--map A=B,C=D" and two separate
    // --map options mean the same.
    for (const QString& item : maps.join(u',').split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals <= 0)
            throw CliUsageError{QStringLiteral("„%1“ ist kein ZIELFELD=QUELLFELD").arg(item)};
        const int targetLine = mappedLineOf(targetProfile, item.left(equals).trimmed(),
                                            QStringLiteral("Ziel-Datenbank"));
        const int sourceLine = mappedLineOf(sourceProfile, item.mid(equals + 1).trimmed(),
                                            QStringLiteral("Quell-Datenbank"));
        choices[targetLine - 9] = sourceLine - 8;
    }
    const qint64 count =
        Transfer::run(target, sourceTable, markedOnly, Transfer::fieldPairs(choices));
    context.out << records(int(count)) << " übernommen\n";
    return 0;
}
