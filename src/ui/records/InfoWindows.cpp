/*
 * Two fixed information dialogs, the about box and the serial e-mail note, are both built by fill
 * as one word-wrapped rich-text label above an OK button. The about text takes its title and web
 * page from ProductConfig. The version comes from the QUILLON_VERSION macro when the program is
 * compiled.
 */
#include "ui/records/InfoWindows.h"

#include "core/foundations/ProductConfig.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds the shared layout into dialog. The label and the button box are children of dialog, so
// they are destroyed with it.
void fill(QDialog* dialog, const QString& title, const QString& html) {
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QLabel(html, dialog);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    // Links in the rich text open in the system browser instead of only emitting linkActivated.
    text->setOpenExternalLinks(true);
    text->setMinimumWidth(380);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBitBtn"));
    // OK accepts; there is no Cancel button, and closing the window rejects.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog->setLayout(layout);
}

} // namespace

TAboutBox::TAboutBox(const ProductConfig& config, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    fill(this, QStringLiteral("Info"),
         QStringLiteral("<h3>%1</h3><p>Version %2</p><p>Adressen verwalten, markieren und als "
                        "Serienbrief, Etiketten oder Briefumschläge ausgeben.</p>"
                        "<p>Aktualisierungen und Kontakt: <a href=\"%3\">%3</a></p>")
             .arg(config.productTitle, QStringLiteral(QUILLON_VERSION), config.productWebPage));
}

TSerienmailInfoForm::TSerienmailInfoForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SerienmailInfoForm"));
    fill(this, QStringLiteral("Serien E-Mail"),
         QStringLiteral("<h3>Serien E-Mail</h3><p>E-Mails an alle markierten Adressen versendet "
                        "ein eigenes Zusatzprogramm. Es liest die Adressen mit E-Mail aus "
                        "denselben Datenbanken und schreibt das Datum des Versands in die Spalte "
                        "„LetztesMail“.</p><p>Einzelne E-Mails schreiben Sie direkt aus der "
                        "Adressliste: Adresse wählen und „Outlook mit der selektierten Email "
                        "starten“ aufrufen; Ihr E-Mail-Programm öffnet sich mit der Adresse.</p>"));
}
