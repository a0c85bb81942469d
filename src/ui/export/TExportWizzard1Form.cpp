/*
 * Makes the export's first question a TwoChoiceWizard by handing the base its window title, the
 * object names and captions of both radio choices, and a 474×214 size, then names the window.
 */
#include "ui/export/TExportWizzard1Form.h"

#include <QSize>

TExportWizzard1Form::TExportWizzard1Form(const WindowContext& context, QWidget* parent)
    : TwoChoiceWizard(context,
                      {QStringLiteral("Export"), QStringLiteral("ExcelRadioButton"),
                       QStringLiteral("Eine Exel Datei herstellen"),
                       QStringLiteral("OtherRadioButton"),
                       QStringLiteral("Einen anderen Datenbank-Typ herstellen"), QSize(474, 214)},
                      parent) {
    setObjectName(QStringLiteral("ExportWizzard1Form"));
}
