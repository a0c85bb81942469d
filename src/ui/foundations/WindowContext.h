#pragma once

#include "core/foundations/ProductConfig.h"

#include <QString>
#include <functional>

class DatabaseSession;
class Shell;
class Table;
class UserDialogs;

// Where long commands report their progress and the open table's record count is shown.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    // An empty text clears the progress panel.
    virtual void setStatusText(const QString& text) = 0;
    virtual void showRecordCount() = 0;
};

// What a window works with: the edition's configuration, the folders, the injected dialogs and
// outside starts, the open database and the status sink. Windows take this, never the main
// window; what the main window must do afterwards comes back as a signal or a return value.
class WindowContext {
public:
    WindowContext(const ProductConfig& config, const Folders& folders, UserDialogs& dialogs,
                  Shell& shell, DatabaseSession& session, StatusSink& status)
        : config(config), folders(folders), dialogs(dialogs), shell(shell), session(session),
          status(status) {}

    const ProductConfig& config;
    const Folders& folders;
    UserDialogs& dialogs;
    Shell& shell;
    DatabaseSession& session;
    StatusSink& status;

    Table* activeTable() const;
    // True when a table is open; otherwise the user is told to open a database first.
    bool requireDatabase() const;
    // Runs a window's command on the open table under the hourglass, with its errors shown;
    // without an open table the user is told to open a database first.
    void runOnOpenTable(const std::function<void(Table&)>& command) const;
    // Runs a command that shows its progress in the status sink; the progress is cleared when
    // the command ends, also when it ends in an error (which goes on to the caller).
    void runClearingStatus(const std::function<void()>& command) const;
    // Every help button and help link opens its page of the help folder through here (the
    // edition's main page when none is named); when no browser starts, the user is told so.
    void openHelpPage(const QString& page = QString()) const;
};
