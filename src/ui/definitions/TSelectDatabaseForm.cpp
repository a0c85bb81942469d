/*
 * Builds the database chooser and switches it between open and delete mode at each showing. The
 * list is refilled from the catalogue with nothing selected. A double click or "Öffnen" records
 * the chosen entry's table list and accepts. "Löschen" records it, closes the dialog and then
 * emits deleteChosen.
 */
#include "ui/definitions/TSelectDatabaseForm.h"

#include "core/definitions/Databases.h"
#include "core/foundations/UserDialogs.h"
#include "ui/foundations/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectDatabaseForm::TSelectDatabaseForm(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs) {
    initToolWindow(*this, QStringLiteral("SelectDatabaseForm"), QStringLiteral("Datenbank"),
                   Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    m_topLabel = new QLabel(QStringLiteral("Öffnen Datenbank"), this);
    m_topLabel->setObjectName(QStringLiteral("TopLabel"));
    QFont bold = m_topLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    m_topLabel->setFont(bold);
    layout->addWidget(m_topLabel);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

    auto* buttons = new QHBoxLayout;
    m_open = defaultIconButton(this, QStyle::SP_DialogOpenButton, QStringLiteral("Öffnen"),
                               QStringLiteral("OpenBitBtn"));
    m_delete = iconButton(this, QStyle::SP_TrashIcon, QStringLiteral("Löschen"),
                          QStringLiteral("DeleteBitBtn"));
    QPushButton* abort = iconButton(this, QStyle::SP_DialogCancelButton,
                                    QStringLiteral("Abbrechen"), QStringLiteral("AbortBitBtn"));
    buttons->addWidget(m_open);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(abort);
    layout->addLayout(buttons);
    connect(m_open, &QPushButton::clicked, this, [this] { OpenBitBtnClick(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteBitBtnClick(); });
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 300);
}

void TSelectDatabaseForm::showEvent(QShowEvent* event) {
    // Both run before the base showEvent, so the mode must be set before show() or exec().
    FormShow();
    FormActivate();
    QDialog::showEvent(event);
}

void TSelectDatabaseForm::FormShow() {
    m_list->clear();
    for (const Databases::Entry& entry : Databases::entries(m_catalogueLines))
        m_list->addItem(entry.displayName);
    // No row is current or selected at each showing, so an earlier selection never carries over
    // and a choice must be made again.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
}

void TSelectDatabaseForm::FormActivate() {
    m_topLabel->setText(m_deleteMode ? QStringLiteral("Löschen Datenbank")
                                     : QStringLiteral("Öffnen Datenbank"));
    m_delete->setVisible(m_deleteMode);
    m_open->setVisible(!m_deleteMode);
    // Only the visible button is the default, so Enter triggers the action of the current mode.
    m_open->setDefault(!m_deleteMode);
    m_delete->setDefault(m_deleteMode);
}

bool TSelectDatabaseForm::selectionChecked() {
    if (!m_list->selectedItems().isEmpty())
        return true;
    m_dialogs.information(QStringLiteral("Bitte treffen Sie zuerst eine Auswahl!"));
    return false;
}

void TSelectDatabaseForm::recordChoice() {
    // Row r is taken only when r + 1 is below the number of catalogue lines: with 5 lines, rows 0
    // to 3 qualify. A row outside that range, including -1, leaves the earlier choice in place.
    const int line = m_list->currentRow() + 1;
    if (line >= 1 && line < m_catalogueLines.size())
        m_chosenTableList = Databases::entries(m_catalogueLines)[line - 1].tableList;
}

void TSelectDatabaseForm::ListBox1DblClick() {
    if (m_list->selectedItems().isEmpty())
        return;
    recordChoice();
    // In delete mode a double click only records the choice; "Löschen" deletes.
    if (!m_deleteMode)
        accept();
}

void TSelectDatabaseForm::OpenBitBtnClick() {
    // Without a choice the window stays open, so the user chooses or cancels.
    if (selectionChecked())
        ListBox1DblClick();
}

void TSelectDatabaseForm::DeleteBitBtnClick() {
    if (!selectionChecked()) {
        // Unlike "Öffnen", a missing choice closes the dialog after the message.
        reject();
        return;
    }
    recordChoice();
    // The table list is copied and emitted after accept(), so receivers run with the dialog
    // already hidden.
    const QString chosen = m_chosenTableList;
    accept();
    emit deleteChosen(chosen);
}
