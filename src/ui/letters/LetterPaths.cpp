/*
 * Both letter paths write the merge data file of the marked records through writeMergeData, start
 * the word processor on a document, then reopen the table if it is closed and clear its filter.
 * newLetterFromTemplate passes no MergeData and needs only the file. openOwnDocument keeps the
 * records in a MergeData so that it can merge them into an OpenDocument text with fields. Problems
 * while writing are shown as errors, and replacement notes as information.
 */
#include "ui/letters/LetterPaths.h"

#include "core/definitions/DatabaseSession.h"
#include "core/foundations/Table.h"
#include "core/foundations/UserDialogs.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/letters/Templates.h"
#include "core/letters/WordProcessor.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/WindowContext.h"
#include "ui/letters/TVorlageWizzard.h"

namespace {

// Writes the merge data file of the marked records; false when there was nothing to write.
// Only a merge needs the records afterwards: without one the file is written as they are
// read. The word processor reads the file as Windows-1252; names it cannot hold whole are
// worth a word before the user looks at the letters.
bool writeMergeData(const WindowContext& context, MergeData* data) {
    bool written = false;
    // When data is null, the replacements are gathered here, and the note is built from them
    // instead of from data.
    MergeData::Replacements replaced;
    {
        // The wait cursor lasts only for the writing and its error dialogs; the record count and
        // the note come after it.
        WaitCursor wait;
        QStringList problems;
        written = WriteSerienbriefFile(*context.activeTable(), context.session.profileLines(),
                                       context.folders, problems, data, &replaced);
        for (const QString& problem : problems)
            context.dialogs.error(problem);
    }
    context.status.showRecordCount();
    const QString note =
        data ? MergeDataFile::replacementNote(*data) : MergeDataFile::replacementNote(replaced);
    if (!note.isEmpty())
        context.dialogs.information(note);
    return written;
}

void startWordProcessor(const WindowContext& context, const QString& documentPath) {
    if (!WordProcessor::start(context.shell, context.folders.programDir, documentPath))
        context.dialogs.notice(WordProcessor::failureMessage());
}

// Opens the table if it is closed and drops its filter, so all records show again after the letter
// step.
void showTableAgain(const WindowContext& context) {
    Table* table = context.activeTable();
    if (!table->isOpen())
        table->open();
    table->setFiltered(false);
}

} // namespace

void LetterPaths::newLetterFromTemplate(const WindowContext& context, TemplateKind kind,
                                        TVorlageWizzard& explanation) {
    const bool written = writeMergeData(context, nullptr);
    QString filter;
    switch (kind) {
    case TemplateKind::Labels:
        filter = Templates::labelFilter();
        break;
    case TemplateKind::Envelope:
        filter = Templates::envelopeFilter();
        break;
    case TemplateKind::Letter:
        filter = Templates::letterFilter();
        break;
    }
    // When nothing was written or the explanation page is not accepted, neither the word processor
    // nor the table reset happens.
    if (!written || explanation.exec() != QDialog::Accepted)
        return;
    const QString chosen =
        context.dialogs.openFileName(QStringLiteral("Öffnen"), context.folders.lettersDir, filter);
    if (chosen.isEmpty())
        return;
    startWordProcessor(context, chosen);
    showTableAgain(context);
}

void LetterPaths::openOwnDocument(const WindowContext& context) {
    MergeData data;
    const bool written = writeMergeData(context, &data);
    QString chosen;
    {
        // The catalogued templates are out of the list while the user picks a document.
        Templates::Hidden hidden(context.folders.lettersDir);
        // Returning inside the block ends the Hidden scope, so the templates come back even when
        // nothing was written.
        if (!written)
            return;
        chosen = context.dialogs.openFileName(QStringLiteral("Öffnen"), context.folders.lettersDir,
                                              Templates::ownDocumentFilter());
    }
    if (chosen.isEmpty())
        return;
    QString document = chosen;
    // An OpenDocument text without fields is opened unchanged after a note. One with fields is
    // merged into a path derived by outputPathFor in the letters folder, and that output is what
    // gets opened.
    if (Templates::isOpenDocumentText(chosen)) {
        if (OdtMerge::fieldNames(chosen).isEmpty()) {
            context.dialogs.information(OdtMerge::noFieldsMessage(chosen) +
                                        QStringLiteral(" Das Dokument wird unverändert geöffnet."));
        } else {
            WaitCursor wait;
            context.status.setStatusText(QStringLiteral("Serienbrief wird erstellt …"));
            document = OdtMerge::outputPathFor(chosen, context.folders.lettersDir);
            OdtMerge::Result result;
            context.runClearingStatus([&] { result = OdtMerge::merge(chosen, data, document); });
            // The overfull note is shown only when it is non-empty for this result and these
            // records.
            if (const QString note = OdtMerge::overfullMessage(result, data); !note.isEmpty())
                context.dialogs.information(note);
        }
    }
    startWordProcessor(context, document);
    showTableAgain(context);
}
