/*
 * Builds a small tool window with one text edit and Ok and Abort buttons. Ok or Enter hands the
 * text to Marking::markByText for the open table and then emits marked(). Every change to the text
 * moves the open table back to its first record, so the next marking starts from the top. A
 * showing started by the program puts the focus in the edit.
 */
#include "ui/records/TFilter2Form.h"

#include "core/foundations/Table.h"
#include "core/records/Marking.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"
#include "ui/foundations/WindowContext.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

TFilter2Form::TFilter2Form(const WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    initToolWindow(*this, QStringLiteral("Filter2Form"), QStringLiteral("Filter"));
    const TextPrompt prompt = addTextPrompt(
        *this, QStringLiteral("Alle Datensätze mit folgendem Wortlaut markieren"), 6, 6);
    m_edit = prompt.edit;

    // Enter and Esc are handled by the window for the edit; a focused button takes Enter itself.
    auto* ok = iconButton(this, QStyle::SP_DialogOkButton, QStringLiteral("Ok"),
                          QStringLiteral("OKButton"));
    auto* abort = iconButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"),
                             QStringLiteral("AbortButton"));
    addPromptButtons(prompt.layout, 3, ok, abort);

    connect(m_edit, &QLineEdit::textChanged, this, &TFilter2Form::Edit1Change);
    connect(ok, &QPushButton::clicked, this, &TFilter2Form::MarkByText);
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
}

void TFilter2Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        m_edit->setFocus();
}

// Return and Enter that reach the window mark records instead of going to QDialog's default-button
// handling; any other key, Esc included, goes to QDialog, which rejects on Esc.
void TFilter2Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        MarkByText();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFilter2Form::Edit1Change() {
    Table* table = m_context.activeTable();
    // Nothing happens without an active, open table; an error while moving is reported through the
    // dialogs.
    if (table && table->isOpen())
        runGuarded(m_context.dialogs, [&] { table->first(); });
}

// An empty text occurs in no field and marks nothing; the window stays open after marking.
void TFilter2Form::MarkByText() {
    // The signal is sent once runOnOpenTable returns, whether or not any record was marked.
    m_context.runOnOpenTable([&](Table& table) { Marking::markByText(table, m_edit->text()); });
    emit marked();
}
