/*
 * Manages the catalogue of databases and the files each one owns in the data folder. checkNewName
 * folds a typed name and rejects it when it is blank, holds a control character or "|", cannot be
 * encoded in Windows-1252, is too long or is already taken. create then copies the base database's
 * .cb, .fil and .pro templates under the folded base name, writes the table list, cuts the profile
 * to its header and standard fields plus any extra columns, and appends the catalogue line. remove
 * writes the catalogue without the entry first, then deletes every file that shares the base name
 * and returns the ones it could not delete.
 */
#include "core/definitions/Databases.h"

#include "core/definitions/Descriptors.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Databases {

namespace {

// Base names that stay reserved even while no file carries them: the base database and the
// store's working files.
const QStringList kReservedNames = {QStringLiteral("DATABASE"), QStringLiteral("PDOXUSRS"),
                                    QStringLiteral("PARADOX")};

// A file name of the data folder also carries ".DB-journal"; the file system takes 255 bytes.
constexpr int kMaxFoldedBytes = 200;

// Gives the whole name when it has no dot, and an empty string when it starts with one;
// "Kunden.DB-journal" gives "Kunden".
QString partBeforeFirstDot(const QString& name) {
    return name.section(u'.', 0, 0);
}

} // namespace

// The path is a plain concatenation, so programDir must end with a separator.
QString catalogueFile(const Folders& folders) {
    return FileNames::resolve(folders.programDir + QStringLiteral("Buttons.ini"));
}

QList<Entry> entries(const QStringList& catalogueLines) {
    QList<Entry> result;
    for (int i = 1; i < catalogueLines.size(); ++i)
        result.append({Catalogue::displayName(catalogueLines[i]),
                       Catalogue::tableListName(catalogueLines[i])});
    return result;
}

// The comparison is in ASCII upper case, so "database.ini" and "DATABASE.INI" both match; any
// other name with the same base does not.
bool isBaseDatabase(const QString& tableListName) {
    return AsciiUpper(tableListName) == u"DATABASE.INI";
}

QString baseDatabaseMessage() {
    return QStringLiteral(
        "Diese Datanbank ist die Grundstockdatenbank von Tamsel Pro!\n\nDiese Datenbank kann "
        "nicht gelöscht werden!\n\nWollen Sie diese Daten trotzdem löschen, gehen Sie auf den "
        "Menüpunkt \"Löschen --> Datenbank komplett leeren\"");
}

// Seventeen names, the same count as the field lines that create keeps after the profile header.
QStringList standardFieldNames() {
    return {QStringLiteral("ID"),       QStringLiteral("Selected"),
            QStringLiteral("Invalid"),  QStringLiteral("LetztesMail"),
            QStringLiteral("Mail"),     QStringLiteral("Anrede"),
            QStringLiteral("Betreff"),  QStringLiteral("Name"),
            QStringLiteral("Vorname"),  QStringLiteral("Ansprechpartner"),
            QStringLiteral("Str"),      QStringLiteral("PLZ"),
            QStringLiteral("Ort"),      QStringLiteral("Land"),
            QStringLiteral("Tel"),      QStringLiteral("Fax"),
            QStringLiteral("Kategorie")};
}

// Builds the nine "|" columns that ProfileField::fromLine reads: name "SpalteN", type ftString,
// required False, size 60, index name and index fields both "SpalteN", an empty primary column,
// sortable TRUE, and the caption as the display name. For n = 2 the line begins "Spalte2|
// ftString".
QString extraColumnLine(int n, const QString& caption) {
    const QString number = QString::number(n);
    return QStringLiteral("Spalte") + number +
           QStringLiteral("| ftString   | False      |60     | Spalte") + number +
           QStringLiteral(" | Spalte") + number +
           QStringLiteral("    |                     | TRUE        | ") + caption;
}

QString nameTakenMessage(const QString& foldedName) {
    return QStringLiteral("Eine Datenbank mit dem Namen \"") + foldedName +
           QStringLiteral("\" existiert bereits. Bitte wählen Sie einen anderen Namen!");
}

