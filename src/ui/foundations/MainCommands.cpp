/*
 * Holds one CommandInfo per CommandId in a table that a compile-time check keeps in enum order, so
 * info can index it directly. MainCommands keeps one Entry per command with its handler, its
 * availability and the controls attached to it. define, setAvailable and attach each end in
 * updateState, which enables every attached action and button exactly when a handler exists and
 * the command is offered. run checks the same two conditions, copies the handler and calls it
 * under runGuarded, first requiring an open database for commands that need one.
 */
#include "ui/foundations/MainCommands.h"

#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/WindowContext.h"

#include <QAbstractButton>
#include <QAction>

namespace {

using Icon = ToolIcons::Kind;
// An empty optional marks commands that have no tool-button picture.
constexpr std::optional<Icon> kNoIcon;

constexpr const char* kNewHint = "Neue Adresse in die Datenbank eingeben";
constexpr const char* kEditHint = "Vorhandenen Adresse in der Datenbank bearbeiten";
constexpr const char* kDeleteHint = "Vorhandenen Adresse in der Datenbank löschen";
constexpr const char* kSearchHint = "Sucht nach Adressen in der Datenbank";
constexpr const char* kFilterHint = "Filtern von Adressen nach bestimmten Kriterien";
constexpr const char* kMailHint =
    "Schreibt ein Serienbrief an alle markierten Adressen in der Datenbank";
constexpr const char* kImportHint =
    "Adressen importieren aus Outlook, Excel, Access, dBase, Paradox, FoxPro usw.";
// Serves as both the caption and the hint of the Outlook command.
constexpr const char* kOutlook = "Outlook mit der selektierten Email starten";

// Packs modifiers and key into the int that CommandInfo::shortcut stores; Qt::Key_F5 alone gives
// just the key code, and Alt+X adds the Alt modifier bit to X's code.
constexpr int keys(QKeyCombination combination) {
    return combination.toCombined();
}

// In the order of CommandId; the check below keeps the two in step.
constexpr CommandInfo kCommands[] = {
    {CommandId::NewRecord, "NewRecord", "&Neue Adresse eingeben", keys(Qt::Key_F5), kNewHint,
     kNoIcon, true},
    {CommandId::EditRecord, "EditRecord", "&Berarbeite vorhandene Adresse", keys(Qt::Key_F4),
     kEditHint, kNoIcon, true},
    {CommandId::DeleteRecord, "DeleteRecord", "&Lösche vorhandene Adresse", keys(Qt::Key_F8),
     kDeleteHint, kNoIcon, true},
    {CommandId::Suchen1Click, "Suchen1Click", "&Suche nach Adresse", keys(Qt::Key_F3), "", kNoIcon,
     true},
    {CommandId::SearchTBClick, "SearchTBClick", "Suche", 0, kSearchHint, Icon::Search, true},
    {CommandId::UniversalFilterTBClick, "UniversalFilterTBClick", "&Filter", 0, kFilterHint,
     Icon::Filter, true},
    {CommandId::ToolButton1Click, "ToolButton1Click", "Markieren nach Text", 0,
     "Alle Datensätze mit folgendem Wortlaut markieren", Icon::MarkText, true},
    {CommandId::FirstButtonClick, "FirstButtonClick", "erster Datensatz", 0,
     "zum erstern Datensatz springen", Icon::First, true},
    {CommandId::LastButtonClick, "LastButtonClick", "letzter Datensatz", 0,
     "zum letzten Datensatz springen", Icon::Last, true},
    {CommandId::MailBitBtnClick, "MailBitBtnClick", "Serien-Brief schreiben", keys(Qt::Key_F2),
     kMailHint, Icon::Letter, true},
    {CommandId::OutlookEMailBitBtnClick, "OutlookEMailBitBtnClick", kOutlook, 0, kOutlook, kNoIcon,
     true},
    {CommandId::ImportDelimiterDatei1Click, "ImportDelimiterDatei1Click", "Datensätze importieren",
     0, kImportHint, kNoIcon, true},
    {CommandId::Datenstzeexportieren1Click, "Datenstzeexportieren1Click", "Datensätze exportieren",
     0, "", kNoIcon, true},
    {CommandId::CopyDBGridToClipboardClick, "CopyDBGridToClipboardClick",
     "Ausdruck ins Clipboard kopieren", 0, "", kNoIcon, false},
    {CommandId::SelectAllTBClick, "SelectAllTBClick", "Alle markieren", 0,
     "alle Adressen markieren", Icon::MarkAll, false},
    {CommandId::UnselectAllTBClick, "UnselectAllTBClick", "Alle unmarkieren", 0,
     "alle Adressen unmarkieren", Icon::UnmarkAll, false},
    {CommandId::MarkierenvonIDbisID1Click, "MarkierenvonIDbisID1Click", "Markieren von ID bis ID",
     0, "", kNoIcon, true},
    {CommandId::AllemarkiertenDatenstzelschen2Click, "AllemarkiertenDatenstzelschen2Click",
     "Alle markierten Datensätze löschen", 0, "", kNoIcon, true},
    {CommandId::Datenbankkomplettleeren1Click, "Datenbankkomplettleeren1Click",
     "Datenbank komplett leeren", 0, "", kNoIcon, true},
    {CommandId::OpenModeClick, "OpenModeClick", "Datenbank öffnen", keys(Qt::Key_F12),
     "Öffnet weitere Datenbanken (falls vorhanden)", kNoIcon, false},
    // The database edition's panel button: the open command, offered whatever the catalogue
    // holds.
    {CommandId::BitBtn7Click, "BitBtn7Click", "DB öffnen (F12)", 0,
     "Öffnet weitere Datenbanken (falls vorhanden)", kNoIcon, false},
    {CommandId::NeueDatenbankerzeugen1Click, "NeueDatenbankerzeugen1Click",
     "Neue frei definierbare Datenbank erzeugen", 0, "", kNoIcon, false},
    {CommandId::Datenbanklschen2Click, "Datenbanklschen2Click", "Datenbank löschen", 0, "", kNoIcon,
     false},
    {CommandId::Datentransfer1Click, "Datentransfer1Click",
     "Datentransfer zwischen den Datenbanken", 0, "", kNoIcon, false},
    {CommandId::Backup2Click, "Backup2Click", "Datenbank(en) sichern", 0,
     "Macht eine Datensicherung aller vorhandenen Datenbanken", kNoIcon, false},
    {CommandId::Restore1Click, "Restore1Click", "Datenbank(en) wieder herstellen", 0, "", kNoIcon,
     false},
    {CommandId::Grussormel1Click, "Grussormel1Click", "Grußformel", 0, "", kNoIcon, false},
    {CommandId::Hilfedatei1Click, "Hilfedatei1Click", "&Hilfedatei", 0, "", kNoIcon, false},
    {CommandId::Update1Click, "Update1Click", "Update", 0, "", kNoIcon, false},
    {CommandId::Info1Click, "Info1Click", "&Info", 0, "", kNoIcon, false},
    {CommandId::Beenden1Click, "Beenden1Click", "Beenden", keys(Qt::ALT | Qt::Key_X), "", kNoIcon,
     false},
    {CommandId::SerienmailBitBtnClick, "SerienmailBitBtnClick", "Serien E-Mail", 0, "Serien E-Mail",
     Icon::Email, false},
};

// Fails when the table's length differs from kCommandCount or when any entry's id differs from its
// position; for example, leaving one of the 32 entries out gives a length of 31 and stops the
// build at the static_assert.
constexpr bool inIdOrder() {
    if (std::size(kCommands) != std::size_t(kCommandCount))
        return false;
    for (int i = 0; i < kCommandCount; ++i)
        if (int(kCommands[i].id) != i)
            return false;
    return true;
}
static_assert(inIdOrder(), "every command is declared once, in the order of CommandId");

} // namespace

