// The database commands of the main window: open, create, delete, transfer.
#include "TMigrationForm.h"
#include "TNewDatabaseForm.h"
#include "TSelectDatabaseForm.h"
#include "definitions/Databases.h"
#include "foundations/CommandGuard.h"
#include "foundations/QuillonError.h"
#include "foundations/TextFile.h"
#include "foundations/TextHelpers.h"
#include "foundations/UserDialogs.h"
#include "records/TMainForm.h"

#include <QPushButton>
#include <memory>

void TMainForm::defineDatabaseCommands() {
    const auto reloadCatalogue = [this] {
        m_catalogueLines = TextFile::readLines(Databases::catalogueFile(m_folders));
    };
    const auto openBase = [this] { OpenDatabase(QStringLiteral("Database.ini")); };

    // The deletion the choice window runs once the user chose a database and pressed
    // "Löschen".
    const auto deleteDatabase = [this, reloadCatalogue, openBase](const QString& chosen) {
        runGuarded(m_dialogs, [&] {
            if (Databases::isBaseDatabase(chosen)) {
                m_dialogs.information(Databases::baseDatabaseMessage());
                openBase();
                return;
            }
            if (!m_dialogs.confirm(
                    QStringLiteral("Wollen Sie diese Datenbank wirklich löschen?")) ||
                !m_dialogs.confirm(QStringLiteral(
                    "Alle Daten dieser Datenbank gehen verloren! Wirklich löschen?")))
                return;
            // The layout of another open database is kept, as opening the next one would.
            if (ActiveTable() && !SameTextIgnoringCase(CurrentTableList(), chosen))
                runGuarded(m_dialogs, [&] { SaveGridLayout(layoutFileFor(CurrentTableList())); });
            FreeTables();
            QStringList left;
            try {
                WaitCursor wait;
                left = Databases::remove(m_folders, chosen);
            } catch (...) {
                runGuarded(m_dialogs, [&] { reloadCatalogue(); });
                openBase();
                throw;
            }
            reloadCatalogue();
            openBase();
            if (!left.isEmpty())
                m_dialogs.message(UserDialogs::Kind::Warning, Databases::filesLeftMessage(left));
        });
    };

    // The windows are made on first use (the names of their controls would otherwise shadow
    // the main window's own for findChild) and kept, so what they hold stays for the next use.
    struct Windows {
        TSelectDatabaseForm* select = nullptr;
        TNewDatabaseForm* create = nullptr;
        TMigrationForm* migration = nullptr;
    };
    const auto windows = std::make_shared<Windows>();
    const auto selectForm = [this, windows, deleteDatabase] {
        if (!windows->select) {
            windows->select = new TSelectDatabaseForm(m_dialogs, this);
            connect(windows->select, &TSelectDatabaseForm::deleteChosen, this, deleteDatabase);
        }
        windows->select->setCatalogueLines(m_catalogueLines);
        return windows->select;
    };

    // A database that cannot be opened (its table list or profile missing or unreadable)
    // is reported, and the database left is opened again, so the grid is never left empty.
    const auto openChosen = [this](const QString& chosen) {
        const QString left = CurrentTableList();
        try {
            OpenDatabase(chosen);
        } catch (const QuillonError& error) {
            m_dialogs.error(error.message());
            FreeTables();
            if (!left.isEmpty() && left != chosen)
                OpenDatabase(left);
        }
    };
    // Cancelling the choice changes nothing; the database open stays open.
    const auto openCommand = [selectForm, openChosen] {
        TSelectDatabaseForm* form = selectForm();
        form->setDeleteMode(false);
        if (form->exec() == QDialog::Accepted && !form->chosenTableList().isEmpty())
            openChosen(form->chosenTableList());
    };
    defineCommand(QStringLiteral("OpenModeClick"), openCommand, false);
    // The database edition's button opens the choice whatever the catalogue holds.
    defineCommand(QStringLiteral("BitBtn7Click"), openCommand, false);

    defineCommand(
        QStringLiteral("Datenbanklschen2Click"),
        [selectForm] {
            TSelectDatabaseForm* form = selectForm();
            form->setDeleteMode(true);
            form->exec();
        },
        false);

    defineCommand(
        QStringLiteral("NeueDatenbankerzeugen1Click"),
        [this, windows, reloadCatalogue] {
            if (!windows->create)
                windows->create = new TNewDatabaseForm(m_dialogs, m_folders, this);
            TNewDatabaseForm* form = windows->create;
            if (form->exec() != QDialog::Accepted)
                return;
            QString tableList;
            {
                WaitCursor wait;
                tableList = Databases::create(m_folders, form->typedName(), form->extraColumns());
            }
            reloadCatalogue();
            m_openModeButton->setVisible(true);
            for (const char* name :
                 {"OpenModeClick", "Datenbanklschen2Click", "Datentransfer1Click"})
                m_commands[QString::fromLatin1(name)].available = true;
            updateCommandStates();
            m_dialogs.information(QStringLiteral("Datenbank wurde erzeugt!"));
            OpenDatabase(tableList);
        },
        false);

    defineCommand(
        QStringLiteral("Datentransfer1Click"),
        [this, windows] {
            if (!windows->migration) {
                windows->migration =
                    new TMigrationForm(m_dialogs, m_shell, m_folders, m_config, m_session, this);
                connect(windows->migration, &TMigrationForm::recordsTransferred, this,
                        &TMainForm::ShowRecordCount);
            }
            windows->migration->setCatalogueLines(m_catalogueLines);
            windows->migration->exec();
            ShowRecordCount();
        },
        false);
}
