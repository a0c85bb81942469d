#pragma once

#include <QMap>
#include <QString>

// Facts about the user's system, read once at start and read-only afterwards. The shell
// folders come from the XDG user directories under the names the rest of the program uses
// ("Desktop", "Personal", "Templates", ...); a folder that is not known stays empty.
class SystemInfo {
public:
    // settingsFile: the program's Serienbrief.ini, which may name the address book.
    static SystemInfo read(const QString& settingsFile = QString());
    // The user's address book: the file or folder that [ADRESSBUCH] Datei= of the settings
    // file names, else abook.sqlite of the mail client's default profile, else the desktop's
    // system address book (contacts.db); empty when there is none.
    static QString findAddressBook(const QString& settingsFile);

    QString operatingSystem() const { return m_operatingSystem; }
    QString shellFolder(const QString& name) const { return m_shellFolders.value(name); }
    QString logonUserName() const { return m_logonUserName; }
    // The user's address book (see findAddressBook).
    QString addressBookFile() const { return m_addressBookFile; }
    QString tempDir() const { return m_tempDir; }

private:
    QString m_operatingSystem;
    QMap<QString, QString> m_shellFolders;
    QString m_logonUserName;
    QString m_addressBookFile;
    QString m_tempDir;
};
