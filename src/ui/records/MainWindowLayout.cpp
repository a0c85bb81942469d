// The main window's controls: menus, tool bar and the two button panels, built from rows
// that name the command each control starts.
#include "ui/foundations/MainCommands.h"
#include "ui/foundations/ToolIcons.h"
#include "ui/records/RecordGrid.h"
#include "ui/records/RecordGridModel.h"
#include "ui/records/TMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using C = CommandId;

// Where a menu entry goes: a menu of the bar, the bar itself, or the grid's pop-up menu.
enum class Menu { Program, Edit, Special, Bar, Remove, Backup, Databases, Help, Popup };

// The & marks the Alt-key mnemonic. Bar and Popup get an empty title, which buildMenus never asks
// for because it creates no top menu for them.
const char* menuTitle(Menu menu) {
    switch (menu) {
    case Menu::Program:
        return "&Programm";
    case Menu::Edit:
        return "&Bearbeiten";
    case Menu::Special:
        return "&Spezial";
    case Menu::Remove:
        return "&Löschen";
    case Menu::Backup:
        return "Datensicherung";
    case Menu::Databases:
        return "Datenbanken";
    case Menu::Help:
        return "&Hilfe";
    case Menu::Bar:
    case Menu::Popup:
        break;
    }
    return "";
}

// A control that starts a command. Caption and hint are the command's unless the row names
// its own; a row without a name is a separator.
struct Control {
    // Converted as Latin-1, so the name must stay ASCII. nullptr marks a separator in the menu
    // rows and the control-less rows in the tool rows.
    const char* name;
    C command;
    // Read as UTF-8 because captions carry umlauts. nullptr falls back to the command's own
    // caption.
    const char* caption = nullptr;
    // This has the same fallback as caption but is tested as a pointer, so an empty string gives
    // an empty tooltip rather than the command's hint.
    const char* hint = nullptr;
};

struct MenuRow {
    Menu menu;
    Control control;
};

// Rows of one menu must stay together, because each change of menu adds a new top menu. Going back
// to an earlier menu later would add a second menu with the same title. Within a menu, the row
// order is the display order.
const MenuRow kMenuRows[] = {
    {Menu::Program, {"SerienBriefschreiben1", C::MailBitBtnClick}},
    {Menu::Program, {"DatenstzeImportieren1", C::ImportDelimiterDatei1Click}},
    {Menu::Program, {"Datenstzeexportieren1", C::Datenstzeexportieren1Click}},
    {Menu::Program, {nullptr, C::Beenden1Click}},
    {Menu::Program, {"Beenden1", C::Beenden1Click}},
    {Menu::Edit, {"NeueAdresseeingeben1", C::NewRecord}},
    {Menu::Edit, {"BerarbeitevorhandeneAdresse1", C::EditRecord}},
    {Menu::Edit, {"LschevorhandeneAdresse1", C::DeleteRecord}},
    {Menu::Edit, {"Suchen1", C::Suchen1Click}},
    {Menu::Special, {"Filter1", C::UniversalFilterTBClick}},
    {Menu::Special, {"OutlookmitderselektiertenEmailstarten1", C::OutlookEMailBitBtnClick}},
    {Menu::Special, {"MarkierenvonIDbisID1", C::MarkierenvonIDbisID1Click}},
    {Menu::Bar, {"Grussormel1", C::Grussormel1Click}},
    {Menu::Remove, {"AllemarkiertenDatenstzelschen2", C::AllemarkiertenDatenstzelschen2Click}},
    {Menu::Remove, {"Datenbankkomplettleeren1", C::Datenbankkomplettleeren1Click}},
    {Menu::Backup, {"Backup2", C::Backup2Click}},
    {Menu::Backup, {"Restore1", C::Restore1Click}},
    {Menu::Databases, {"Datenbankffnen2", C::OpenModeClick}},
    {Menu::Databases, {"NeueDatenbankerzeugen1", C::NeueDatenbankerzeugen1Click}},
    {Menu::Databases, {"Datenbanklschen2", C::Datenbanklschen2Click}},
    {Menu::Databases, {"Datentransfer1", C::Datentransfer1Click}},
    {Menu::Help, {"Hilfedatei1", C::Hilfedatei1Click}},
    {Menu::Help, {"Update1", C::Update1Click}},
    {Menu::Help, {"Info1", C::Info1Click}},
    {Menu::Popup, {"Outlookstarten1", C::OutlookEMailBitBtnClick}},
    {Menu::Popup, {"AusdruckinsClipboardkopieren1", C::CopyDBGridToClipboardClick}},
};