// Both sides are upper-cased with QString::toUpper, so letter case never separates two names. Any
// entry counts, including folders and hidden or system files: "Kunden" is taken by
// "kunden.DB-journal" or by a folder "KUNDEN". The reserved names are checked first, without
// reading the disk.
bool isNameTaken(const QString& dataDir, const QString& foldedName) {
    const QString wanted = foldedName.toUpper();
    if (kReservedNames.contains(wanted))
        return true;
    const QStringList names = QDir(dataDir).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (partBeforeFirstDot(name).toUpper() == wanted)
            return true;
    return false;
}

// Each failing check throws a QuillonError carrying the text the user sees; the later checks apply
// to the folded name, because that is the one that becomes file names.
QString checkNewName(const QString& dataDir, const QString& typedName) {
    if (Trim(typedName).isEmpty())
        throw QuillonError(
            QStringLiteral("Bitte geben Sie einen Namen für die neue Datenbank ein!"));
    // Tabs, line breaks and the other code points below 32, as well as 127, are refused.
    for (const QChar c : typedName)
        if (c.unicode() < 32 || c.unicode() == 127)
            throw QuillonError(QStringLiteral(
                "Der Name enthält ein Steuerzeichen (etwa einen Tabulator). Bitte geben Sie "
                "einen Namen aus sichtbaren Zeichen ein!"));
    // The catalogue separates its columns by "|".
    if (typedName.contains(u'|'))
        throw QuillonError(QStringLiteral("Der Name darf das Zeichen „|“ nicht enthalten. Bitte "
                                          "wählen Sie einen anderen Namen!"));
    // Checked on the typed name because the catalogue line stores the name unfolded.
    if (!TextFile::isWindows1252Encodable(typedName))
        throw QuillonError(QStringLiteral(
            "Der Name enthält Zeichen, die das Verzeichnis der Datenbanken (Windows-1252) nicht "
            "speichern kann. Bitte wählen Sie einen anderen Namen!"));
    const QString folded = FoldDatabaseName(typedName);
    // Counts UTF-8 bytes of the folded form: 100 two-byte characters make 200 bytes and pass,
    // while 101 make 202 and fail.
    if (folded.toUtf8().size() > kMaxFoldedBytes)
        throw QuillonError(
            QStringLiteral("Der Name ist zu lang: als Dateiname darf er höchstens %1 Zeichen "
                           "haben. Bitte wählen Sie einen kürzeren Namen!")
                .arg(kMaxFoldedBytes));
    // Checks the table-list file name that create will write, naming the catalogue as the file the
    // name belongs to.
    FileNames::requirePlainFileName(folded + QStringLiteral(".ini"), QStringLiteral("Buttons.ini"));
    if (isNameTaken(dataDir, folded))
        throw QuillonError(nameTakenMessage(folded));
    return folded;
}

