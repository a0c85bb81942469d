/*
 * The import wizard is a TwoChoiceWizard configured with "Import", the object names and captions
 * of its two radio choices, database first and address book second, and a 475 by 210 size.
 */
#include "ui/import/TWizardImportForm.h"

#include <QSize>

TWizardImportForm::TWizardImportForm(const WindowContext& context, QWidget* parent)
    : TwoChoiceWizard(context,
                      {QStringLiteral("Import"), QStringLiteral("OtherRadioButton"),
                       QStringLiteral("Eine Datenbank importieren"),
                       QStringLiteral("OutlookRadioButton"),
                       QStringLiteral("Outlook Express Adressbuch importieren"), QSize(475, 210)},
                      parent) {
    setObjectName(QStringLiteral("WizardImportForm"));
}