// The tool bar: command buttons, separators and the two fixed controls between them.
enum class Tool { Button, Separator, PresetBox, CountPanel };

struct ToolRow {
    Tool kind;
    Control control;
};

// Left-to-right display order. Only the Button rows use their control.
const ToolRow kToolRows[] = {
    {Tool::Button, {"ToolButton3", C::MailBitBtnClick, "Serienbrief"}},
    {Tool::Button, {"ToolButton4", C::SerienmailBitBtnClick}},
    {Tool::Button, {"SearchTB", C::SearchTBClick}},
    {Tool::Button, {"ToolButton2", C::UniversalFilterTBClick, "Filter"}},
    {Tool::Button, {"ToolButton1", C::ToolButton1Click}},
    {Tool::Separator, {}},
    {Tool::PresetBox, {}},
    {Tool::Separator, {}},
    {Tool::Button, {"SelectAllTB", C::SelectAllTBClick}},
    {Tool::Button, {"UnselectAllTB", C::UnselectAllTBClick}},
    {Tool::Separator, {}},
    {Tool::CountPanel, {}},
    {Tool::Separator, {}},
    {Tool::Button, {"FirstButton", C::FirstButtonClick}},
    {Tool::Button, {"LastButton", C::LastButtonClick}},
};

// The serial-letter edition's row of buttons.
const Control kLetterPanel[] = {
    {"NewBitBtn", C::NewRecord, "Neue Adresse (F5)"},
    {"EditBitBtn", C::EditRecord, "Adresse bearbeiten (F4)"},
    {"BitBtn1", C::SearchTBClick, "Suche (F3)"},
    {"MailBitBtn", C::MailBitBtnClick, "Serien-Brief schreiben (F2)"},
    {"ImportBitBtn", C::ImportDelimiterDatei1Click, "Adressen importieren"},
    {"OpenModeBitBtn", C::OpenModeClick, "DB öffnen (F12)", ""},
    {"SerienmailBitBtn", C::SerienmailBitBtnClick},
};

// The database edition's two rows of buttons.
const Control kDatabasePanel[2][6] = {
    {
        {"BitBtn2", C::NewRecord, "Neue Adresse (F5)"},
        {"BitBtn9", C::DeleteRecord, "Adresse löschen (F8)"},
        {"BitBtn4", C::SearchTBClick, "Suche (F3)"},
        {"BitBtn10", C::ToolButton1Click, "Mehrfach Filter",
         "Filtern von Adressen nach bestimmten Kriterien"},
        {"BitBtn7", C::BitBtn7Click, "DB öffnen (F12)"},
        {"BitBtn5", C::MailBitBtnClick, "Serien-Brief (F2)"},
    },
    {
        {"BitBtn3", C::EditRecord, "Adresse bearbeiten (F4)"},
        {"BitBtn11", C::OutlookEMailBitBtnClick, "Outlook starten"},
        {"BitBtn13", C::UniversalFilterTBClick, "Filter"},
        {"BitBtn6", C::ImportDelimiterDatei1Click, "Adressen importieren"},
        {"BitBtn12", C::Backup2Click, "Datenbank(en) sichern"},
        {"BitBtn8", C::SerienmailBitBtnClick, "Serien E-Mail"},
    },
};

// For example, the tool row for SearchTB names no caption, so its text comes from
// MainCommands::info(C::SearchTBClick).
QString captionOf(const Control& control) {
    return control.caption ? QString::fromUtf8(control.caption)
                           : MainCommands::info(control.command).captionText();
}