// Returns the table-list name, e.g. "Kunden.ini" for the base "Kunden". Every path is dataDir plus
// a name, so dataDir must end with a separator.
QString create(const Folders& folders, const QString& typedName, const QStringList& extraColumns) {
    const QString& dataDir = folders.dataDir;
    const QString base = checkNewName(dataDir, typedName);
    const QString tableList = base + QStringLiteral(".ini");
    // Holds only files this call wrote, so the cleanup never deletes a file that existed before.
    QStringList written;
    try {
        // A missing template is not copied and not reported; the profile check below tells.
        for (const char* extension : {"cb", "fil", "pro"}) {
            const QString target = dataDir + base + u'.' + QLatin1String(extension);
            const QString source = FileNames::resolve(dataDir + QStringLiteral("database.") +
                                                      QLatin1String(extension));
            // An existing target is neither overwritten nor recorded, so the cleanup cannot remove
            // it; a missing template is skipped.
            if (QFileInfo::exists(target) || !QFileInfo::exists(source))
                continue;
            try {
                // A failed copy is swallowed and simply not recorded.
                TextFile::writeBytes(target, TextFile::readBytes(source));
                written.append(target);
            } catch (const QuillonError&) {
            }
        }
        // Writes the header and the single line "Table1      |<base>".
        TextFile::writeLines(dataDir + tableList, TableList::linesFor(base));
        written.append(dataDir + tableList);

        const QString profilePath = dataDir + base + QStringLiteral(".pro");
        if (!QFileInfo::exists(profilePath))
            throw QuillonError(
                QStringLiteral("Die Vorlage „database.pro“ fehlt im Datenordner „%1“; ohne sie "
                               "kann keine neue Datenbank erzeugt werden.")
                    .arg(QDir::toNativeSeparators(dataDir)));
        QStringList profile = TextFile::readLines(profilePath);
        if (profile.size() < 18)
            throw QuillonError(
                QStringLiteral("Die Vorlage „database.pro“ hat nur %1 Zeilen; eine neue Datenbank "
                               "braucht die Kopfzeile und die 17 Standardfelder.")
                    .arg(profile.size()));
        profile = profile.mid(0, 18);
        // A blank caption is skipped but still uses up its number, so the extra columns {"A", "",
        // "B"} become Spalte1 and Spalte3.
        for (int i = 0; i < extraColumns.size(); ++i) {
            const QString caption = Trim(extraColumns[i]);
            if (!caption.isEmpty())
                profile.append(extraColumnLine(i + 1, caption));
        }
        TextFile::writeLines(profilePath, profile);

        // The catalogue is changed last and gets the typed name, not the folded one, as its
        // display name.
        const QString catalogue = catalogueFile(folders);
        QStringList lines = TextFile::readLines(catalogue);
        lines.append(Catalogue::entryLine(typedName, base));
        TextFile::writeLines(catalogue, lines);
    } catch (...) {
        // Removes every file this call wrote, including the rewritten profile copy and the table
        // list, then rethrows the original exception.
        for (const QString& path : std::as_const(written))
            QFile::remove(path);
        throw;
    }
    return tableList;
}

QStringList remove(const Folders& folders, const QString& tableListName) {
    // The base database is refused before any file is touched.
    if (isBaseDatabase(tableListName))
        throw QuillonError(baseDatabaseMessage());
    const QString catalogue = catalogueFile(folders);
    FileNames::requirePlainFileName(tableListName, catalogue);
    // "Kunden.ini" gives the base "Kunden"; a name that starts with a dot gives an empty base and
    // is refused.
    const QString base = partBeforeFirstDot(tableListName);
    if (base.isEmpty())
        throw QuillonError(
            QStringLiteral("Ungültiger Name „%1“: vor dem ersten Punkt steht kein Name.")
                .arg(tableListName));

    const QStringList lines = TextFile::readLines(catalogue);
    QStringList kept;
    for (int i = 0; i < lines.size(); ++i)
        if (i == 0 || !SameTextIgnoringCase(Catalogue::tableListName(lines[i]), tableListName))
            kept.append(lines[i]);

    // Only files are taken, and the base must be followed directly by a dot in any letter case:
    // for "Kunden", "kunden.DB" and "Kunden.pro" match.
    QStringList files;
    const QDir dataDir(folders.dataDir);
    for (const QString& name :
         dataDir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.size() > base.size() && name[base.size()] == u'.' &&
            SameTextIgnoringCase(name.left(base.size()), base))
            files.append(name);

    // The name is unknown only when it is neither in the catalogue nor among the files; either one
    // alone is enough to go on, so a stray catalogue line or orphaned files can still be removed.
    if (kept.size() == lines.size() && files.isEmpty())
        throw QuillonError(QStringLiteral("Die Datenbank „%1“ gibt es nicht.").arg(tableListName));
    // The catalogue goes first: when it cannot be written, every file is still there.
    if (kept.size() != lines.size())
        TextFile::writeLines(catalogue, kept);

    // Each entry reads "name (reason)" using QFile::errorString; an empty list means every file
    // was removed.
    QStringList leftBehind;
    for (const QString& name : std::as_const(files)) {
        QFile file(dataDir.filePath(name));
        if (!file.remove())
            leftBehind.append(QStringLiteral("%1 (%2)").arg(name, file.errorString()));
    }
    return leftBehind;
}

// Puts the entries from remove one per line after the introductory text.
QString filesLeftMessage(const QStringList& leftBehind) {
    return QStringLiteral("Die Datenbank wurde aus der Liste entfernt, aber diese Dateien im "
                          "Datenordner konnten nicht gelöscht werden:\n\n") +
           leftBehind.join(u'\n');
}

} // namespace Databases
