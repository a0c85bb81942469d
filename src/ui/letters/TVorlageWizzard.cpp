/*
 * Third wizard page: three bold texts tell the user to adapt and then save the template that opens
 * next. It has no Zurück button. Weiter accepts and Abbrechen rejects, so exec returns Accepted or
 * Rejected and the page keeps no other state.
 */
#include "ui/letters/TVorlageWizzard.h"

#include <QPushButton>

TVorlageWizzard::TVorlageWizzard(const WindowContext& context, QWidget* parent)
    : WizardPage(context, QStringLiteral("Vorlage erstellen"), parent) {
    setObjectName(QStringLiteral("VorlageWizzard"));
    addText(QStringLiteral("Label1"), QStringLiteral("Vorlage erstellen:"), true);
    addText(QStringLiteral("Label2"),
            QStringLiteral("Öffnen Sie hierzu im nachfolgenden  Fenster eine Vorlage und passen "
                           "Sie diese nach Ihren Wünschen an."),
            true, 20);
    addText(QStringLiteral("Label3"),
            QStringLiteral("Speichern Sie diese Vorlage nach der Fertigstellung und Sie können "
                           "diese Vorlage zukünftig weiterverwenden."),
            true, 12);
    QPushButton* help = addButton(QStringLiteral("HilfeBitBtn"), QStringLiteral("Hilfe"));
    QPushButton* cancel = addButton(QStringLiteral("AbbrechenBitBtn"), QStringLiteral("Abbrechen"));
    QPushButton* next = addNextButton(QStringLiteral("WeiterBitBtn"));
    connect(help, &QPushButton::clicked, this, [this] { openHelp(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(next, &QPushButton::clicked, this, &QDialog::accept);
    // This is one pixel narrower and four taller than the other pages' 475 by 210. finish still
    // grows the window if the texts need more room.
    finish(QSize(474, 214));
}
