/*
 * Builds the new-database dialog: a name edit, a read-only list of the standard fields and an
 * editable list of extra column captions. OK checks that the name is not blank and stores it with
 * its folded form. accept() then passes through done(), which has Databases::checkNewName examine
 * the typed name against the data folder and keeps the dialog open with its message when the name
 * is refused.
 */
#include "ui/definitions/TNewDatabaseForm.h"

#include "core/definitions/Databases.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"
#include "core/foundations/UserDialogs.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    return result;
}

} // namespace

TNewDatabaseForm::TNewDatabaseForm(UserDialogs& dialogs, const Folders& folders, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_folders(folders) {
    initToolWindow(*this, QStringLiteral("NewDatabaseForm"), QStringLiteral("Neue Datenbank"));
    auto* layout = new QVBoxLayout(this);

    QLabel* title = label(this, QStringLiteral("Label5"), QStringLiteral("Neue Datenbank"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    title->setFont(bold);
    layout->addWidget(title);

    QLabel* nameLabel =
        label(this, QStringLiteral("Label1"),
              QStringLiteral("Bitte geben Sie einen Namen für die neue Datenbank ein"));
    layout->addWidget(nameLabel);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    nameLabel->setBuddy(m_name);
    layout->addWidget(m_name);

    layout->addWidget(
        label(this, QStringLiteral("Label2"),
              QStringLiteral("Grundstruktur der Datenbank (Felder nicht veränderbar)")));
    auto* standard = new QPlainTextEdit(this);
    standard->setObjectName(QStringLiteral("Memo1"));
    standard->setPlainText(Databases::standardFieldNames().join(u'\n'));
    standard->setReadOnly(true);
    // The box is disabled as well as read-only, so the standard fields can be neither edited nor
    // focused.
    standard->setEnabled(false);
    standard->setFixedHeight(standard->fontMetrics().lineSpacing() * 8);
    layout->addWidget(standard);

    layout->addWidget(
        label(this, QStringLiteral("Label3"),
              QStringLiteral("Zusätzliche (frei definierbare) Spalten in der Datenbank")));
    layout->addWidget(label(this, QStringLiteral("Label4"),
                            QStringLiteral("Bitte geben Sie pro Zeile einen Begriff ein!")));
    m_columns = new QPlainTextEdit(this);
    m_columns->setObjectName(QStringLiteral("Memo2"));
    // Without wrapping, each visible line is one caption, matching how extraColumns splits the
    // text.
    m_columns->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_columns->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Two captions are offered at first. Since the form is created once, whatever is typed
    // replaces them for later uses.
    m_columns->setPlainText(QStringLiteral("Gewinnspielfrage\nBestellnummer"));
    m_columns->setFixedHeight(m_columns->fontMetrics().lineSpacing() * 7);
    layout->addWidget(m_columns);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = defaultIconButton(this, QStyle::SP_DialogOkButton, QStringLiteral("OK"),
                                        QStringLiteral("BitBtn1"));
    QPushButton* cancel = iconButton(this, QStyle::SP_DialogCancelButton,
                                     QStringLiteral("Abbrechen"), QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The size is fixed, at least 420 wide, with the layout's own height.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

QStringList TNewDatabaseForm::extraColumns() const {
    // The split keeps empty parts: a blank line or a trailing newline gives an empty caption in
    // the list.
    return m_columns->toPlainText().split(u'\n');
}

void TNewDatabaseForm::BitBtn1Click() {
    // Only the blank check trims; the stored name keeps its blanks.
    if (Trim(m_name->text()).isEmpty()) {
        m_dialogs.information(
            QStringLiteral("Bitte geben Sie einen Namen für die neue Datenbank ein!"));
        return;
    }
    // Both names are stored before the availability check, so after a refusal they hold the
    // refused name.
    m_typedName = m_name->text();
    m_foldedName = FoldDatabaseName(m_typedName);
    accept();
}

void TNewDatabaseForm::done(int result) {
    // Only OK is checked; Cancel and Escape close at once.
    if (result == Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

bool TNewDatabaseForm::FormCloseQuery() {
    // The name stays in the edit for correction when it is refused.
    QString refusal;
    {
        WaitCursor wait;
        try {
            // Any refusal arrives as a QuillonError. Its message is kept and shown only after the
            // wait cursor's scope has ended.
            Databases::checkNewName(m_folders.dataDir, m_typedName);
        } catch (const QuillonError& error) {
            refusal = error.message();
        }
    }
    if (refusal.isEmpty())
        return true;
    m_dialogs.information(refusal);
    m_name->setFocus();
    // Returning false makes done() skip the close.
    return false;
}
