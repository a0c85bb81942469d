#pragma once

#include <QObject>

class MainCommands;
class WindowContext;
class QWidget;

// The windows that work on whole databases: backup and restore.
class DefinitionsWindows : public QObject {
    Q_OBJECT
public:
    // Registers the subsystem's commands; its windows belong to owner, and so does the
    // returned object, whose signals say what the main window must do around a restore.
    static DefinitionsWindows* registerCommands(MainCommands& commands,
                                                const WindowContext& context, QWidget* owner);

signals:
    // A restore is about to replace files: the open tables must be closed first.
    void storeReleaseNeeded();
    // A restore ended; replaced tells whether files of the data folder were replaced.
    void restoreEnded(bool replaced);

private:
    explicit DefinitionsWindows(QObject* owner) : QObject(owner) {}
};
