#pragma once

#include "TestSupport.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TMainForm;
class WindowContext;

// The main window every window test works with: a temporary installation, recording dialogs
// and shell, and the main window of an edition on the installation's address database.
class MainWindowFixture {
public:
    enum class Start { Now, Later };

    // With Start::Later the test prepares the installation first and then calls start().
    explicit MainWindowFixture(Start when = Start::Now);
    virtual ~MainWindowFixture();

    TestInstallation installation;
    RecordingDialogs dialogs;
    RecordingShell shell;
    QString lettersDir = installation.lettersDir();
    std::unique_ptr<TMainForm> main;

    // Starts the main window of the edition named (replacing one started before); questions go
    // to the dialogs given, or to the fixture's own.
    TMainForm& start(const QString& program = QStringLiteral("quillon"),
                     UserDialogs* otherDialogs = nullptr);
    // A further main window on the same installation, owned by the caller.
    std::unique_ptr<TMainForm> makeMainWindow(const QString& program = QStringLiteral("quillon"),
                                              UserDialogs* otherDialogs = nullptr);

    // What the main window hands to the windows it starts.
    WindowContext& context();
    Table& table();
    // Appends a record; selected is the mark's text, "Wahr" or "Falsch".
    void add(const QString& name, const QString& ort, const QString& selected);

    // Acts on the modal window of that name as soon as it is up.
    static void whenShown(const QString& name, const std::function<void(QWidget*)>& act,
                          int tries = 200);
    static void click(QWidget* window, const char* button);
};
