#pragma once

#include <QTextStream>

// The usage text: the options, then every command of the command table with its synopsis
// and, where one is known, a line on what it does.
void printUsage(QTextStream& stream);