QString hintOf(const Control& control) {
    return control.hint ? QString::fromUtf8(control.hint)
                        : MainCommands::info(control.command).hintText();
}

} // namespace

// Builds the central column from top to bottom: picture band, tool bar, database label, the grid
// taking all spare height, then the button panels. The status bar and the menus follow. The
// context-menu handler is connected after buildMenus, which creates m_popup.
void TMainForm::buildWindow() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_image = new QLabel(central);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFixedHeight(64);
    // The picture is wider than most screens; it is cut at the right, never widens the window.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image->setAutoFillBackground(true);
    m_image->setStyleSheet(QStringLiteral("background-color: #0f6f7a;"));
    layout->addWidget(m_image);

    layout->addWidget(buildToolBar());

    m_databaseLabel = new QLabel(central);
    m_databaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    QFont bold = m_databaseLabel->font();
    bold.setBold(true);
    m_databaseLabel->setFont(bold);
    m_databaseLabel->setContentsMargins(6, 4, 6, 4);
    m_databaseLabel->setText(QStringLiteral("Geöffnete Datenbank: "));
    layout->addWidget(m_databaseLabel);

    // The model is parented to the window, and the grid only receives it through setRecordModel.
    m_model = new RecordGridModel(this);
    m_grid = new RecordGrid(central);
    m_grid->setRecordModel(m_model);
    // The grid's events pass through this window's eventFilter before the grid handles them.
    m_grid->installEventFilter(this);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // The header reports the logical index, so a column the user has moved still passes its model
    // column to DBGrid1TitleClick.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { DBGrid1TitleClick(logical); });
    layout->addWidget(m_grid, 1);

    layout->addWidget(buildButtonPanels());
    setCentralWidget(central);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(status);

    buildMenus();
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->exec(m_grid->viewport()->mapToGlobal(at)); });
}

void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* menu = nullptr;
    std::optional<Menu> current;
    // menu is the QMenu that receives rows. It changes only when a row's menu differs from the
    // previous row's, or on the first Popup row.
    for (const MenuRow& row : kMenuRows) {
        // The first Popup row creates the context menu, parented to the window and never added to
        // the bar. Later Popup rows equal current and keep it.
        if (row.menu == Menu::Popup && !m_popup) {
            m_popup = new QMenu(this);
            m_popup->setObjectName(QStringLiteral("DBGridPopupMenu"));
            menu = m_popup;
        } else if (row.menu != current && row.menu != Menu::Bar && row.menu != Menu::Popup) {
            menu = bar->addMenu(QString::fromUtf8(menuTitle(row.menu)));
        }
        current = row.menu;
        // A separator goes into whichever menu is current.
        if (!row.control.name) {
            menu->addSeparator();
            continue;
        }
        const CommandInfo& info = MainCommands::info(row.control.command);
        QAction* action = row.menu == Menu::Bar ? bar->addAction(captionOf(row.control))
                                                : menu->addAction(captionOf(row.control));
        action->setObjectName(QString::fromLatin1(row.control.name));
        // Popup entries get no shortcut, so a key already bound to the same command in a bar menu
        // is not registered a second time in the window.
        if (!info.keys().isEmpty() && row.menu != Menu::Popup) {
            action->setShortcut(info.keys());
            // WindowShortcut makes the keys work anywhere in the main window, including while the
            // grid has focus.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Each action is handed to m_commands under its command, just as the tool and panel
        // buttons are.
        m_commands->attach(row.control.command, action);
    }
}

