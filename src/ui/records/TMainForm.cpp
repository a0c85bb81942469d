/*
 * The main window builds the grid and panels and registers the record commands and those of the
 * import, export, letter and definitions windows on MainCommands. Signals from the definitions
 * windows drive the restore, database deletion, catalogue reload and opening of a chosen database.
 * At creation it reads the catalogue from Buttons.ini and loads the True and False cell pictures.
 * It then claims the data folder and opens Database.ini; if the claim fails it shows a message and
 * opens nothing. Opening a database saves the old grid layout, frees and prepares the tables,
 * opens table 1 and loads the column layout kept for that table list.
 */
#include "ui/records/TMainForm.h"

#include "core/definitions/Descriptors.h"
#include "core/definitions/GridLayout.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StartupChecks.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/UserDialogs.h"
#include "core/records/GridColumns.h"
#include "ui/definitions/DefinitionsWindows.h"
#include "ui/export/ExportWindows.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/import/ImportWindows.h"
#include "ui/letters/LetterWindows.h"
#include "ui/records/RecordGrid.h"
#include "ui/records/RecordGridModel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>

namespace {

QFont gridFont() {
    // The classic dialog font is not on Linux desktops; its size on the desktop's sans serif.
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    return font;
}

} // namespace

// m_context takes references to the members before it and to m_session, so these must be
// constructed first, which the member declaration order decides.
TMainForm::TMainForm(const ProductConfig& config, const Folders& folders, UserDialogs& dialogs,
                     Shell& shell, QWidget* parent)
    : QMainWindow(parent), m_config(config), m_folders(folders), m_dialogs(dialogs), m_shell(shell),
      m_session(folders), m_context(m_config, m_folders, m_dialogs, m_shell, m_session, *this) {
    setObjectName(QStringLiteral("MainForm"));
    m_commands = new MainCommands(m_context, this);
    // Each subsystem registers the commands of its windows; a command nobody registers stays
    // visible and disabled.
    registerRecordCommands();
    ImportWindows::registerCommands(*m_commands, m_context, this);
    ExportWindows::registerCommands(*m_commands, m_context, this,
                                    [this] { return gridColumns(true); });
    LetterWindows* letters = LetterWindows::registerCommands(*m_commands, m_context, this);
    connect(this, &TMainForm::letterWizardRequested, letters, &LetterWindows::startWizard);
    DefinitionsWindows* definitions =
        DefinitionsWindows::registerCommands(*m_commands, m_context, this);
    connect(definitions, &DefinitionsWindows::storeReleaseNeeded, this,
            &TMainForm::releaseTablesForRestore);
    connect(definitions, &DefinitionsWindows::restoreEnded, this, &TMainForm::reopenAfterRestore);
    connect(definitions, &DefinitionsWindows::closeRequested, this, &TMainForm::closeForDeletion);
    connect(definitions, &DefinitionsWindows::catalogueChanged, this, &TMainForm::reloadCatalogue);
    connect(definitions, &DefinitionsWindows::openRequested, this, &TMainForm::openChosenDatabase);

    // buildWindow comes first, because FormCreate uses the panels, the picture, the grid and the
    // labels it creates.
    buildWindow();
    FormCreate();
}

TMainForm::~TMainForm() {
    // The model lets go of its table before the session's tables are destroyed. The data folder is
    // released only if this window claimed it.
    m_model->setTable(nullptr);
    if (m_claimedDataFolder)
        StartupChecks::releaseDataFolder(m_folders.dataDir);
}

// ---- start, activation, end ---------------------------------------------------------

