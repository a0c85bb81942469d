/*
 * Opens a document in the word processor: a command set under Befehl= in the [TEXTVERARBEITUNG]
 * section of Serienbrief.ini is run with the document path appended, and without one the shell
 * opens the document with its default application.
 */
#include "core/letters/WordProcessor.h"

#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Shell.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

#include <QProcess>

namespace WordProcessor {

// Section and key match ignoring case, and the first Befehl in the section wins. Lines without '='
// or starting with it are skipped. An unreadable file, like a missing key, gives an empty command.
QStringList configuredCommand(const QString& programDir) {
    QStringList lines;
    try {
        lines =
            TextFile::readLines(FileNames::resolve(programDir + QStringLiteral("Serienbrief.ini")));
    } catch (const QuillonError&) {
        return {};
    }
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = Trim(raw);
        if (line.startsWith(u'[')) {
            inSection = SameTextIgnoringCase(line, QStringLiteral("[TEXTVERARBEITUNG]"));
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0 &&
            SameTextIgnoringCase(Trim(line.left(equals)), QStringLiteral("Befehl")))
            return QProcess::splitCommand(Trim(line.mid(equals + 1)));
    }
    return {};
}

bool start(Shell& shell, const QString& programDir, const QString& documentPath) {
    QStringList command = configuredCommand(programDir);
    if (command.isEmpty())
        return shell.open(documentPath);
    // The first word is the program; its arguments are followed by the document path as the last
    // one.
    const QString program = command.takeFirst();
    return shell.start(program, command << documentPath);
}

QString failureMessage() {
    return QStringLiteral("Unable to start Word!");
}

} // namespace WordProcessor
