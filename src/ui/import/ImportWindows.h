#pragma once

class MainCommands;
class QWidget;
class WindowContext;

// The import windows: "Datensätze importieren" asks what to import and opens the window for it.
namespace ImportWindows {

// Registers the subsystem's commands; its windows belong to owner.
void registerCommands(MainCommands& commands, const WindowContext& context, QWidget* owner);

} // namespace ImportWindows
