#pragma once

class MainCommands;
class QWidget;
class WindowContext;

// The export windows: "Datensätze exportieren" asks for the kind of file and opens its window.
namespace ExportWindows {

// Registers the subsystem's commands; its windows belong to owner.
void registerCommands(MainCommands& commands, const WindowContext& context, QWidget* owner);

} // namespace ExportWindows
