#pragma once

#include <QObject>
#include <QString>

class MainCommands;
class TBackupForm;
class TMigrationForm;
class TNewDatabaseForm;
class TSelectDatabaseForm;
class WindowContext;
class QWidget;

// The windows that work on whole databases: open, create, delete, transfer, backup and
// restore. What the main window must do around them comes back as signals.
class DefinitionsWindows : public QObject {
    Q_OBJECT
public:
    // Registers the subsystem's commands; its windows belong to owner, and so does the
    // returned object.
    static DefinitionsWindows* registerCommands(MainCommands& commands,
                                                const WindowContext& context, QWidget* owner);

signals:
    // A restore is about to replace files: the open tables must be closed first.
    void storeReleaseNeeded();
    // A restore ended; replaced tells whether files of the data folder were replaced.
    void restoreEnded(bool replaced);
    // A database is about to be deleted: the open tables are closed, and the open database's
    // layout kept when it is another one.
    void closeRequested(bool keepLayout);
    // The catalogue changed: it is read again and the database commands are offered when it
    // lists more than one database.
    void catalogueChanged();
    // Open this database; when it cannot be opened, the one open before stays open.
    void openRequested(const QString& tableList);

private:
    DefinitionsWindows(const WindowContext& context, QWidget* owner);
    void registerDatabaseCommands(MainCommands& commands);
    void registerBackupCommands(MainCommands& commands);
    QStringList catalogueLines() const;
    TSelectDatabaseForm* selectForm();
    void deleteDatabase(const QString& chosen);

    const WindowContext& m_context;
    QWidget* m_owner;
    // Made on first use: the names of their controls would otherwise shadow the main
    // window's own for findChild; kept, so what they hold stays for the next use.
    TSelectDatabaseForm* m_select = nullptr;
    TNewDatabaseForm* m_create = nullptr;
    TMigrationForm* m_migration = nullptr;
};