void TMainForm::FormCreate() {
    const bool database = m_config.edition == ProductConfig::Edition::Database;
    m_sbPanel->setVisible(!database);
    m_dbPanel->setVisible(database);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window fills the available area, 27 pixels shorter but never below 200; an available
        // height of 1080 gives 1053.
        setGeometry(area.x(), area.y(), area.width(), std::max(200, area.height() - 27));
    }
    setWindowTitle(m_config.productTitle);
    m_image->setPixmap(QPixmap(m_folders.pictureDir + m_config.headerPicture));
    m_grid->setGridFont(gridFont());

    // Any failure in this block is shown as one message and skips the steps after it, so a missing
    // picture means no folder claim and no open database.
    runGuarded(m_dialogs, [&] {
        m_catalogueLines =
            TextFile::readLines(m_folders.programDir + QStringLiteral("Buttons.ini"));
        for (const QString& name : {QStringLiteral("True.bmp"), QStringLiteral("False.bmp")}) {
            const QString path = FileNames::resolve(m_folders.imagesDir + name);
            QPixmap picture(path);
            // A picture that fails to load throws, naming its resolved path.
            if (picture.isNull())
                throw QuillonError(
                    QStringLiteral("Das Bild „%1“ kann nicht geladen werden.").arg(path));
            (name == u"True.bmp" ? m_truePicture : m_falsePicture) = picture;
        }
        m_grid->setCellPictures(m_truePicture, m_falsePicture);

        applyCatalogueRule();

        // When the claim fails, the in-use message is shown and no database is opened.
        m_claimedDataFolder = StartupChecks::claimDataFolder(m_folders.dataDir);
        if (!m_claimedDataFolder) {
            m_refusedToStart = true;
            m_dialogs.information(StartupChecks::inUseMessage());
            return;
        }
        OpenDatabase(QStringLiteral("Database.ini"));
    });
    // The templates are protected unless the folder claim was refused, even when an earlier step
    // in the block failed.
    if (!m_refusedToStart)
        LetterWindows::protectTemplates(m_context);
}

bool TMainForm::event(QEvent* event) {
    // Each activation runs the settings checks, except while the window is closing.
    if (event->type() == QEvent::WindowActivate && !m_closing)
        FormActivate();
    return QMainWindow::event(event);
}

void TMainForm::FormActivate() {
    // The window becomes active again when our own message box closes; checking then would
    // show the same message for ever.
    if (m_skipNextActivation) {
        m_skipNextActivation = false;
        return;
    }
    bool shown = false;
    // Forwards every dialog to m_dialogs and notes in shown whether message was called, so the
    // next activation is skipped only when a box actually appeared.
    class Observer : public UserDialogs {
    public:
        Observer(UserDialogs& inner, bool& shown) : m_inner(inner), m_shown(shown) {}
        Answer message(Kind kind, const QString& text, Buttons buttons) override {
            m_shown = true;
            return m_inner.message(kind, text, buttons);
        }
        QString openFileName(const QString& c, const QString& f, const QString& x) override {
            return m_inner.openFileName(c, f, x);
        }
        QString saveFileName(const QString& c, const QString& f, const QString& x) override {
            return m_inner.saveFileName(c, f, x);
        }
        QString folderName(const QString& c, const QString& f) override {
            return m_inner.folderName(c, f);
        }

    private:
        UserDialogs& m_inner;
        bool& m_shown;
    } observer(m_dialogs, shown);
    runGuarded(observer, [&] {
        for (const QString& problem : StartupChecks::checkSettingsFile(m_folders.programDir))
            observer.error(problem);
    });
    // A pass without messages clears nothing and sets nothing, so the next activation checks
    // again.
    m_skipNextActivation = shown;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    // The close is always accepted.
    event->accept();
}

void TMainForm::FormClose() {
    // This is set first, so activations while the close messages show do not run the checks.
    m_closing = true;
    runGuarded(m_dialogs, [&] {
        if (ActiveTable())
            SaveGridLayout(layoutFileFor(CurrentTableList()));
    });
    m_catalogueLines.clear();
    // Saving the layout and posting run under separate guards, so a failed save still lets a
    // pending edit be posted.
    runGuarded(m_dialogs, [&] {
        if (ActiveTable() && ActiveTable()->isOpen())
            ActiveTable()->post();
    });
}

// ---- the open database --------------------------------------------------------------

QString TMainForm::layoutFileFor(const QString& tableListName) const {
    return DescriptorPaths::layoutFile(m_folders.dataDir, tableListName);
}

void TMainForm::OpenDatabase(const QString& tableListName) {
    // An empty name keeps the tables as they are; the grid is only refocused, the layout for that
    // name loaded and the label refreshed.
    if (!tableListName.isEmpty()) {
        // A name that is not a plain file name is rejected before anything is freed.
        FileNames::requirePlainFileName(tableListName,
                                        m_folders.programDir + QStringLiteral("Buttons.ini"));
        // The old layout is saved before FreeTables, while the old list's name and columns are
        // still current.
        if (ActiveTable())
            SaveGridLayout(layoutFileFor(CurrentTableList()));
        FreeTables();
        m_session.loadTableList(tableListName);
        PrepareTables();
        OpenTable(1);
        // The current list name changes only after table 1 opened without throwing.
        m_session.setCurrentTableList(tableListName);
    }
    m_grid->setFocus();
    LoadGridLayout(layoutFileFor(tableListName));
    const int line = Catalogue::entryLineFor(m_catalogueLines, tableListName);
    const QString databaseName =
        line < m_catalogueLines.size() ? Catalogue::displayName(m_catalogueLines[line]) : QString();
    m_databaseLabel->setText(QStringLiteral("Geöffnete Datenbank: ") + databaseName);
}

