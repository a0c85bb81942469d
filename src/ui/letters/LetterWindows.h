#pragma once

#include <QObject>

class MainCommands;
class TMailquestionsForm;
class WindowContext;

// The serial-letter windows: the letter wizard and the salutation window.
class LetterWindows : public QObject {
    Q_OBJECT
public:
    // Registers the subsystem's commands; its windows belong to owner, and so does the
    // returned object, which starts the wizard.
    static LetterWindows* registerCommands(MainCommands& commands, const WindowContext& context,
                                           QWidget* owner);

    // The start-up step: prepares the letters folder and write-protects the templates.
    static void protectTemplates(const WindowContext& context);

public slots:
    // Runs the letter wizard for the marked records counted.
    void startWizard(int markedCount);

private:
    LetterWindows(const WindowContext& context, QWidget* owner);

    const WindowContext& m_context;
    TMailquestionsForm* m_wizard = nullptr;
};
