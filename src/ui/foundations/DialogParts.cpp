/*
 * Small builders the windows share: tool-window setup, picture buttons, a delimiter row, and the
 * caption-and-edit top of a one-text prompt together with its button row. Every widget is created
 * with the dialog or widget passed in as its Qt parent, so the caller owns none of them
 * separately.
 */
#include "ui/foundations/DialogParts.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void initToolWindow(QDialog& dialog, const QString& name, const QString& title,
                    Qt::WindowFlags extra, QSize smallest) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    dialog.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extra);
    // The default QSize() is invalid, so callers that pass no size keep Qt's default size and have
    // no minimum.
    if (smallest.isValid()) {
        dialog.resize(smallest);
        dialog.setMinimumSize(smallest);
    }
}

namespace {

// Shared by both public button builders; they differ only in whether Enter is taken as default or
// as auto-default.
QPushButton* pictureButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text,
                           const QString& name) {
    auto* button = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

QPushButton* iconButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text,
                        const QString& name) {
    QPushButton* button = pictureButton(parent, icon, text, name);
    button->setAutoDefault(true);
    return button;
}

QPushButton* defaultIconButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text,
                               const QString& name) {
    QPushButton* button = pictureButton(parent, icon, text, name);
    button->setDefault(true);
    return button;
}

QLineEdit* addDelimiterRow(QWidget* parent, QBoxLayout* layout, const QString& captionName,
                           const QString& captionText, const QString& editName, EditPlace place) {
    auto* caption = new QLabel(captionText, parent);
    caption->setObjectName(captionName);
    auto* edit = new QLineEdit(QStringLiteral(";"), parent);
    edit->setObjectName(editName);
    // The fixed 60-pixel width leaves room for a few characters; the edit never grows with the
    // row.
    edit->setFixedWidth(60);
    caption->setBuddy(edit);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    // RightEdge places the stretch before the edit, pushing it to the row's end; AfterCaption
    // places it after the edit, keeping the edit beside its caption.
    if (place == EditPlace::RightEdge)
        row->addStretch();
    row->addWidget(edit);
    if (place == EditPlace::AfterCaption)
        row->addStretch();
    layout->addLayout(row);
    return edit;
}

TextPrompt addTextPrompt(QDialog& dialog, const QString& caption, int verticalSpacing, int gap) {
    auto* layout = new QGridLayout(&dialog);
    layout->setContentsMargins(16, 11, 16, 12);
    layout->setVerticalSpacing(verticalSpacing);
    // SetFixedSize makes the dialog take its layout's size hint and blocks resizing, which is why
    // the window keeps its natural size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* label = new QLabel(caption, &dialog);
    label->setObjectName(QStringLiteral("Label1"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label, 0, 0, 1, 3);

    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setMinimumWidth(289);
    layout->addWidget(edit, 1, 0, 1, 3);
    label->setBuddy(edit);
    // Row 2 only keeps the gap open; callers put their buttons below it with addPromptButtons.
    layout->setRowMinimumHeight(2, gap);
    return {layout, edit};
}

void addPromptButtons(QGridLayout* layout, int row, QPushButton* action, QPushButton* close,
                      Qt::Alignment closeAlignment) {
    action->setMinimumWidth(113);
    layout->addWidget(action, row, 0);
    // Stretch in the empty middle column pushes the action to the left edge and the closing button
    // to the right; the minimum widths of 113 and 105 keep both readable.
    layout->setColumnStretch(1, 1);
    close->setMinimumWidth(105);
    layout->addWidget(close, row, 2, closeAlignment);
}
