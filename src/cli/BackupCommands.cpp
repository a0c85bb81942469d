/*
 * Backup and restore commands for the command line. Each takes a folder argument and makes it
 * absolute, rejects any argument left over, and runs the core backup or restore over the session's
 * folders. The outcome's message goes to err with exit code 1 when the outcome is incomplete,
 * otherwise to out with exit code 0.
 */
#include "BackupCommands.h"

#include "CliCommands.h"
#include "core/definitions/Backup.h"
#include "core/definitions/DatabaseSession.h"

#include <QFileInfo>

namespace {

// Only the first argument is taken, so options may follow the folder. A first argument starting
// with "--" counts as a missing folder, so "backup --subfolder X DIR" is refused.
QString takeFolder(CliContext& context, const char* command) {
    if (context.args.isEmpty() || context.args.first().startsWith(QStringLiteral("--")))
        throw CliUsageError{
            QStringLiteral("%1 braucht einen ORDNER").arg(QLatin1StringView(command))};
    return QFileInfo(context.args.takeFirst()).absoluteFilePath();
}

} // namespace

// Asks nothing, so it can run unattended: an earlier backup in the folder is overwritten.
int cliBackup(CliContext& context) {
    const QString base = takeFolder(context, "backup");
    const QString sub = takeOption(context.args, QStringLiteral("--subfolder"));
    requireNoMoreArguments(context.args);
    const Backup::Outcome outcome =
        Backup::backup(context.session.folders(), Backup::prepareTarget(base, sub));
    if (!outcome.complete()) {
        context.err << Backup::backupMessage(outcome) << '\n';
        return 1;
    }
    context.out << Backup::backupMessage(outcome) << '\n';
    return 0;
}

int cliRestore(CliContext& context) {
    const QString source = takeFolder(context, "restore");
    requireNoMoreArguments(context.args);
    // The session's tables are freed before Backup::restore works on the folders.
    context.session.freeTables();
    const Backup::Outcome outcome = Backup::restore(context.session.folders(), source);
    if (!outcome.complete()) {
        context.err << Backup::restoreMessage(outcome) << '\n';
        return 1;
    }
    context.out << Backup::restoreMessage(outcome) << '\n';
    return 0;
}
