/*
 * Installs Qt's German qtbase translations when they load from Qt's translations folder; otherwise
 * Qt's built-in texts remain. German/Germany is always made the default locale; the translator is
 * parented to the application.
 */
#include "ui/foundations/ApplicationSetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void setUpApplication(QApplication& app) {
    auto* qtGerman = new QTranslator(&app);
    if (qtGerman->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtGerman);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}
