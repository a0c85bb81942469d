#include "core/import/AddressBook.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/SqliteReader.h"
#include "core/import/AddressBookReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AddressBook {

namespace {

void copyFile(const QString& source, const QString& target) {
    QFile::remove(target);
    QFile file(source);
    if (!file.copy(target))
        throw QuillonError(QStringLiteral("Das Adressbuch „%1“ kann nicht kopiert werden: %2")
                               .arg(QFileInfo(source).fileName(), file.errorString()));
}

void makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw QuillonError(
            QStringLiteral("Der Ordner „%1“ für die Arbeitskopie kann nicht angelegt werden.")
                .arg(folder));
}

} // namespace

QString notFoundMessage() {
    return QStringLiteral("Addressbook not found");
}

QString workingCopyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Quillon");
}

std::unique_ptr<AddressBookReader> open(const QString& source, const QString& copyFolder) {
    const QFileInfo info(source);
    if (source.isEmpty() || !info.exists())
        throw QuillonError(notFoundMessage());
    makeFolder(copyFolder);
    const QString copy = copyFolder + QStringLiteral("/CopyOf") + info.fileName();
    if (info.isDir()) {
        QList<QFileInfo> cards;
        for (const QFileInfo& file : QDir(source).entryInfoList(QDir::Files, QDir::Name)) {
            const QString suffix = file.suffix().toLower();
            if (suffix == u"vcf" || suffix == u"vcard")
                cards.append(file);
        }
        if (cards.isEmpty())
            throw QuillonError(
                QStringLiteral("Der Ordner „%1“ enthält keine vCard-Dateien (.vcf).").arg(source));
        QDir(copy).removeRecursively();
        QFile::remove(copy);
        makeFolder(copy);
        QStringList copies;
        QStringList names;
        for (const QFileInfo& file : cards) {
            copies.append(copy + u'/' + file.fileName());
            names.append(file.fileName());
            copyFile(file.filePath(), copies.last());
        }
        return std::make_unique<VCardReader>(copies, names);
    }
    if (!info.isFile())
        throw QuillonError(
            QStringLiteral("„%1“ ist weder eine Datei noch ein Ordner.").arg(info.fileName()));
    const QString suffix = info.suffix().toLower();
    // A database by its name is checked as one, so a damaged one is not taken for text.
    if (SqliteReader::isDatabaseFile(source) || suffix == u"sqlite" || suffix == u"db") {
        SqliteReader::snapshot(source, copy);
        bool thunderbird = false;
        bool evolution = false;
        {
            const SqliteReader database(copy, info.fileName());
            thunderbird = ThunderbirdReader::recognises(database);
            evolution = !thunderbird && EvolutionReader::recognises(database);
        }
        if (thunderbird)
            return std::make_unique<ThunderbirdReader>(copy, info.fileName());
        if (evolution)
            return std::make_unique<EvolutionReader>(copy, info.fileName());
        throw QuillonError(QStringLiteral("Die Datenbank „%1“ ist kein bekanntes Adressbuch.")
                               .arg(info.fileName()));
    }
    copyFile(source, copy);
    return std::make_unique<VCardReader>(QStringList{copy}, QStringList{info.fileName()});
}

} // namespace AddressBook
