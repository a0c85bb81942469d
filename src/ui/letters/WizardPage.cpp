/*
 * Shared base of the letter-wizard pages: a picture column, a text column filled by addText, and a
 * right-aligned button row filled by addButton and addNextButton. Subclasses add their widgets in
 * their constructors and must call finish last. finish closes the text column and fixes the window
 * size.
 */
#include "ui/letters/WizardPage.h"

#include "ui/foundations/WindowContext.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

WizardPage::WizardPage(const WindowContext& context, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_context(context) {
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(24);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    // If the file is missing or unreadable, the pixmap is null and the label stays empty. It keeps
    // its fixed size, so the layout does not shift.
    const QPixmap picture(context.folders.pictureDir + context.config.wizardPicture);
    if (!picture.isNull())
        image->setPixmap(
            picture.scaled(95, 168, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                .copy(0, 0, 95, 168));
    image->setFixedSize(95, 168);
    top->addWidget(image, 0, Qt::AlignTop);
    m_texts = new QVBoxLayout;
    m_texts->setContentsMargins(0, 16, 16, 8);
    m_texts->setSpacing(2);
    top->addLayout(m_texts, 1);
    layout->addLayout(top);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(16, 0, 16, 0);
    // The stretch comes first, so the buttons line up at the right edge in the order they are
    // added.
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
}

void WizardPage::openHelp() {
    m_context.openHelpPage();
}

QLabel* WizardPage::addText(const QString& objectName, const QString& text, bool bold,
                            int spaceAbove) {
    if (spaceAbove > 0)
        m_texts->addSpacing(spaceAbove);
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    m_texts->addWidget(label);
    return label;
}

QPushButton* WizardPage::addButton(const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setMinimumWidth(75);
    m_buttons->addWidget(button);
    return button;
}

QPushButton* WizardPage::addNextButton(const QString& objectName) {
    QPushButton* next = addButton(objectName, QStringLiteral("Weiter"));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // The glyph stands right of the text.
    next->setLayoutDirection(Qt::RightToLeft);
    // Enter triggers Weiter on every page that has this button.
    next->setDefault(true);
    return next;
}

void WizardPage::finish(const QSize& designSize) {
    // This must run after all addText calls. The stretch pushes the texts to the top, and anything
    // added later would land below it and outside the fixed size.
    m_texts->addStretch();
    adjustSize();
    // For example, a hint of 430 by 190 becomes 475 by 210, while long text giving 500 by 190
    // becomes 500 by 210.
    setFixedSize(sizeHint().expandedTo(designSize));
}