MainCommands::MainCommands(const WindowContext& context, QObject* parent)
    : QObject(parent), m_context(context) {}

const CommandInfo& MainCommands::info(CommandId id) {
    // Direct indexing is correct only because of the order check above: entry i describes
    // CommandId i.
    return kCommands[index(id)];
}

void MainCommands::define(CommandId id, std::function<void()> handler) {
    // Replacing a handler keeps the attached controls; updateState enables them now if the command
    // is also available.
    m_entries[index(id)].handler = std::move(handler);
    updateState(id);
}

void MainCommands::setAvailable(CommandId id, bool available) {
    // Setting false greys out every attached control, and run then ignores the command even if it
    // is started in some other way.
    m_entries[index(id)].available = available;
    updateState(id);
}

void MainCommands::run(CommandId id) {
    const Entry& entry = m_entries[index(id)];
    // A missing handler or an unavailable command returns quietly, without any message.
    if (!entry.handler || !entry.available)
        return;
    // A copy: the handler may replace itself or the window that owns it.
    const std::function<void()> handler = entry.handler;
    runGuarded(m_context.dialogs, [&] {
        // requireDatabase decides whether the handler runs; when it returns false the command ends
        // without running the handler, and this is not treated as an error.
        if (info(id).needsDatabase && !m_context.requireDatabase())
            return;
        handler();
    });
}

void MainCommands::attach(CommandId id, QAction* action) {
    // The connection's context is this object, so it is removed when MainCommands is destroyed;
    // attaching the same action twice adds a second connection and runs the command twice.
    connect(action, &QAction::triggered, this, [this, id] { run(id); });
    m_entries[index(id)].actions.append(action);
    updateState(id);
}

void MainCommands::attach(CommandId id, QAbstractButton* button) {
    connect(button, &QAbstractButton::clicked, this, [this, id] { run(id); });
    m_entries[index(id)].buttons.append(button);
    updateState(id);
}

void MainCommands::updateState(CommandId id) {
    const Entry& entry = m_entries[index(id)];
    // Both conditions are required; a defined command that is not offered, or an offered one with
    // no handler, stays disabled.
    const bool enabled = entry.handler && entry.available;
    for (QAction* action : entry.actions)
        action->setEnabled(enabled);
    for (QAbstractButton* button : entry.buttons)
        button->setEnabled(enabled);
}