void TMainForm::FreeTables() {
    // The model lets go of the table first, so it holds no pointer into tables the session frees.
    m_model->setTable(nullptr);
    m_session.freeTables();
}

void TMainForm::PrepareTables() {
    // A table the store would not create is reported before whatever stopped the work.
    const auto showNotices = [this] {
        for (const QString& notice : m_session.takeNotices())
            m_dialogs.error(notice);
    };
    try {
        m_session.prepareTables();
    } catch (...) {
        showNotices();
        throw;
    }
    showNotices();
}

bool TMainForm::OpenTable(int n) {
    Table* table = m_session.table(n);
    // Returns false when the session has no table n; otherwise returns whether it opened.
    if (!table)
        return false;
    // UniqueConnection keeps a table opened again from updating the count twice per event.
    connect(table, &Table::afterOpen, this, &TMainForm::ShowRecordCount, Qt::UniqueConnection);
    connect(table, &Table::afterPost, this, &TMainForm::ShowRecordCount, Qt::UniqueConnection);
    m_model->setTable(table);
    // The preset box is emptied before the open and filled afterwards from the session's filter
    // lines.
    m_presetBox->clear();
    const bool open = m_session.openTable(n);
    fillPresetBox();
    QStringList logical;
    // The profile's boolean fields become the model's logical fields.
    for (const ProfileField& field : Profile::fields(m_session.profileLines()))
        if (field.isBoolean())
            logical.append(field.name);
    m_model->setLogicalFields(logical);
    return open;
}

void TMainForm::fillPresetBox() {
    m_presetBox->clear();
    m_presetBox->addItems(FilterPresets::labels(m_session.filterLines()));
    if (m_presetBox->count() > 0)
        m_presetBox->setCurrentIndex(0);
}

void TMainForm::ShowRecordCount() {
    // Runs after each open and post of the table, and does nothing without an open table.
    if (ActiveTable() && ActiveTable()->isOpen())
        m_statusPanel->setText(QString::number(ActiveTable()->recordCount()) +
                               QStringLiteral(" Datensätze"));
}

void TMainForm::SaveGridLayout(const QString& path) {
    // The model's highlights are cleared before the columns are written.
    m_model->clearHighlights();
    GridLayout::write(path, gridColumns());
}

QList<GridColumn> TMainForm::gridColumns(bool shownTitles) const {
    QHeaderView* header = m_grid->horizontalHeader();
    QList<GridColumn> columns;
    // Walking the visual positions stores the columns in on-screen order, each with its current
    // width and hidden state. A logical index outside the model's columns is skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= m_model->columns().size())
            continue;
        GridColumn column = m_model->columns()[logical];
        column.width = header->sectionSize(logical);
        column.visible = !header->isSectionHidden(logical);
        if (shownTitles)
            column.title = m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        columns.append(column);
    }
    return columns;
}

void TMainForm::LoadGridLayout(const QString& path) {
    QList<GridColumn> columns;
    // Without an open table the grid gets no columns. Otherwise the table's default columns are
    // used, and a layout file replaces them only if it reads and fitting it to the table leaves at
    // least one column.
    if (hasOpenTable()) {
        columns = GridColumns::defaultColumns(*ActiveTable());
        QList<GridColumn> loaded;
        if (GridLayout::read(path, &loaded)) {
            const QList<GridColumn> fitted = GridColumns::fitToTable(loaded, *ActiveTable());
            if (!fitted.isEmpty())
                columns = fitted;
        }
    }
    applyColumns(columns);
    ApplyDisplayNames();
}

void TMainForm::ApplyDisplayNames() {
    QList<GridColumn> columns = m_model->columns();
    GridColumns::ApplyDisplayNames(columns, m_session.profileLines());
    // Only the titles are copied back into the model; the model is then told to repaint the whole
    // header range.
    for (int i = 0; i < columns.size(); ++i)
        m_model->column(i).title = columns[i].title;
    if (!columns.isEmpty())
        emit m_model->headerDataChanged(Qt::Horizontal, 0, columns.size() - 1);
}

