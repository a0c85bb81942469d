/*
 * Builds a fixed-size dialog with a large bold caption that the caller sets, two masked ID fields,
 * and OK and Cancel buttons. OK first accepts the dialog, then parses both texts into `m_range`.
 * The parse runs under `runGuarded`, which reports errors through the dialogs object. Callers call
 * `exec` and read `range()` once it returns Accepted; the dialog keeps both the range and the
 * typed texts between uses.
 */
#include "ui/records/TDoIDForm.h"

#include "ui/foundations/CommandGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* idEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Up to eleven digits, each place optional, shown as "_" while empty.
    edit->setInputMask(QStringLiteral("00000000000;_"));
    edit->setMaxLength(11);
    // The field is as wide as 14 digits, enough for eleven digits plus the frame.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 14);
    return edit;
}

} // namespace

TDoIDForm::TDoIDForm(UserDialogs& dialogs, QWidget* parent) : QDialog(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("DoIDForm"));
    auto* layout = new QVBoxLayout(this);
    m_doLabel = new QLabel(this);
    m_doLabel->setObjectName(QStringLiteral("DoLabel"));
    QFont large = m_doLabel->font();
    large.setBold(true);
    // The caption is bold and 1.6 times the default point size.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    m_doLabel->setFont(large);
    layout->addWidget(m_doLabel);

    auto* fields = new QGridLayout;
    auto* startLabel = new QLabel(QStringLiteral("Start ID"), this);
    startLabel->setObjectName(QStringLiteral("Label1"));
    auto* endLabel = new QLabel(QStringLiteral("End ID"), this);
    endLabel->setObjectName(QStringLiteral("Label2"));
    m_start = idEdit(QStringLiteral("MaskEdit1"), this);
    m_end = idEdit(QStringLiteral("MaskEdit2"), this);
    startLabel->setBuddy(m_start);
    endLabel->setBuddy(m_end);
    fields->addWidget(startLabel, 0, 0);
    fields->addWidget(m_start, 0, 1);
    fields->addWidget(endLabel, 1, 0);
    fields->addWidget(m_end, 1, 1);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The result is OK before the texts are read, so a conversion error still confirms.
    connect(ok, &QPushButton::clicked, this, [this] {
        accept();
        BitBtn1Click();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is at least 300 px wide, and its height comes from the layout.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void TDoIDForm::setDoText(const QString& text) {
    m_doLabel->setText(text);
}

void TDoIDForm::BitBtn1Click() {
    // Any error from `readTexts` is caught and shown by `runGuarded` instead of leaving the click
    // handler.
    runGuarded(m_dialogs, [&] { m_range.readTexts(m_start->text(), m_end->text()); });
}
