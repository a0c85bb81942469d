#pragma once

#include "core/definitions/GridLayout.h"

#include <QList>
#include <functional>

class MainCommands;
class QWidget;
class WindowContext;

// The export windows: "Datensätze exportieren" asks for the kind of file and opens its window.
namespace ExportWindows {

// The grid's columns as it shows them: in display order, hidden ones marked, with the titles
// of its headings.
using GridColumnsSource = std::function<QList<GridColumn>()>;

// Registers the subsystem's commands; its windows belong to owner. The workbook export
// writes the columns the grid shows.
void registerCommands(MainCommands& commands, const WindowContext& context, QWidget* owner,
                      GridColumnsSource gridColumns);

} // namespace ExportWindows
