#pragma once

#include "core/records/TableWork.h"

#include <QString>

// Texts that several windows show, kept in one place so they read the same everywhere.
namespace UiTexts {

inline QString needsDatabase() {
    return TableWork::needsDatabaseMessage();
}
inline QString browserFailed() {
    return QStringLiteral("Unable to start internet browser! Make sure you have it properly "
                          "set-up on your system!");
}
inline QString mailClientFailed() {
    return QStringLiteral("Unable to start mail client. Make sure you have it properly set-up on "
                          "your system.");
}
inline QString chooseFirst() {
    return QStringLiteral("Bitte zuerst eine Auswahl treffen!");
}

} // namespace UiTexts
