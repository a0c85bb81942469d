/*
 * Carries out the whole-database commands for the main window: opening, creating, deleting and
 * transferring databases, and backing up or restoring them. registerCommands builds one object
 * under the owner widget and defines each command on MainCommands as a lambda that captures it.
 * The choice, creation and transfer windows are made on first use and kept, while the backup
 * window is made at registration. Nothing here touches the main window's tables: closing them,
 * reopening a database and rereading the catalogue are asked for through signals, and the deletion
 * emits them in an order that expects the tables to be closed before files are removed.
 */
#include "ui/definitions/DefinitionsWindows.h"

#include "core/definitions/DatabaseSession.h"
#include "core/definitions/Databases.h"
#include "core/foundations/SystemInfo.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"
#include "ui/definitions/TBackupForm.h"
#include "ui/definitions/TMigrationForm.h"
#include "ui/definitions/TNewDatabaseForm.h"
#include "ui/definitions/TSelectDatabaseForm.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/WindowContext.h"

DefinitionsWindows::DefinitionsWindows(const WindowContext& context, QWidget* owner)
    : QObject(owner), m_context(context), m_owner(owner) {}

DefinitionsWindows* DefinitionsWindows::registerCommands(MainCommands& commands,
                                                         const WindowContext& context,
                                                         QWidget* owner) {
    auto* windows = new DefinitionsWindows(context, owner);
    windows->registerDatabaseCommands(commands);
    windows->registerBackupCommands(commands);
    return windows;
}

QStringList DefinitionsWindows::catalogueLines() const {
    return TextFile::readLines(Databases::catalogueFile(m_context.folders));
}

TSelectDatabaseForm* DefinitionsWindows::selectForm() {
    if (!m_select) {
        m_select = new TSelectDatabaseForm(m_context.dialogs, m_owner);
        // Connected only when the form is made, so one choice runs the deletion once however often
        // the window is reused.
        connect(m_select, &TSelectDatabaseForm::deleteChosen, this,
                &DefinitionsWindows::deleteDatabase);
    }
    // Read again on every use, as the kept form would otherwise show a catalogue from before a
    // creation, deletion or restore.
    m_select->setCatalogueLines(catalogueLines());
    return m_select;
}

// The deletion the choice window runs once the user chose a database and pressed "Löschen".
void DefinitionsWindows::deleteDatabase(const QString& chosen) {
    UserDialogs& dialogs = m_context.dialogs;
    runGuarded(dialogs, [&] {
        // The base database is never removed; instead the user is told so and it is opened.
        if (Databases::isBaseDatabase(chosen)) {
            dialogs.information(Databases::baseDatabaseMessage());
            emit openRequested(QStringLiteral("Database.ini"));
            return;
        }
        // Declining either question returns before anything is closed, so the open database stays
        // as it was.
        if (!dialogs.confirm(QStringLiteral("Wollen Sie diese Datenbank wirklich löschen?")) ||
            !dialogs.confirm(
                QStringLiteral("Alle Daten dieser Datenbank gehen verloren! Wirklich löschen?")))
            return;
        // keepLayout is true only when another database than the chosen one is open, compared
        // without case: deleting "Kunden.ini" while "Database.ini" is open keeps the open one's
        // layout.
        emit closeRequested(!SameTextIgnoringCase(m_context.session.currentTableList(), chosen));
        QStringList left;
        try {
            WaitCursor wait;
            left = Databases::remove(m_context.folders, chosen);
        } catch (...) {
            emit catalogueChanged();
            emit openRequested(QStringLiteral("Database.ini"));
            throw;
        }
        emit catalogueChanged();
        emit openRequested(QStringLiteral("Database.ini"));
        // Files the removal could not delete are reported only after the base database is open
        // again.
        if (!left.isEmpty())
            dialogs.message(UserDialogs::Kind::Warning, Databases::filesLeftMessage(left));
    });
}

void DefinitionsWindows::registerDatabaseCommands(MainCommands& commands) {
    // Cancelling the choice changes nothing; the database open stays open.
    const auto open = [this] {
        TSelectDatabaseForm* form = selectForm();
        form->setDeleteMode(false);
        if (form->exec() == QDialog::Accepted && !form->chosenTableList().isEmpty())
            emit openRequested(form->chosenTableList());
    };
    commands.define(CommandId::OpenModeClick, open);
    // The database edition's button opens the choice whatever the catalogue holds.
    commands.define(CommandId::BitBtn7Click, open);
    // The form only chooses here; the deletion itself runs through deleteChosen into
    // deleteDatabase.
    commands.define(CommandId::Datenbanklschen2Click, [this] {
        TSelectDatabaseForm* form = selectForm();
        form->setDeleteMode(true);
        form->exec();
    });
    commands.define(CommandId::NeueDatenbankerzeugen1Click, [this] {
        if (!m_create)
            m_create = new TNewDatabaseForm(m_context.dialogs, m_context.folders, m_owner);
        if (m_create->exec() != QDialog::Accepted)
            return;
        QString tableList;
        {
            WaitCursor wait;
            // The returned table list names the new database, which is opened only after the
            // catalogue has been reread.
            tableList = Databases::create(m_context.folders, m_create->typedName(),
                                          m_create->extraColumns());
        }
        emit catalogueChanged();
        m_context.dialogs.information(QStringLiteral("Datenbank wurde erzeugt!"));
        emit openRequested(tableList);
    });
    commands.define(CommandId::Datentransfer1Click, [this] {
        if (!m_migration) {
            m_migration = new TMigrationForm(m_context.dialogs, m_context.shell, m_context.folders,
                                             m_context.config, m_context.session, m_owner);
            connect(m_migration, &TMigrationForm::recordsTransferred, this,
                    [this] { m_context.status.showRecordCount(); });
        }
        m_migration->setCatalogueLines(catalogueLines());
        m_migration->exec();
        // The record count is refreshed after each transfer the window reports and once more when
        // it closes.
        m_context.status.showRecordCount();
    });
}

void DefinitionsWindows::registerBackupCommands(MainCommands& commands) {
    // One window, made now and shared by both commands, which only switch its mode before showing
    // it.
    auto* backup =
        new TBackupForm(m_context.dialogs, m_context.folders,
                        SystemInfo::read().shellFolder(QStringLiteral("Personal")), m_owner);
    // Both signals are forwarded unchanged, so the main window's handlers decide how tables are
    // released and reopened.
    connect(backup, &TBackupForm::storeReleaseNeeded, this,
            &DefinitionsWindows::storeReleaseNeeded);
    connect(backup, &TBackupForm::restoreEnded, this, &DefinitionsWindows::restoreEnded);
    commands.define(CommandId::Backup2Click, [backup] {
        backup->setRestoreMode(false);
        backup->exec();
    });
    commands.define(CommandId::Restore1Click, [backup] {
        backup->setRestoreMode(true);
        backup->exec();
    });
}
