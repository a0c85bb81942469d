/*
 * Builds a two-choice dialog whose caption, radio button texts, object names and fixed size come
 * from the Texts a subclass passes in. The wizard picture sits on the left; the question, the two
 * radio buttons and the Hilfe, Abbrechen and Weiter buttons sit on the right. Weiter accepts only
 * once one radio button is checked; otherwise the user is told to choose first. choice() reports
 * which button the caller found checked after exec.
 */
#include "ui/foundations/TwoChoiceWizard.h"

#include "core/foundations/UserDialogs.h"
#include "ui/foundations/UiTexts.h"
#include "ui/foundations/WindowContext.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

TwoChoiceWizard::TwoChoiceWizard(const WindowContext& context, const Texts& texts, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setWindowTitle(texts.caption);
    // The title bar shows no system buttons, which leaves Abbrechen (or Escape, through QDialog)
    // as the way to close the dialog.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(texts.clientSize);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    // The path is a plain concatenation, so pictureDir must already end in a separator. If the
    // file cannot be loaded, the label stays empty.
    const QPixmap picture(context.folders.pictureDir + context.config.wizardPicture);
    if (!picture.isNull())
        image->setPixmap(
            picture.scaledToHeight(texts.clientSize.height(), Qt::SmoothTransformation));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(image);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 16, 12, 10);
    auto* question = new QLabel(QStringLiteral("Was wollen Sie tun?"), this);
    question->setObjectName(QStringLiteral("Label3"));
    QFont bold = question->font();
    bold.setBold(true);
    // The question is bold and 1.2 times the label's normal point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    question->setFont(bold);
    right->addWidget(question);
    right->addSpacing(14);

    m_upper = new QRadioButton(texts.upperText, this);
    m_upper->setObjectName(texts.upperName);
    m_lower = new QRadioButton(texts.lowerText, this);
    m_lower->setObjectName(texts.lowerName);
    // The group, owned by the dialog, makes the two choices exclusive. At most one can be checked,
    // and none is checked at first.
    auto* group = new QButtonGroup(this);
    group->addButton(m_upper);
    group->addButton(m_lower);
    right->addWidget(m_upper);
    right->addSpacing(6);
    right->addWidget(m_lower);
    // The stretch pushes the button row to the bottom of the right column.
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                                 QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("HilfeBitBtn"));
    auto* abort = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Abbrechen"), this);
    abort->setObjectName(QStringLiteral("AbortBitBtn"));
    auto* next = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight),
                                 QStringLiteral("&Weiter"), this);
    next->setObjectName(QStringLiteral("WeiterBitBtn"));
    // As the default button, Weiter is triggered by Enter.
    next->setDefault(true);
    // The arrow stands after the text.
    next->setLayoutDirection(Qt::RightToLeft);
    for (QPushButton* button : {help, abort, next})
        button->setMinimumWidth(88);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(abort);
    buttons->addWidget(next);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    connect(help, &QPushButton::clicked, this, &TwoChoiceWizard::HilfeBitBtnClick);
    // Abbrechen rejects at once, without checking the choice.
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
    connect(next, &QPushButton::clicked, this, &TwoChoiceWizard::WeiterBitBtnClick);
}

// Upper is tested first; with the exclusive group, at most one of the two checks can succeed.
TwoChoiceWizard::Choice TwoChoiceWizard::choice() const {
    if (m_upper->isChecked())
        return Choice::Upper;
    if (m_lower->isChecked())
        return Choice::Lower;
    return Choice::None;
}

void TwoChoiceWizard::WeiterBitBtnClick() {
    // The dialog stays open so the user can still pick a choice.
    if (choice() == Choice::None) {
        m_context.dialogs.information(UiTexts::chooseFirst());
        return;
    }
    accept();
}

void TwoChoiceWizard::HilfeBitBtnClick() {
    // No page is named, so the edition's main help page opens.
    m_context.openHelpPage();
}