void TMainForm::applyColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    QHeaderView* header = m_grid->horizontalHeader();
    for (int logical = 0; logical < columns.size(); ++logical) {
        // The list is already in display order, so each section is moved back to its logical
        // place. If logical 0 sits at visual 1, moveSection(1, 0) puts it first, and after the
        // loop visual i equals logical i for every column.
        const int visual = header->visualIndex(logical);
        if (visual != logical)
            header->moveSection(visual, logical);
        header->resizeSection(logical, columns[logical].width);
        header->setSectionHidden(logical, !columns[logical].visible);
    }
    m_grid->syncToTable();
}

void TMainForm::setStatusText(const QString& text) {
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
    // The repaint shows the text at once, before a long task holds up the event loop.
    statusBar()->repaint();
}

QString TMainForm::statusText() const {
    return statusBar()->currentMessage();
}

// ---- commands -----------------------------------------------------------------------

void TMainForm::NewRecord() {
    runCommand(CommandId::NewRecord);
}
void TMainForm::EditRecord() {
    runCommand(CommandId::EditRecord);
}
void TMainForm::DeleteRecord() {
    runCommand(CommandId::DeleteRecord);
}
void TMainForm::Suchen1Click() {
    runCommand(CommandId::Suchen1Click);
}
void TMainForm::SearchTBClick() {
    runCommand(CommandId::SearchTBClick);
}
void TMainForm::UniversalFilterTBClick() {
    runCommand(CommandId::UniversalFilterTBClick);
}
void TMainForm::ToolButton1Click() {
    runCommand(CommandId::ToolButton1Click);
}
void TMainForm::FirstButtonClick() {
    runCommand(CommandId::FirstButtonClick);
}
void TMainForm::LastButtonClick() {
    runCommand(CommandId::LastButtonClick);
}
void TMainForm::MailBitBtnClick() {
    runCommand(CommandId::MailBitBtnClick);
}
void TMainForm::OutlookEMailBitBtnClick() {
    runCommand(CommandId::OutlookEMailBitBtnClick);
}
void TMainForm::Hilfedatei1Click() {
    runCommand(CommandId::Hilfedatei1Click);
}
void TMainForm::Update1Click() {
    runCommand(CommandId::Update1Click);
}
void TMainForm::Info1Click() {
    runCommand(CommandId::Info1Click);
}
void TMainForm::Beenden1Click() {
    runCommand(CommandId::Beenden1Click);
}
void TMainForm::SerienmailBitBtnClick() {
    runCommand(CommandId::SerienmailBitBtnClick);
}

void TMainForm::ComboBox1Change(int index) {
    runGuarded(m_dialogs, [&] {
        if (!hasOpenTable())
            return;
        // A change without a chosen entry takes line 0, the header, as its preset.
        const QString expression = FilterPresets::expression(m_session.filterLines(), index + 1);
        ActiveTable()->setFilter(expression);
        ActiveTable()->setFiltered(true);
        ShowRecordCount();
    });
}

// A double click, or Space through the event filter, on a boolean column flips the value in place;
// on any other column it opens the record editor.
void TMainForm::DBGrid1DblClick() {
    runGuarded(m_dialogs, [&] {
        if (!hasOpenTable() || ActiveTable()->isEmpty())
            return;
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid())
            return;
        const QString fieldName = m_model->columns().value(current.column()).fieldName;
        const int line = Profile::lineOfField(m_session.profileLines(), fieldName);
        // A line above 0 counts as a profile entry for the field.
        if (line > 0 && ProfileField::fromLine(m_session.profileLines()[line]).isBoolean()) {
            Table* table = ActiveTable();
            // The table moves to the clicked row, so the flip changes that record.
            table->moveTo(current.row());
            const int field = table->fieldIndex(fieldName);
            table->edit();
            table->setValue(field, !table->asBool(field));
            table->post();
            return;
        }
        EditRecord();
        m_grid->setFocus();
    });
}

void TMainForm::DBGrid1TitleClick(int column) {
    runGuarded(m_dialogs, [&] {
        if (!hasOpenTable())
            return;
        QHeaderView* header = m_grid->horizontalHeader();
        const QModelIndex current = m_grid->currentIndex();
        // The current cell moves to the first visual column of the same row.
        if (current.isValid())
            m_grid->setCurrentIndex(m_model->index(current.row(), header->logicalIndex(0)));
        const QString fieldName = m_model->columns().value(column).fieldName;
        const QStringList& lines = m_session.profileLines();
        const int lastLine = std::min<int>(ActiveTable()->fieldCount(), lines.size() - 1);
        for (int i = 0; i <= lastLine; ++i) {
            const ProfileField field = ProfileField::fromLine(lines[i]);
            // Only a sortable field with an index name sorts; clicking any other column does
            // nothing.
            if (field.name != fieldName || !field.isSortable() || field.indexName.isEmpty())
                continue;
            // An order over a million records takes a moment, more so when its index has to be
            // built first after a bulk change.
            WaitCursor wait;
            setStatusText(QStringLiteral("Sortiere nach „%1“ …").arg(field.name));
            // The status text is cleared when the scope ends, also if setting the index throws.
            const auto clearStatus = qScopeGuard([this] { setStatusText(QString()); });
            const bool sortedByIt = m_model->isHighlighted(column);
            m_model->clearHighlights();
            // Clicking the sorted column again drops the index, so the table returns to its
            // natural order. Any other sortable column is highlighted and sorted by its index.
            if (sortedByIt) {
                ActiveTable()->setIndexName(QString());
            } else {
                m_model->setHighlighted(column, true);
                ActiveTable()->setIndexName(field.indexName);
            }
        }
    });
}

