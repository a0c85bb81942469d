/*
 * Implements the helpers windows use to run commands. They check for an open table, run a command
 * on it under a wait cursor through runGuarded, clear the status text after a command, and open
 * help pages.
 */
#include "ui/foundations/WindowContext.h"

#include "core/definitions/DatabaseSession.h"
#include "core/foundations/Shell.h"
#include "core/foundations/Table.h"
#include "core/foundations/UserDialogs.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/UiTexts.h"

Table* WindowContext::activeTable() const {
    return session.activeTable();
}

bool WindowContext::requireDatabase() const {
    if (Table* table = activeTable(); table && table->isOpen())
        return true;
    dialogs.information(UiTexts::needsDatabase());
    return false;
}

void WindowContext::runOnOpenTable(const std::function<void(Table&)>& command) const {
    runGuarded(dialogs, [&] {
        // activeTable() is dereferenced only after requireDatabase has confirmed an open table.
        if (!requireDatabase())
            return;
        WaitCursor wait;
        command(*activeTable());
    });
}

void WindowContext::runClearingStatus(const std::function<void()>& command) const {
    try {
        command();
    } catch (...) {
        // The status is cleared on both the error path and the normal path. The rethrow passes the
        // original error on to the caller.
        status.setStatusText(QString());
        throw;
    }
    status.setStatusText(QString());
}

void WindowContext::openHelpPage(const QString& page) const {
    // An empty page falls back to config.helpPage. The file path is joined to helpDir by plain
    // concatenation.
    if (!shell.open(folders.helpDir + (page.isEmpty() ? config.helpPage : page)))
        dialogs.notice(UiTexts::browserFailed());
}
