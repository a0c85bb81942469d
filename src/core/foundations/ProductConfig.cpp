/*
 * Derives the edition settings from the program's file name and lays out the folders below a
 * program folder. fromProgramName makes one choice between two editions and sets the code, title
 * and both pictures from it, so they always belong together; the help pages are shared.
 * Folders::forProgramDir hangs every subfolder off the program folder, while the letters folder is
 * kept apart and can lie anywhere.
 */
#include "core/foundations/ProductConfig.h"

#include "core/foundations/TextHelpers.h"

#include <QDir>
#include <QFileInfo>

ProductConfig ProductConfig::fromProgramName(const QString& programPath) {
    ProductConfig config;
    // An underscore anywhere in the file name selects the database edition (a program file named
    // with "_db", say); a name without one gives the serial-letter edition.
    const bool database = AsciiUpper(QFileInfo(programPath).fileName()).contains(u'_');
    config.edition = database ? Edition::Database : Edition::SerialLetter;
    config.editionCode = database ? QStringLiteral("DB") : QStringLiteral("SB");
    config.productTitle =
        database ? QStringLiteral("Quillon Datenbank") : QStringLiteral("Quillon Serienbrief");
    config.headerPicture =
        database ? QStringLiteral("header_db.png") : QStringLiteral("header_sb.png");
    config.wizardPicture =
        database ? QStringLiteral("wizard_db.png") : QStringLiteral("wizard_sb.png");
    config.helpPage = QStringLiteral("help.html");
    config.accessHelpPage = QStringLiteral("access.html");
    config.textImportHelpPage = QStringLiteral("textimport.html");
    config.excelHelpPage = QStringLiteral("excel.html");
    config.databasesHelpPage = QStringLiteral("datenbanken.html");
    config.productWebPage = QStringLiteral("https://quillon.example/update");
    return config;
}

Folders Folders::forProgramDir(const QString& programDir, const QString& lettersDir) {
    Folders folders;
    folders.programDir = WithTrailingSeparator(programDir);
    // The subfolder names are appended without a separator of their own, so programDir must end in
    // one here.
    folders.dataDir = folders.programDir + QStringLiteral("Data/");
    folders.imagesDir = folders.programDir + QStringLiteral("Images/");
    folders.helpDir = folders.programDir + QStringLiteral("helpSB/");
    folders.pictureDir = folders.programDir + QStringLiteral("vovovSB/");
    folders.lettersDir = WithTrailingSeparator(lettersDir);
    return folders;
}

QString Folders::defaultLettersDir() {
    // Under the home folder, independent of the program folder.
    return QDir::homePath() + QStringLiteral("/MyLetters/");
}
