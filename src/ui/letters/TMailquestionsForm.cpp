/*
 * First page of the serial-letter wizard. It shows how many marked records the letter is for and
 * opens page 2 modally from Weiter. Each showing rewrites the count from m_markedCount, so that
 * value must be set before the page is shown. After page 2 returns, its endsWizard flag decides
 * whether this page closes as well.
 */
#include "ui/letters/TMailquestionsForm.h"

#include "ui/letters/TOpenOrNewForm.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

TMailquestionsForm::TMailquestionsForm(const WindowContext& context, TOpenOrNewForm& next,
                                       QWidget* parent)
    : WizardPage(context, QStringLiteral("Serienbrief erstellen"), parent), m_next(next) {
    setObjectName(QStringLiteral("MailquestionsForm"));
    addText(QStringLiteral("Label1"), QStringLiteral("Serien-Brief Assistent"), true);
    addText(
        QStringLiteral("Label2"),
        QStringLiteral("Dieser Assistent unterstützt Sie bei der Erstellung von Serien-Briefen"),
        false);
    // The 999999 placeholder only lasts until the first showing, when FormActivate replaces the
    // whole text; the label is kept as m_count for that reason.
    m_count = addText(QStringLiteral("NoOfMailsLabel"),
                      QStringLiteral("Serien-Brief wird für 999999 markierte Datensätze erstellt."),
                      true, 32);
    QPalette palette = m_count->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_count->setPalette(palette);

    QPushButton* back = addButton(QStringLiteral("ZurueckBitBtn"), QStringLiteral("Zurück"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    QPushButton* help = addButton(QStringLiteral("HilfeBitBtn"), QStringLiteral("Hilfe"));
    QPushButton* cancel = addButton(QStringLiteral("AbbrechenBitBtn"), QStringLiteral("Abbrechen"));
    QPushButton* next_ = addNextButton(QStringLiteral("WeiterBitBtn"));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { openHelp(); });
    connect(next_, &QPushButton::clicked, this, &TMailquestionsForm::WeiterBitBtnClick);
    finish(QSize(475, 210));
}

void TMailquestionsForm::showEvent(QShowEvent* event) {
    // This runs before the base handler, so every showing picks up the latest m_markedCount, not
    // only the first.
    FormActivate();
    WizardPage::showEvent(event);
}

void TMailquestionsForm::FormActivate() {
    m_count->setText(
        QStringLiteral("Serienbrief wird für %1 markierte Datensätze erzeugt.").arg(m_markedCount));
}

void TMailquestionsForm::WeiterBitBtnClick() {
    // exec blocks until page 2 closes. If endsWizard is false, for example after Zurück on page 2,
    // this page stays open so the user can go on or back out.
    m_next.exec();
    if (m_next.endsWizard())
        accept();
}
