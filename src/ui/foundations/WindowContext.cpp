#include "WindowContext.h"

#include "UiTexts.h"
#include "definitions/DatabaseSession.h"
#include "foundations/CommandGuard.h"
#include "foundations/Shell.h"
#include "foundations/Table.h"
#include "foundations/UserDialogs.h"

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
        status.setStatusText(QString());
        throw;
    }
    status.setStatusText(QString());
}

void WindowContext::openHelpPage(const QString& page) const {
    if (!shell.open(folders.helpDir + (page.isEmpty() ? config.helpPage : page)))
        dialogs.notice(UiTexts::browserFailed());
}
