/*
 * Second wizard page: four exclusive radio buttons choose between opening an own document and
 * creating a letter, label or envelope from a template, and Weiter runs the matching LetterPaths
 * call. m_endsWizard is cleared on every showing. It is set when the page is cancelled, when
 * Weiter finds no choice, or when the path succeeds, and page 1 reads it after its exec returns.
 * The page object and its buttons persist, so the last choice is still checked on the next
 * showing.
 */
#include "ui/letters/TOpenOrNewForm.h"

#include "core/foundations/UserDialogs.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/UiTexts.h"
#include "ui/foundations/WindowContext.h"
#include "ui/letters/LetterPaths.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

TOpenOrNewForm::TOpenOrNewForm(const WindowContext& context, TVorlageWizzard& explanation,
                               QWidget* parent)
    : WizardPage(context, QStringLiteral("Serienbrief erstellen"), parent),
      m_explanation(explanation) {
    setObjectName(QStringLiteral("OpenOrNewForm"));
    addText(QStringLiteral("Label1"), QStringLiteral("Was wollen Sie tun?"), true);
    // The radios go into the text column below Label1, and spaceAbove sets the gap before each: 12
    // pixels separate the open option from the template options, which then follow 2 pixels apart.
    const auto radio = [this](const QString& name, const QString& text, int spaceAbove) {
        auto* button = new QRadioButton(text, this);
        button->setObjectName(name);
        m_texts->addSpacing(spaceAbove);
        m_texts->addWidget(button);
        return button;
    };
    m_own = radio(QStringLiteral("OeffnenRadioButton"),
                  QStringLiteral("Öffnen eines bereits fertig von Ihnen erstellten Vorlage"), 8);
    m_letter = radio(QStringLiteral("BriefRadioButton"),
                     QStringLiteral("Erstellen einer Brief-Vorlage"), 12);
    m_labels = radio(QStringLiteral("EtikettenRadioButton"),
                     QStringLiteral("Erstellen einer Etiketten-Vorlage"), 2);
    m_envelope = radio(QStringLiteral("BriefumschlagRadioButton"),
                       QStringLiteral("Erstellen einer Briefumschlag-Vorlage"), 2);
    // A QButtonGroup is exclusive by default, so at most one option is checked. None is checked at
    // first, which choice() reports as None.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {m_own, m_letter, m_labels, m_envelope})
        group->addButton(button);

    QPushButton* back = addButton(QStringLiteral("ZurueckBitBtn"), QStringLiteral("Zurück"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    QPushButton* help = addButton(QStringLiteral("HilfeBitBtn"), QStringLiteral("Hilfe"));
    QPushButton* cancel = addButton(QStringLiteral("AbbrechenBitBtn"), QStringLiteral("Abbrechen"));
    QPushButton* next = addNextButton(QStringLiteral("WeiterBitBtn"));
    // This calls QDialog::reject directly and bypasses this class's reject override, so
    // m_endsWizard stays false and page 1 remains open.
    connect(back, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(cancel, &QPushButton::clicked, this, &TOpenOrNewForm::AbbrechenBitBtnClick);
    connect(help, &QPushButton::clicked, this, [this] { openHelp(); });
    connect(next, &QPushButton::clicked, this, &TOpenOrNewForm::WeiterBitBtnClick);
    finish(QSize(475, 210));
}

// The buttons are checked in display order; with the exclusive group at most one of them can
// match.
TOpenOrNewForm::Choice TOpenOrNewForm::choice() const {
    if (m_own->isChecked())
        return Choice::OwnDocument;
    if (m_letter->isChecked())
        return Choice::Letter;
    if (m_labels->isChecked())
        return Choice::Labels;
    if (m_envelope->isChecked())
        return Choice::Envelope;
    return Choice::None;
}

void TOpenOrNewForm::showEvent(QShowEvent* event) {
    // Cleared on each showing so that a flag left over from an earlier run does not close page 1
    // this time.
    m_endsWizard = false;
    WizardPage::showEvent(event);
}

// Escape ends the wizard as "Abbrechen" does.
void TOpenOrNewForm::reject() {
    AbbrechenBitBtnClick();
}

// The flag is set before closing so page 1 sees it when its exec returns and closes too.
void TOpenOrNewForm::AbbrechenBitBtnClick() {
    m_endsWizard = true;
    QDialog::reject();
}

void TOpenOrNewForm::WeiterBitBtnClick() {
    const Choice chosen = choice();
    if (chosen == Choice::None) {
        // From here on the wizard ends however this page is left.
        m_endsWizard = true;
        m_context.dialogs.information(UiTexts::chooseFirst());
        return;
    }
    // runGuarded gets the dialogs and the chosen path, and its boolean result decides below
    // whether this page closes.
    const bool done = runGuarded(m_context.dialogs, [&] {
        switch (chosen) {
        case Choice::OwnDocument:
            LetterPaths::openOwnDocument(m_context);
            break;
        case Choice::Labels:
            LetterPaths::newLetterFromTemplate(m_context, LetterPaths::TemplateKind::Labels,
                                               m_explanation);
            break;
        case Choice::Envelope:
            LetterPaths::newLetterFromTemplate(m_context, LetterPaths::TemplateKind::Envelope,
                                               m_explanation);
            break;
        // Only Letter reaches this branch, because None already returned above.
        default:
            LetterPaths::newLetterFromTemplate(m_context, LetterPaths::TemplateKind::Letter,
                                               m_explanation);
            break;
        }
    });
    // A path that failed leaves both pages open, so "Zurück" still leads to page 1.
    if (done) {
        m_endsWizard = true;
        accept();
    }
}
