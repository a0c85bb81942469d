// The serial-letter commands of the main window.
#include "TGrussformelForm.h"
#include "TMailquestionsForm.h"
#include "TOpenOrNewForm.h"
#include "TVorlageWizzard.h"
#include "foundations/CommandGuard.h"
#include "foundations/Table.h"
#include "foundations/UserDialogs.h"
#include "letters/MergeData.h"
#include "letters/OdtMerge.h"
#include "letters/Templates.h"
#include "letters/WordProcessor.h"
#include "records/TMainForm.h"

#include <QFileInfo>

namespace {

// The word processor reads the merge data file as Windows-1252; names it cannot hold whole
// are worth a word before the user looks at the letters.
void noteReplacements(UserDialogs& dialogs, const MergeData& written) {
    // The note is shown only when it is non-empty.
    if (const QString note = MergeDataFile::replacementNote(written); !note.isEmpty())
        dialogs.information(note);
}

} // namespace

void TMainForm::defineLetterCommands() {
    // Each form is created once with the main window as parent. The open-or-new form has to exist
    // before the wizard, which receives a reference to it.
    m_grussformelForm = new TGrussformelForm(*this, this);
    m_openOrNewForm = new TOpenOrNewForm(*this, this);
    m_mailquestionsForm = new TMailquestionsForm(*this, *m_openOrNewForm, this);
    m_vorlageWizzard = new TVorlageWizzard(*this, this);
    defineCommand(
        QStringLiteral("LetterWizard"),
        [this] {
            m_mailquestionsForm->exec();
            // The record count is refreshed once the wizard closes, however it ended.
            ShowRecordCount();
        },
        true);
    defineCommand(
        QStringLiteral("Grussormel1Click"), [this] { m_grussformelForm->exec(); }, false);
}

void TMainForm::ProtectTemplates() {
    // Runs under runGuarded. If the letters folder cannot be ensured, nothing is restored or
    // protected.
    runGuarded(m_dialogs, [&] {
        if (!Templates::ensureLettersFolder(m_folders.lettersDir, m_folders.programDir))
            return;
        // Templates still hidden by a run that ended while the dialog was open come back.
        Templates::restore(m_folders.lettersDir);
        Templates::protect(m_folders.lettersDir);
    });
}

void TMainForm::startWordProcessor(const QString& documentPath) {
    if (!WordProcessor::start(m_shell, m_folders.programDir, documentPath))
        m_dialogs.notice(WordProcessor::failureMessage());
}

void TMainForm::NewLetterFromTemplate() {
    MergeData data;
    bool written = false;
    {
        WaitCursor wait;
        QStringList problems;
        // The records are collected into data, and the replacement note is taken from it even when
        // nothing was written.
        written = WriteSerienbriefFile(*ActiveTable(), ProfileLines(), m_folders, problems, &data);
        for (const QString& problem : problems)
            m_dialogs.error(problem);
    }
    ShowRecordCount();
    noteReplacements(m_dialogs, data);
    QString filter;
    // The chosen kind picks the template filter. The default branch covers the letter choice and
    // any other value.
    switch (m_openOrNewForm->choice()) {
    case TOpenOrNewForm::Choice::Labels:
        filter = Templates::labelFilter();
        break;
    case TOpenOrNewForm::Choice::Envelope:
        filter = Templates::envelopeFilter();
        break;
    default:
        filter = Templates::letterFilter();
        break;
    }
    // Stops when nothing was written or the explanation page is not accepted, so no file dialog
    // opens.
    if (!written || m_vorlageWizzard->exec() != QDialog::Accepted)
        return;
    const QString chosen =
        m_dialogs.openFileName(QStringLiteral("Öffnen"), m_folders.lettersDir, filter);
    if (chosen.isEmpty())
        return;
    startWordProcessor(chosen);
    // Reopens the table if it was closed and clears the filter so all records show again.
    if (!ActiveTable()->isOpen())
        ActiveTable()->open();
    ActiveTable()->setFiltered(false);
}

void TMainForm::OpenOwnDocument() {
    MergeData data;
    bool written = false;
    {
        WaitCursor wait;
        QStringList problems;
        written = WriteSerienbriefFile(*ActiveTable(), ProfileLines(), m_folders, problems, &data);
        for (const QString& problem : problems)
            m_dialogs.error(problem);
    }
    ShowRecordCount();
    noteReplacements(m_dialogs, data);
    QString chosen;
    {
        // The catalogued templates are out of the list while the user picks a document.
        Templates::Hidden hidden(m_folders.lettersDir);
        // Returning inside the block ends the Hidden scope, so the templates come back even when
        // nothing was written.
        if (!written)
            return;
        chosen = m_dialogs.openFileName(QStringLiteral("Öffnen"), m_folders.lettersDir,
                                        Templates::ownDocumentFilter());
    }
    if (chosen.isEmpty())
        return;
    QString document = chosen;
    // An OpenDocument text without fields opens unchanged after a note. One with fields is merged
    // into the path from outputPathFor, and that output is opened.
    if (Templates::isOpenDocumentText(chosen)) {
        if (OdtMerge::fieldNames(chosen).isEmpty()) {
            m_dialogs.information(OdtMerge::noFieldsMessage(chosen) +
                                  QStringLiteral(" Das Dokument wird unverändert geöffnet."));
        } else {
            WaitCursor wait;
            setStatusText(QStringLiteral("Serienbrief wird erstellt …"));
            document = OdtMerge::outputPathFor(chosen, m_folders.lettersDir);
            // runClearingStatus wraps the merge, and the status text set just before it goes with
            // it.
            runClearingStatus([&] { OdtMerge::merge(chosen, data, document); });
        }
    }
    startWordProcessor(document);
    if (!ActiveTable()->isOpen())
        ActiveTable()->open();
    ActiveTable()->setFiltered(false);
}
