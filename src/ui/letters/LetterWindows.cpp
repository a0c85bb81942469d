/*
 * Builds the letter windows once, all parented to owner: the explanation page goes into the
 * open-or-new choice, which goes into the wizard kept in the returned object. Only the salutation
 * window is bound to a command here.
 */
#include "ui/letters/LetterWindows.h"

#include "core/letters/Templates.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/WindowContext.h"
#include "ui/letters/TGrussformelForm.h"
#include "ui/letters/TMailquestionsForm.h"
#include "ui/letters/TOpenOrNewForm.h"
#include "ui/letters/TVorlageWizzard.h"

LetterWindows::LetterWindows(const WindowContext& context, QWidget* owner)
    : QObject(owner), m_context(context) {}

LetterWindows* LetterWindows::registerCommands(MainCommands& commands, const WindowContext& context,
                                               QWidget* owner) {
    auto* letters = new LetterWindows(context, owner);
    auto* salutations = new TGrussformelForm(context, owner);
    auto* explanation = new TVorlageWizzard(context, owner);
    auto* choice = new TOpenOrNewForm(context, *explanation, owner);
    letters->m_wizard = new TMailquestionsForm(context, *choice, owner);
    commands.define(CommandId::Grussormel1Click, [salutations] { salutations->exec(); });
    return letters;
}

// The marked count is set before the wizard runs, and the record count is refreshed however the
// wizard ends.
void LetterWindows::startWizard(int markedCount) {
    m_wizard->setMarkedCount(markedCount);
    m_wizard->exec();
    m_context.status.showRecordCount();
}

void LetterWindows::protectTemplates(const WindowContext& context) {
    // Runs under runGuarded. If the letters folder cannot be ensured, nothing is restored or
    // protected, and hidden templates are restored before protection is applied.
    runGuarded(context.dialogs, [&] {
        if (!Templates::ensureLettersFolder(context.folders.lettersDir, context.folders.programDir))
            return;
        // Templates still hidden by a run that ended while the dialog was open come back.
        Templates::restore(context.folders.lettersDir);
        Templates::protect(context.folders.lettersDir);
    });
}
