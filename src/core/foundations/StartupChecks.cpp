#include "core/foundations/StartupChecks.h"

#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/TextHelpers.h"

#include <QFileInfo>

namespace StartupChecks {

QStringList lockFileNames() {
    return {QStringLiteral("Pdoxusrs.net"), QStringLiteral("Paradox.lck"),
            QStringLiteral("Pdoxusrs.lck")};
}

bool claimDataFolder(const QString& dataDir) {
    // Our own lock file is taken, not tested: a test followed by a later lock would let two
    // programs started together both pass. A stale one nobody holds is simply taken over.
    try {
        StoreLock::acquire(dataDir);
    } catch (const QuillonError&) {
        return false;
    }
    // Files other programs of the family lock: removed only when nobody holds them.
    bool inUse = false;
    for (const QString& name : lockFileNames()) {
        if (name == StoreLock::lockFileName())
            continue;
        const QString path = FileNames::resolve(dataDir + name);
        if (QFileInfo::exists(path) && !StoreLock::removeUnlessHeld(path))
            inUse = true;
        if (FileNames::exists(dataDir + name))
            inUse = true;
    }
    if (inUse)
        StoreLock::release(dataDir);
    return !inUse;
}

void releaseDataFolder(const QString& dataDir) {
    StoreLock::release(dataDir);
}

QString inUseMessage() {
    return QStringLiteral("Datenbank ist in Benutzung durch einen andern Benutzer!\n\n"
                          "Bitte warten Sie bis der andere Benutzer die Datenbank wieder "
                          "geschlossen hat!");
}

QStringList checkSettingsFile(const QString& programDir) {
    const QString path = programDir + QStringLiteral("Serienbrief.ini");
    if (!FileNames::exists(path))
        return {QStringLiteral("Inifile ") + path + QStringLiteral(" not found!")};
    return CheckIniEntry(FileNames::resolve(path), QStringLiteral("FIRSTSETTINGS"),
                         QStringLiteral("FirstSettingsDone"));
}

} // namespace StartupChecks
