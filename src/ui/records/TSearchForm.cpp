/*
 * A search dialog that walks the open table one record at a time with a RecordSearch and shows
 * each result in three lines. Typing a new term hands it and the active table to setTerm and
 * clears the result. Return, or the search button, takes one step on the open table and shows its
 * three texts. Showing the dialog from the program restarts the search but keeps the term. F4 and
 * the edit button only emit editRequested, leaving the record editor to whoever listens.
 */
#include "ui/records/TSearchForm.h"

#include "core/foundations/Table.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"
#include "ui/foundations/WindowContext.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

namespace {

const QString kSearch = QStringLiteral("Suchen");
const QString kSearchOn = QStringLiteral("Weiter suchen");

// A field text longer than the window is shortened with an ellipsis; the whole text is in
// the tool tip.
void showLine(QLabel* line, const QString& text) {
    // The available width is the label's contents rectangle, which the layout sets because the
    // label's horizontal size policy is Ignored; the text is never measured against its own
    // length.
    const QString shown =
        line->fontMetrics().elidedText(text, Qt::ElideRight, line->contentsRect().width());
    line->setText(shown);
    // The tool tip is set only when eliding changed the text, so a line that fits shows no
    // repeated tool tip.
    line->setToolTip(shown == text ? QString() : text);
}

} // namespace

TSearchForm::TSearchForm(const WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    initToolWindow(*this, QStringLiteral("SearchForm"), QStringLiteral("Suchen"));
    const TextPrompt prompt = addTextPrompt(*this, QStringLiteral("Suchbegriff"), 2, 8);
    QGridLayout* layout = prompt.layout;
    m_edit = prompt.edit;

    m_resultCaption = new QLabel(this);
    m_resultCaption->setObjectName(QStringLiteral("ErgLabel"));
    // Row 3 holds the caption on the left over columns 0 to 1 and the edit button on the right in
    // column 2.
    layout->addWidget(m_resultCaption, 3, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);

    m_editButton = new QPushButton(QStringLiteral("Bearbeiten (F4)"), this);
    m_editButton->setObjectName(QStringLiteral("BearbeitenBitBtn"));
    m_editButton->setToolTip(QStringLiteral("Vorhandenen Adresse in der Datenbank bearbeiten"));
    m_editButton->setMinimumWidth(145);
    // Hidden between hits without the window changing its shape.
    QSizePolicy keep = m_editButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_editButton->setSizePolicy(keep);
    layout->addWidget(m_editButton, 3, 2, Qt::AlignRight);

    QFont bold = font();
    bold.setBold(true);
    const int lineHeight = QFontMetrics(bold).height();
    // The three result lines fill rows 4 to 6 across all three columns; row 7 is a 12-pixel gap
    // and row 8 holds the buttons.
    for (int i = 0; i < 3; ++i) {
        auto* line = new QLabel(this);
        line->setObjectName(QStringLiteral("ResultLabel%1").arg(i + 1));
        line->setFont(bold);
        // An empty label would shrink to nothing, so the bold line height is kept as a minimum and
        // the window does not jump when results appear.
        line->setMinimumHeight(lineHeight);
        // A long field text is cut at the window's edge rather than widening the window.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(line, 4 + i, 0, 1, 3);
        m_lines[i] = line;
    }
    layout->setRowMinimumHeight(7, 12);

    m_ok = iconButton(this, QStyle::SP_FileDialogContentsView, kSearch, QStringLiteral("OKButton"));
    auto* abort = iconButton(this, QStyle::SP_DialogCloseButton, QStringLiteral("Schließen"),
                             QStringLiteral("AbortButton"));
    addPromptButtons(layout, 8, m_ok, abort, Qt::AlignRight);

    connect(m_edit, &QLineEdit::textChanged, this, &TSearchForm::Edit1Change);
    connect(m_ok, &QPushButton::clicked, this, &TSearchForm::SearchNext);
    connect(m_editButton, &QPushButton::clicked, this, &TSearchForm::BearbeitenBitBtnClick);
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog starts with no caption, no lines and a hidden edit button.
    clearResult();
}

void TSearchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show started by the program restarts the search.
    if (!event->spontaneous())
        FormActivate();
}

void TSearchForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return is handled before QDialog's own handling, so it always searches, whichever button
        // has the focus.
        SearchNext();
        return;
    case Qt::Key_F4:
        // Also while the button is hidden: the editor opens on the current record.
        BearbeitenBitBtnClick();
        return;
    default:
        // Every other key, Escape among them, keeps QDialog's behaviour.
        QDialog::keyPressEvent(event);
    }
}

// The term and the table's position stay; the next step examines the current record.
void TSearchForm::FormActivate() {
    m_search.restart();
    clearResult();
    m_edit->setFocus();
}

void TSearchForm::clearResult() {
    m_resultCaption->clear();
    for (QLabel* line : m_lines) {
        line->clear();
        line->setToolTip(QString());
    }
    m_editButton->hide();
}

void TSearchForm::Edit1Change() {
    // A new term means the next step starts over, so the button goes back from "Weiter suchen" to
    // "Suchen".
    m_ok->setText(kSearch);
    clearResult();
    Table* table = m_context.activeTable();
    runGuarded(m_context.dialogs, [&] { m_search.setTerm(m_edit->text(), table); });
}

void TSearchForm::SearchNext() {
    m_context.runOnOpenTable([&](Table& table) {
        m_resultCaption->setText(QStringLiteral("Suchergebnis:"));
        // From the first step on, the button reads "Weiter suchen" until the term changes or the
        // result is cleared.
        m_ok->setText(kSearchOn);
        const RecordSearch::Result result = m_search.step(table);
        const QString texts[3] = {result.line1, result.line2, result.line3};
        for (int i = 0; i < 3; ++i)
            showLine(m_lines[i], texts[i]);
        // On a miss the three lines still show whatever texts the step returned; only the edit
        // button depends on the hit.
        m_editButton->setVisible(result.hit);
    });
}

void TSearchForm::BearbeitenBitBtnClick() {
    emit editRequested();
}
