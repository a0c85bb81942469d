/*
 * Serial-letter commands. merge writes the merge data of the open table into the letters folder.
 * letter also fills an OpenDocument text with that data to produce a new document. Before anything
 * is written, letter checks the output and document extensions, that the document exists, template
 * protection, OdtMerge's own output check and that the document has merge fields. Only then is the
 * merge data collected and saved, and the merge run.
 */
#include "LetterCommands.h"

#include "CliCommands.h"
#include "core/definitions/DatabaseSession.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/letters/Templates.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Makes sure the letters folder exists, collects the data from the table and the profile, and
// saves it there. A failed save throws. A replacement note goes to err without stopping the
// command.
MergeData writeMergeData(CliContext& context) {
    Table& table = openTable(context);
    const Folders& folders = context.session.folders();
    Templates::ensureLettersFolder(folders.lettersDir, folders.programDir);
    MergeData data =
        MergeDataFile::collect(table, context.session.profileLines(), folders.programDir);
    if (!MergeDataFile::save(data, folders.lettersDir))
        throw QuillonError(MergeDataFile::cannotWriteMessage());
    if (const QString note = MergeDataFile::replacementNote(data); !note.isEmpty())
        context.err << note << '\n';
    return data;
}

// A template is kept as shipped, also where its write protection was lost.
void refuseTemplate(const QString& output, const QString& lettersDir) {
    const QFileInfo target(output);
    // Only outputs directly inside the letters folder are checked, compared by canonical path. An
    // output anywhere else returns at once.
    if (target.absoluteDir().canonicalPath() != QDir(lettersDir).canonicalPath())
        return;
    QStringList names;
    try {
        names = Templates::catalogue(lettersDir);
    } catch (const QuillonError&) {
        return; // without a catalogue there is no template
    }
    // Names are compared as the file system of the data does, ignoring case.
    if (names.contains(target.fileName(), Qt::CaseInsensitive))
        throw QuillonError(QStringLiteral("„%1“ ist eine Vorlage und wird nicht ersetzt.")
                               .arg(QDir::toNativeSeparators(output)));
}

} // namespace

int mergeCommand(CliContext& context) {
    if (!context.args.isEmpty())
        throw CliUsageError{QStringLiteral("unerwartetes Argument „%1“").arg(context.args.first())};
    // The merge data file is written even when no record is collected; the count printed is the
    // number of records in it.
    const MergeData data = writeMergeData(context);
    context.out << records(static_cast<int>(data.records.size())) << " geschrieben\n";
    return 0;
}

int letterCommand(CliContext& context) {
    QStringList& args = context.args;
    // --out is taken first, so the document may stand before or after it. A relative output path
    // is made absolute against the working directory.
    QString output = takeOption(args, QStringLiteral("--out"));
    if (!output.isEmpty()) {
        output = QFileInfo(output).absoluteFilePath();
        // Also keeps the catalogue and the merge data file from being replaced.
        if (!Templates::isOpenDocumentText(output))
            throw QuillonError(QStringLiteral("Das zusammengeführte Dokument braucht die "
                                              "Endung .odt: „%1“.")
                                   .arg(QDir::toNativeSeparators(output)));
    }
    if (args.size() != 1)
        throw CliUsageError{QStringLiteral("letter braucht genau ein DOKUMENT")};
    const QString document = QFileInfo(args.first()).absoluteFilePath();
    if (!QFileInfo(document).isFile())
        throw QuillonError(QStringLiteral("Das Dokument „%1“ gibt es nicht.")
                               .arg(QDir::toNativeSeparators(document)));
    if (!Templates::isOpenDocumentText(document))
        throw QuillonError(QStringLiteral("Nur OpenDocument-Textdokumente (.odt) können "
                                          "zusammengeführt werden: „%1“.")
                               .arg(QDir::toNativeSeparators(document)));
    const QString& lettersDir = context.session.folders().lettersDir;
    // Without --out, OdtMerge::outputPathFor derives the output from the document and the letters
    // folder.
    if (output.isEmpty())
        output = OdtMerge::outputPathFor(document, lettersDir);
    // The letters folder is ensured before refuseTemplate reads its catalogue.
    Templates::ensureLettersFolder(lettersDir, context.session.folders().programDir);
    refuseTemplate(output, lettersDir);
    OdtMerge::checkOutput(document, output);
    // The document is checked before anything is written.
    if (OdtMerge::fieldNames(document).isEmpty())
        throw QuillonError(OdtMerge::noFieldsMessage(document));
    const MergeData data = writeMergeData(context);
    // A merged document without a single letter in it would only be misleading.
    if (data.records.empty())
        throw QuillonError(QStringLiteral("Es ist kein Datensatz markiert; es wurde kein "
                                          "Serienbrief erstellt."));
    // A note about overfull fields goes to err but leaves the exit code at 0.
    const OdtMerge::Result result = OdtMerge::merge(document, data, output);
    if (const QString note = OdtMerge::overfullMessage(result, data); !note.isEmpty())
        context.err << note << '\n';
    context.out << output << '\n';
    return 0;
}