QWidget* TMainForm::buildToolBar() {
    // Created without a parent; it becomes a child of the central widget when buildWindow adds it
    // to the layout.
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("ControllBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(22, 22));
    for (const ToolRow& row : kToolRows) {
        switch (row.kind) {
        case Tool::Separator:
            bar->addSeparator();
            break;
        case Tool::PresetBox:
            m_presetBox = new QComboBox;
            m_presetBox->setObjectName(QStringLiteral("ComboBox1"));
            m_presetBox->setMaxVisibleItems(30);
            m_presetBox->setMinimumContentsLength(24);
            m_presetBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            m_presetBox->setToolTip(
                QStringLiteral("Filtern der Datenbank nach vorgegeben Kriterien"));
            // activated fires only on a user's choice, not when code changes the current index.
            connect(m_presetBox, &QComboBox::activated, this, &TMainForm::ComboBox1Change);
            bar->addWidget(m_presetBox);
            break;
        case Tool::CountPanel:
            m_statusPanel = new QLabel;
            m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
            m_statusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            m_statusPanel->setAutoFillBackground(true);
            m_statusPanel->setStyleSheet(
                QStringLiteral("background: white; color: black; padding: 2px 8px;"));
            m_statusPanel->setMinimumWidth(130);
            m_statusPanel->setAlignment(Qt::AlignCenter);
            bar->addWidget(m_statusPanel);
            break;
        case Tool::Button: {
            const Control& control = row.control;
            auto* button = new QToolButton;
            button->setObjectName(QString::fromLatin1(control.name));
            button->setText(captionOf(control));
            button->setToolTip(hintOf(control));
            // The icon is optional per command, and only a present value is turned into an icon
            // through ToolIcons.
            if (const auto icon = MainCommands::info(control.command).icon)
                button->setIcon(ToolIcons::icon(*icon));
            // Only the two navigation buttons carry their caption; the others speak through
            // the hint.
            const bool captioned =
                control.command == C::FirstButtonClick || control.command == C::LastButtonClick;
            button->setToolButtonStyle(captioned ? Qt::ToolButtonTextBesideIcon
                                                 : Qt::ToolButtonIconOnly);
            button->setAutoRaise(true);
            m_commands->attach(control.command, button);
            bar->addWidget(button);
            break;
        }
        }
    }
    return bar;
}

QWidget* TMainForm::buildButtonPanels() {
    // Every panel button comes from this lambda. The buttons are created without a parent and are
    // reparented by the layouts they join.
    const auto panelButton = [this](const Control& control) {
        auto* button = new QPushButton(captionOf(control));
        button->setObjectName(QString::fromLatin1(control.name));
        button->setToolTip(hintOf(control));
        button->setAutoDefault(false);
        // Tab-only focus means a mouse click on a panel button does not take focus away from the
        // grid.
        button->setFocusPolicy(Qt::TabFocus);
        button->setMinimumHeight(30);
        // Buttons share the row and shrink with a narrow window instead of widening it.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // With the Ignored policy, this minimum is what limits shrinking: the seven letter-panel
        // buttons need at least 630 pixels plus spacing.
        button->setMinimumWidth(90);
        m_commands->attach(control.command, button);
        return button;
    };

    auto* panels = new QWidget;
    auto* layout = new QVBoxLayout(panels);
    layout->setContentsMargins(6, 6, 6, 6);

    // Both editions' panels are built and stacked in the same column.
    m_sbPanel = new QWidget;
    m_sbPanel->setObjectName(QStringLiteral("SBBottomButtonsPanel"));
    auto* row = new QHBoxLayout(m_sbPanel);
    row->setContentsMargins(0, 0, 0, 0);
    for (const Control& control : kLetterPanel) {
        QPushButton* button = panelButton(control);
        // m_openModeButton is the only panel button kept as a member.
        if (control.command == C::OpenModeClick)
            m_openModeButton = button;
        row->addWidget(button);
    }
    layout->addWidget(m_sbPanel);

    m_dbPanel = new QWidget;
    m_dbPanel->setObjectName(QStringLiteral("DBBottomButtonsPanel"));
    auto* grid = new QGridLayout(m_dbPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Created row by row, placed column by column, as the panel was designed.
    QPushButton* buttons[2][6];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            buttons[r][c] = panelButton(kDatabasePanel[r][c]);
    // Placement by (r, c) gives the same grid whatever the loop order; only the order of the
    // addWidget calls differs.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 2; ++r)
            grid->addWidget(buttons[r][c], r, c);
    layout->addWidget(m_dbPanel);
    return panels;
}
