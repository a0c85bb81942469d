#pragma once

#include "ui/foundations/ToolIcons.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class WindowContext;

// Every command of the main window, by its design name. A name that is not here does not
// build, so no menu entry or button can be wired to a command that does not exist.
enum class CommandId {
    NewRecord,
    EditRecord,
    DeleteRecord,
    Suchen1Click,
    SearchTBClick,
    UniversalFilterTBClick,
    ToolButton1Click,
    FirstButtonClick,
    LastButtonClick,
    MailBitBtnClick,
    OutlookEMailBitBtnClick,
    ImportDelimiterDatei1Click,
    Datenstzeexportieren1Click,
    CopyDBGridToClipboardClick,
    SelectAllTBClick,
    UnselectAllTBClick,
    MarkierenvonIDbisID1Click,
    AllemarkiertenDatenstzelschen2Click,
    Datenbankkomplettleeren1Click,
    OpenModeClick,
    BitBtn7Click,
    NeueDatenbankerzeugen1Click,
    Datenbanklschen2Click,
    Datentransfer1Click,
    Backup2Click,
    Restore1Click,
    Grussormel1Click,
    Hilfedatei1Click,
    Update1Click,
    Info1Click,
    Beenden1Click,
    SerienmailBitBtnClick,
};
inline constexpr int kCommandCount = int(CommandId::SerienmailBitBtnClick) + 1;

// What a command is, whatever control starts it: its design name, its caption (a control
// with a caption of its own names it where it is placed), its shortcut, the hint its buttons
// show, the picture of its tool button and whether it needs an open database.
struct CommandInfo {
    CommandId id;
    const char* name;
    const char* caption;
    int shortcut; // a combined key, 0 for none
    const char* hint;
    std::optional<ToolIcons::Kind> icon;
    bool needsDatabase;

    QString nameText() const { return QString::fromLatin1(name); }
    QString captionText() const { return QString::fromUtf8(caption); }
    QString hintText() const { return QString::fromUtf8(hint); }
    QKeySequence keys() const { return shortcut ? QKeySequence(shortcut) : QKeySequence(); }
};

// The main window's commands: the declarations, the handlers the subsystems register, and the
// controls that start them. A command without a handler stays visible and disabled.
class MainCommands : public QObject {
    Q_OBJECT
public:
    MainCommands(const WindowContext& context, QObject* parent);

    static const CommandInfo& info(CommandId id);

    // Registers the command's handler (replacing one registered before).
    void define(CommandId id, std::function<void()> handler);
    bool isDefined(CommandId id) const { return bool(m_entries[index(id)].handler); }
    // The catalogue rule for the database commands: a command not offered stays disabled.
    void setAvailable(CommandId id, bool available);
    bool isAvailable(CommandId id) const { return m_entries[index(id)].available; }

    // Runs the command as its controls do: under the guard, and only with an open database
    // when it needs one. A command without a handler or not offered does nothing.
    void run(CommandId id);

    // Wires a control to the command; its enabled state follows the command's.
    void attach(CommandId id, QAction* action);
    void attach(CommandId id, QAbstractButton* button);

private:
    struct Entry {
        std::function<void()> handler;
        bool available = true;
        QList<QAction*> actions;
        QList<QAbstractButton*> buttons;
    };
    static int index(CommandId id) { return int(id); }
    void updateState(CommandId id);

    const WindowContext& m_context;
    std::array<Entry, kCommandCount> m_entries;
};
