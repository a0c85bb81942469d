#pragma once

#include "core/definitions/DatabaseSession.h"
#include "core/definitions/GridLayout.h"
#include "core/foundations/ProductConfig.h"
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/WindowContext.h"

#include <QMainWindow>
#include <QPixmap>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class RecordGrid;
class RecordGridModel;
class Shell;
class Table;
class UserDialogs;

// The main window: shows the open database in the grid and starts every command.
class TMainForm : public QMainWindow, public StatusSink {
    Q_OBJECT
public:
    TMainForm(const ProductConfig& config, const Folders& folders, UserDialogs& dialogs,
              Shell& shell, QWidget* parent = nullptr);
    ~TMainForm() override;

    // True when the lock check found the databases in use: the program must end.
    bool refusedToStart() const { return m_refusedToStart; }

    void OpenDatabase(const QString& tableListName);
    void FreeTables();
    void PrepareTables();
    bool OpenTable(int n);
    void ShowRecordCount();
    void SaveGridLayout(const QString& path);
    void LoadGridLayout(const QString& path);
    void ApplyDisplayNames();

    Table* ActiveTable() const { return m_session.activeTable(); }
    bool hasOpenTable() const { return m_session.hasOpenTable(); }
    const QString& CurrentTableList() const { return m_session.currentTableList(); }
    int MarkedCount() const { return m_markedCount; }
    const ProductConfig& config() const { return m_config; }
    const Folders& folders() const { return m_folders; }
    RecordGrid* grid() const { return m_grid; }
    RecordGridModel* gridModel() const { return m_model; }
    // The grid's columns in display order, with their widths and whether they are shown; with
    // shownTitles the titles are those the headings show.
    QList<GridColumn> gridColumns(bool shownTitles = false) const;

    // What the windows started from here work with.
    WindowContext& context() { return m_context; }
    // The commands of the menus, the tool bar and the button panels.
    MainCommands& commands() { return *m_commands; }

    // Progress texts of long commands go into the status bar's first panel.
    void setStatusText(const QString& text) override;
    QString statusText() const;
    void showRecordCount() override { ShowRecordCount(); }

    // The start-up step that prepares the letters folder and write-protects the templates.
    void ProtectTemplates();

signals:
    // "Serien-Brief schreiben" counted the marked records: the letter wizard takes over.
    void letterWizardRequested(int markedCount);

public slots:
    void NewRecord();
    void EditRecord();
    void DeleteRecord();
    void Suchen1Click();
    void SearchTBClick();
    void UniversalFilterTBClick();
    void ToolButton1Click();
    void ComboBox1Change(int index);
    void FirstButtonClick();
    void LastButtonClick();
    void MailBitBtnClick();
    void OutlookEMailBitBtnClick();
    void Hilfedatei1Click();
    void Update1Click();
    void Info1Click();
    void Beenden1Click();
    void SerienmailBitBtnClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);

    // Around a restore: the open tables are closed (their layout saved) before files are
    // replaced; afterwards the catalogue is read again and a database opened.
    void releaseTablesForRestore();
    void reopenAfterRestore(bool replaced);
    // Around the database windows: the catalogue read again, the tables closed before a
    // deletion, a chosen database opened.
    void reloadCatalogue();
    void closeForDeletion(bool keepLayout);
    void openChosenDatabase(const QString& tableList);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    // Offers the database commands by the catalogue's size; BitBtn7 follows the open command.
    void applyCatalogueRule();
    void buildMenus();
    QWidget* buildToolBar();
    QWidget* buildButtonPanels();
    // The commands of the records windows and of the main window itself (RecordCommands.cpp).
    void registerRecordCommands();
    void runCommand(CommandId id) { m_commands->run(id); }
    void FormCreate();
    void FormActivate();
    void FormClose();
    void fillPresetBox();
    void applyColumns(const QList<GridColumn>& columns);
    QString layoutFileFor(const QString& tableListName) const;
    void deleteCurrentRecordAsked();
    void countMarkedForLetter();

    ProductConfig m_config;
    Folders m_folders;
    UserDialogs& m_dialogs;
    Shell& m_shell;
    DatabaseSession m_session;
    WindowContext m_context;
    MainCommands* m_commands = nullptr;
    QStringList m_catalogueLines;
    QString m_tableListBeforeRestore;
    int m_markedCount = 0;
    bool m_refusedToStart = false;
    bool m_claimedDataFolder = false; // held from start-up to the window's end
    bool m_skipNextActivation = false;
    bool m_closing = false;

    QPixmap m_truePicture;
    QPixmap m_falsePicture;

    QLabel* m_image = nullptr;
    QComboBox* m_presetBox = nullptr;
    QLabel* m_statusPanel = nullptr;
    QLabel* m_databaseLabel = nullptr;
    RecordGrid* m_grid = nullptr;
    RecordGridModel* m_model = nullptr;
    QWidget* m_sbPanel = nullptr;
    QWidget* m_dbPanel = nullptr;
    QMenu* m_popup = nullptr;
    QPushButton* m_openModeButton = nullptr;
};