void TMainForm::deleteCurrentRecordAsked() {
    runGuarded(m_dialogs, [&] {
        if (!hasOpenTable() || ActiveTable()->isEmpty())
            return;
        // The record is deleted only after the user answers Ok.
        if (m_dialogs.message(UserDialogs::Kind::Confirmation, QStringLiteral("Datensatz löschen?"),
                              UserDialogs::Buttons::OkCancel) == UserDialogs::Answer::Ok)
            ActiveTable()->deleteRecord();
    });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored, so the same keys on the keypad work too.
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
            DBGrid1DblClick();
            // A handled key is consumed, so the grid never sees it.
            return true;
        }
        if (key->key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
            Suchen1Click();
            return true;
        }
        if (key->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
            deleteCurrentRecordAsked();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::applyCatalogueRule() {
    // The open-mode button and three database commands are shown only when the catalogue offers
    // database commands.
    const bool offered = Catalogue::offersDatabaseCommands(m_catalogueLines);
    m_openModeButton->setVisible(offered);
    for (const CommandId id : {CommandId::OpenModeClick, CommandId::Datenbanklschen2Click,
                               CommandId::Datentransfer1Click})
        m_commands->setAvailable(id, offered);
}

void TMainForm::releaseTablesForRestore() {
    // This is cleared first, so without an active table the later reopen finds nothing and opens
    // nothing.
    m_tableListBeforeRestore.clear();
    if (!ActiveTable())
        return;
    m_tableListBeforeRestore = CurrentTableList();
    // The layout goes with the rest into the folder of the data before the restore.
    runGuarded(m_dialogs, [&] { SaveGridLayout(layoutFileFor(CurrentTableList())); });
    FreeTables();
}

void TMainForm::reopenAfterRestore(bool replaced) {
    runGuarded(m_dialogs, [&] {
        // If the data was not replaced, the list open before the restore is opened again.
        // Otherwise the catalogue is reloaded and Database.ini opened.
        if (!replaced) {
            if (!m_tableListBeforeRestore.isEmpty())
                OpenDatabase(m_tableListBeforeRestore);
            return;
        }
        reloadCatalogue();
        OpenDatabase(QStringLiteral("Database.ini"));
    });
}

void TMainForm::reloadCatalogue() {
    runGuarded(m_dialogs, [&] {
        m_catalogueLines =
            TextFile::readLines(m_folders.programDir + QStringLiteral("Buttons.ini"));
        // Commands are offered once the catalogue lists more than one database, never taken
        // back while the program runs.
        if (Catalogue::offersDatabaseCommands(m_catalogueLines))
            applyCatalogueRule();
    });
}

void TMainForm::closeForDeletion(bool keepLayout) {
    // The layout is saved only when the caller asks to keep it; the tables are freed in every
    // case.
    if (ActiveTable() && keepLayout)
        runGuarded(m_dialogs, [&] { SaveGridLayout(layoutFileFor(CurrentTableList())); });
    FreeTables();
}

// A database that cannot be opened (its table list or profile missing or unreadable) is
// reported, and the database left is opened again, so the grid is never left empty.
void TMainForm::openChosenDatabase(const QString& tableList) {
    // The current list is taken before the attempt, because OpenDatabase has already freed the
    // tables by the time it fails.
    const QString left = CurrentTableList();
    runGuarded(m_dialogs, [&] {
        try {
            OpenDatabase(tableList);
        } catch (const QuillonError& error) {
            m_dialogs.error(error.message());
            FreeTables();
            // A fallback is tried only for a different earlier list; if it fails too, runGuarded
            // reports that error.
            if (!left.isEmpty() && left != tableList)
                OpenDatabase(left);
        }
    });
}
