/*
 * Builds the preview side panel and fills it from a TextImport::Preview. It shows the file name, a
 * read-only table of sample records under the target captions, a message line, and
 * Importieren/Abbrechen buttons. The buttons only emit signals to the owner. showPreview enables
 * the import button, while showProblem empties the table and disables it. The owner therefore
 * calls one of the two each time its input changes, and the button reflects the last call.
 */
#include "ui/import/ImportPreviewPanel.h"

#include "core/import/ImportPreview.h"
#include "ui/foundations/DialogParts.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

ImportPreviewPanel::ImportPreviewPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 12, 12);
    auto* group = new QGroupBox(QStringLiteral("Vorschau"), this);
    group->setObjectName(QStringLiteral("PreviewGroup"));
    outer->addWidget(group);
    auto* layout = new QVBoxLayout(group);
    // These widgets are created with the panel as parent; adding them to the group's layout
    // reparents them into the group.
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("PreviewFileLabel"));
    m_file->setWordWrap(true);
    layout->addWidget(m_file);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("PreviewTable"));
    // The table is only a view: no editing, no selection.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setWordWrap(false);
    // Row heights follow their content; the last column takes the remaining width.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumWidth(380);
    layout->addWidget(m_table, 1);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("PreviewMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    auto* start =
        defaultIconButton(this, QStyle::SP_DialogApplyButton, QStringLiteral("&Importieren"),
                          QStringLiteral("PreviewImportBitBtn"));
    auto* cancel = iconButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"),
                              QStringLiteral("PreviewAbbrechenBitBtn"));
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Only the import button is kept, because it is the one switched on and off.
    m_import = start;
    connect(start, &QPushButton::clicked, this, &ImportPreviewPanel::importClicked);
    connect(cancel, &QPushButton::clicked, this, &ImportPreviewPanel::cancelClicked);
}

void ImportPreviewPanel::showPreview(const QString& fileName, const TextImport::Preview& preview,
                                     qint64 lines) {
    m_file->setText(QStringLiteral("Datei: %1").arg(QFileInfo(fileName).fileName()));
    // clear() removes the items and header labels but keeps the row and column counts, so both
    // counts are set again below.
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(preview.captions.size()));
    m_table->setRowCount(static_cast<int>(preview.rows.size()));
    m_table->setHorizontalHeaderLabels(preview.captions);
    // The inner bound is each row's own size, so a row shorter than the captions leaves its
    // trailing cells empty.
    for (int row = 0; row < preview.rows.size(); ++row)
        for (int column = 0; column < preview.rows[row].size(); ++column) {
            // Line breaks inside a value are shown as a mark, so each record keeps one row.
            QString text = preview.rows[row][column];
            // CRLF is replaced first, so a Windows line break becomes one mark rather than two.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("↵"))
                .replace(u'\n', QStringLiteral("↵"))
                .replace(u'\r', QStringLiteral("↵"));
            auto* item = new QTableWidgetItem(text);
            // The tooltip keeps the original value, line breaks included.
            item->setToolTip(preview.rows[row][column]);
            m_table->setItem(row, column, item);
        }
    // Columns are first fitted to their content, then capped at 220 pixels. A column needing 400
    // becomes 220, while one needing 80 stays 80.
    m_table->resizeColumnsToContents();
    for (int column = 0; column < m_table->columnCount(); ++column)
        m_table->setColumnWidth(column, std::min(m_table->columnWidth(column), 220));
    // No captions means no field has been given a column yet.
    if (preview.captions.isEmpty())
        m_message->setText(QStringLiteral("Noch ist keinem Feld eine Spalte zugeordnet: jeder "
                                          "Datensatz würde nur markiert."));
    else
        m_message->setText(QStringLiteral("Die ersten %1 Datensätze so, wie sie ankämen (die "
                                          "Datei hat %2 Zeilen). Noch ist nichts importiert.")
                               .arg(preview.rows.size())
                               .arg(lines));
    // This re-enables the import button after an earlier showProblem.
    m_import->setEnabled(true);
}

void ImportPreviewPanel::showProblem(const QString& fileName, const QString& message) {
    m_file->setText(QStringLiteral("Datei: %1").arg(QFileInfo(fileName).fileName()));
    m_table->clear();
    // After clear(), setting both counts to zero removes the grid that clear() leaves behind.
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    m_message->setText(message);
    m_import->setEnabled(false);
}
