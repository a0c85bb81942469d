/*
 * Gathers facts about the user's desktop once, for SystemInfo. read takes the system's name from
 * QSysInfo and the folders from QStandardPaths under the names the rest of the program asks for; a
 * templates folder comes from the XDG file. The user name comes from the environment, and read
 * also stores the temporary folder and the address book. findAddressBook tries the settings file's
 * [ADRESSBUCH] entry first, then the default profile of each known mail-client folder found
 * through its profiles.ini, then the desktop's contacts.db. The helpers in the anonymous namespace
 * parse these small files line by line, and each returns an empty string when it finds nothing.
 */
#include "core/foundations/SystemInfo.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

QString location(QStandardPaths::StandardLocation which) {
    return QStandardPaths::writableLocation(which);
}

// QStandardPaths knows no templates folder, so that one is read from user-dirs.dirs.
QString xdgUserDir(const QString& key) {
    const QString config = location(QStandardPaths::GenericConfigLocation);
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A line reads, for example, XDG_TEMPLATES_DIR="$HOME/Templates". Only the first matching line
    // counts: its quotes are stripped and $HOME is replaced, giving the home path plus
    // "/Templates".
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        if (!line.startsWith(key + u'='))
            continue;
        QString value = line.mid(key.size() + 1).trimmed();
        // The size check keeps a lone quote, which both starts and ends with a quote, from being
        // cut to a negative length.
        if (value.startsWith(u'"') && value.endsWith(u'"') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("$HOME"), QDir::homePath());
        return value;
    }
    return {};
}

// The value of key in [section] of an ini file's lines; empty when missing.
QString iniValue(const QStringList& lines, const QString& section, const QString& key) {
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Each section header switches inSection on or off, comparing names without regard to
        // case. Lines with no key before the "=" are ignored, and the first match in the section
        // wins.
        if (line.startsWith(u'[')) {
            inSection = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0 &&
            line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The mail client's default profile folder from its profiles.ini: the installation's
// default, else the profile marked Default=1, else the only one; empty when none.
QString defaultProfile(const QString& clientFolder) {
    QFile file(clientFolder + QStringLiteral("/profiles.ini"));
    // Files larger than 1 MiB (1 << 20 bytes) are not parsed at all.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QString installDefault;
    QString markedDefault;
    QStringList profiles;
    QString section;
    QString path;
    bool relative = true;
    bool isDefault = false;
    // Closes the section collected so far. Only sections whose name starts with "Profile" and that
    // have a Path count. IsRelative=0 leaves the path as written; otherwise the path is joined to
    // the client folder. The lambda is called at each header and once after the loop, so the last
    // section is not lost.
    const auto endSection = [&] {
        if (section.startsWith(QStringLiteral("Profile")) && !path.isEmpty()) {
            const QString full = relative ? clientFolder + u'/' + path : path;
            profiles.append(full);
            if (isDefault)
                markedDefault = full;
        }
        path.clear();
        relative = true;
        isDefault = false;
    };
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            endSection();
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        // Default= inside an Install section names the installation's profile relative to the
        // client folder, and only the first one is kept. In every other section, Default=1 marks
        // the profile.
        if (section.startsWith(QStringLiteral("Install")) && key == u"Default" &&
            installDefault.isEmpty())
            installDefault = clientFolder + u'/' + value;
        else if (key == u"Path")
            path = value;
        else if (key == u"IsRelative")
            relative = value != u"0";
        else if (key == u"Default")
            isDefault = value == u"1";
    }
    endSection();
    // The installation's default must exist as a folder. The marked profile is taken unchecked,
    // and the fallback applies only when exactly one profile was seen.
    if (!installDefault.isEmpty() && QFileInfo(installDefault).isDir())
        return installDefault;
    if (!markedDefault.isEmpty())
        return markedDefault;
    return profiles.size() == 1 ? profiles.first() : QString();
}

} // namespace

QString SystemInfo::findAddressBook(const QString& settingsFile) {
    // A configured entry wins even if the file it names does not exist. Read errors from the
    // settings file are swallowed, so the search falls back to the profiles. "~/x" becomes the
    // home path plus "/x".
    if (!settingsFile.isEmpty() && QFileInfo(settingsFile).isFile()) {
        QString configured;
        try {
            configured = iniValue(TextFile::readLines(settingsFile), QStringLiteral("ADRESSBUCH"),
                                  QStringLiteral("Datei"));
        } catch (const QuillonError&) {
        }
        if (!configured.isEmpty()) {
            if (configured.startsWith(QStringLiteral("~/")))
                configured = QDir::homePath() + configured.mid(1);
            return configured;
        }
    }
    const QString home = QDir::homePath();
    // The usual installation first, then the distribution, snap and flatpak packages.
    const QString clientFolders[] = {
        home + QStringLiteral("/.thunderbird"),
        home + QStringLiteral("/.mozilla-thunderbird"),
        home + QStringLiteral("/snap/thunderbird/common/.thunderbird"),
        home + QStringLiteral("/.var/app/org.mozilla.Thunderbird/.thunderbird"),
    };
    for (const QString& folder : clientFolders) {
        const QString profile = defaultProfile(folder);
        // The first client folder whose default profile holds abook.sqlite decides the result.
        if (!profile.isEmpty() && QFileInfo(profile + QStringLiteral("/abook.sqlite")).isFile())
            return profile + QStringLiteral("/abook.sqlite");
    }
    const QString evolution = location(QStandardPaths::GenericDataLocation) +
                              QStringLiteral("/evolution/addressbook/system/contacts.db");
    if (QFileInfo(evolution).isFile())
        return evolution;
    return {};
}

SystemInfo SystemInfo::read(const QString& settingsFile) {
    SystemInfo info;
    info.m_operatingSystem = QSysInfo::prettyProductName();
    // Favorites, NetHood, Recent and SendTo have no counterpart here and stay empty, while
    // Programs and Start Menu both map to the applications folder.
    info.m_shellFolders = {
        {QStringLiteral("Desktop"), location(QStandardPaths::DesktopLocation)},
        {QStringLiteral("Personal"), location(QStandardPaths::DocumentsLocation)},
        {QStringLiteral("Fonts"), location(QStandardPaths::FontsLocation)},
        {QStringLiteral("Programs"), location(QStandardPaths::ApplicationsLocation)},
        {QStringLiteral("Templates"), xdgUserDir(QStringLiteral("XDG_TEMPLATES_DIR"))},
        {QStringLiteral("Cache"), location(QStandardPaths::GenericCacheLocation)},
        {QStringLiteral("Favorites"), QString()},
        {QStringLiteral("NetHood"), QString()},
        {QStringLiteral("Recent"), QString()},
        {QStringLiteral("SendTo"), QString()},
        {QStringLiteral("Start Menu"), location(QStandardPaths::ApplicationsLocation)},
        {QStringLiteral("Startup"), QDir::homePath() + QStringLiteral("/.config/autostart")},
    };
    // USER is used when it is set, and LOGNAME otherwise.
    info.m_logonUserName = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    info.m_addressBookFile = findAddressBook(settingsFile);
    // The path is cut to at most 260 characters.
    info.m_tempDir = QDir::tempPath().left(260);
    return info;
}
