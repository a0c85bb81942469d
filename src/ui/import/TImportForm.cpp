/*
 * Lets the user map each field of the session's profile to a column of a file, then import the
 * file into the active table. Every programmatic show rebuilds the mapping rows (FormShow), and
 * every hide destroys them (FormHide). Choosing a table file imports it at once through
 * TableFileImport. Choosing a text file instead opens the preview panel, which rereads a sample
 * when the read options change and re-renders on every edit. Only the panel's Importieren button
 * runs the text import. m_entryFields and m_entryCaptions are parallel lists indexed like the
 * rows.
 */
#include "ui/import/TImportForm.h"

#include "core/definitions/DatabaseSession.h"
#include "core/foundations/QuillonError.h"
#include "core/import/TableFileImport.h"
#include "core/import/TextImport.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"
#include "ui/foundations/WindowContext.h"
#include "ui/import/ImportPreviewPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Both cases, as the file system tells them apart.
const QString kFilter =
    QStringLiteral("Import (*.txt *.csv *.db *.dbf *.TXT *.CSV *.DB *.DBF *.Txt *.Csv *.Db *.Dbf)");

} // namespace

TImportForm::TImportForm(const WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    initToolWindow(*this, QStringLiteral("ImportForm"), QStringLiteral("Import"),
                   Qt::WindowCloseButtonHint, QSize(363, 446));

    // The preview stands to the right of the mapping, so both are seen while typing.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    const ProductConfig& config = context.config;
    // Each link's href is the help page name; linkActivated hands that name back to openHelpPage.
    layout->addWidget(link(QStringLiteral("Label13"), QStringLiteral("Hilfe: Import von MS Excel"),
                           config.excelHelpPage));
    layout->addWidget(link(QStringLiteral("Label16"), QStringLiteral("Hilfe: Import von MS Access"),
                           config.accessHelpPage));
    layout->addWidget(link(QStringLiteral("Label17"),
                           QStringLiteral("Hilfe: Import von dBase, Parodox oder Foxpro"),
                           config.databasesHelpPage));
    layout->addWidget(link(QStringLiteral("Label18"),
                           QStringLiteral("Hilfe: Import von Textdateien mit Delimiter (csv)"),
                           config.textImportHelpPage));
    layout->addSpacing(10);

    m_delimiter = addDelimiterRow(this, layout, QStringLiteral("Label15"),
                                  QStringLiteral("&Delimiter (Trennzeichen)"),
                                  QStringLiteral("DelimiterEdit"), EditPlace::AfterCaption);
    // The delimiter box cannot take a typed tab.
    m_tab = new QCheckBox(QStringLiteral("&Tabulator"), this);
    m_tab->setObjectName(QStringLiteral("TabCheckBox"));
    // The tab box is inserted at position 2 of the delimiter row, which is the layout's last item
    // at this point. If that item is not a box layout, the check box is placed in no layout.
    if (auto* row = qobject_cast<QBoxLayout*>(layout->itemAt(layout->count() - 1)->layout()))
        row->insertWidget(2, m_tab);
    m_csv = new QCheckBox(QStringLiteral("&CSV-Regeln (Anführungszeichen, leere Spalten)"), this);
    m_csv->setObjectName(QStringLiteral("CsvRulesCheckBox"));
    m_header = new QCheckBox(QStringLiteral("&Erste Zeile enthält Spaltennamen"), this);
    m_header->setObjectName(QStringLiteral("HeaderCheckBox"));
    layout->addWidget(m_csv);
    layout->addWidget(m_header);
    // Every option change asks for a new preview. refreshPreview returns at once while no text
    // file is being previewed.
    for (QCheckBox* box : {m_tab, m_csv, m_header})
        connect(box, &QCheckBox::toggled, this, &TImportForm::refreshPreview);
    connect(m_delimiter, &QLineEdit::textChanged, this, &TImportForm::refreshPreview);
    layout->addSpacing(6);

    auto* hint = new QLabel(QStringLiteral("Geben Sie 0 ein für nicht vorhandene Spalten"), this);
    hint->setObjectName(QStringLiteral("Label12"));
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    layout->addWidget(hint);

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    // Not resizable: the rows widget keeps the size FormShow computes, and the scroll area scrolls
    // over it.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scrollBox, 1);

    auto* buttons = new QHBoxLayout;
    auto* start = iconButton(this, QStyle::SP_DialogOpenButton, QStringLiteral("&Starte Import"),
                             QStringLiteral("ImportBitBtn"));
    auto* help = iconButton(this, QStyle::SP_DialogHelpButton, QStringLiteral("&Hilfe"),
                            QStringLiteral("HilfeBitBtn"));
    auto* cancel = iconButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"),
                              QStringLiteral("AbbrechenBitBtn"));
    buttons->addWidget(start);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(start, &QPushButton::clicked, this, &TImportForm::ImportBitBtnClick);
    connect(help, &QPushButton::clicked, this, [this] { m_context.openHelpPage(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_preview = new ImportPreviewPanel(this);
    // Hidden until a text file is chosen. It sits to the right of the mapping with stretch 1.
    m_preview->hide();
    outer->addWidget(m_preview, 1);
    connect(m_preview, &ImportPreviewPanel::importClicked, this, [this] {
        // The form closes only when the import succeeded; after an error it stays open, preview
        // included.
        if (importPreviewed())
            accept();
    });
    // Abbrechen in the panel only closes the preview; the form stays open.
    connect(m_preview, &ImportPreviewPanel::cancelClicked, this, &TImportForm::closePreview);
}

QLabel* TImportForm::link(const QString& name, const QString& text, const QString& page) {
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:navy; font-weight:bold; "
                                            "text-decoration:underline\">%2</a>")
                                 .arg(page, text.toHtmlEscaped()),
                             this);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    connect(label, &QLabel::linkActivated, this,
            [this](const QString& page) { m_context.openHelpPage(page); });
    return label;
}

void TImportForm::showEvent(QShowEvent* event) {
    // Only shows and hides the program asks for rebuild the rows. Events from the window system,
    // such as restoring a minimized window, are spontaneous and skipped.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TImportForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

// One row per profile line from the fifth on, 20 pixels apart; the edit boxes move right
// when a caption needs more room than the usual column gives.
void TImportForm::FormShow() {
    // Clearing first keeps a repeated show from stacking a second set of rows or leaving stale
    // parallel lists.
    FormHide();
    m_entries = new QWidget;
    m_entries->setObjectName(QStringLiteral("ScrollBox1Contents"));
    const QList<TextImport::MappingEntry> entries =
        TextImport::mappingFromProfile(m_context.session.profileLines());
    QList<QLabel*> labels;
    int labelWidth = 0;
    for (const TextImport::MappingEntry& entry : entries) {
        auto* label =
            new QLabel(QStringLiteral("\"%1\" ist in Spalte").arg(entry.caption), m_entries);
        label->setObjectName(QStringLiteral("Label_") + entry.fieldName);
        label->adjustSize();
        // The widest caption decides where the edit column starts.
        labelWidth = std::max(labelWidth, label->width());
        labels.append(label);
    }
    // A widest caption of 180 pixels gives max(170, 210) = 210; one of 120 gives 170.
    const int editLeft = std::max(170, 20 + labelWidth + 10);
    int bottom = 0;
    QList<QWidget*> chain = {m_delimiter};
    for (qsizetype k = 0; k < entries.size(); ++k) {
        // i starts at 5, so the first edit's top is 20*5 - 90 = 10, the next is 30, and so on.
        // Labels sit 2 pixels lower to line up with the edit's text.
        const int i = static_cast<int>(k) + 5;
        // "0" means the field takes no column.
        auto* edit = new QLineEdit(QStringLiteral("0"), m_entries);
        edit->setObjectName(QStringLiteral("Edit_") + entries[k].fieldName);
        edit->setGeometry(editLeft, 20 * i - 90, 100, 20);
        labels[k]->move(20, 20 * i - 88);
        labels[k]->setBuddy(edit);
        // The name the header line gives the column, beside the entry.
        auto* named = new QLabel(m_entries);
        named->setObjectName(QStringLiteral("Header_") + entries[k].fieldName);
        // The header name sits 8 pixels right of the 100-pixel edit and stays empty until
        // refreshPreview fills it.
        named->move(editLeft + 108, 20 * i - 88);
        connect(edit, &QLineEdit::textChanged, this, &TImportForm::refreshPreview);
        // Captions and field names are appended in step with entries[k]; mapping() pairs them by
        // index.
        m_entryCaptions.append(entries[k].caption);
        chain.append(edit);
        // This is the bottom of the last edit. With no entries it stays 0, and the rows widget is
        // 10 pixels tall.
        bottom = 20 * i - 90 + 20;
        m_entryFields.append(entries[k].fieldName);
    }
    // With editLeft 170 the rows widget is 170 + 100 + 14 = 284 pixels wide.
    m_entries->resize(editLeft + 100 + 14, bottom + 10);
    // setWidget makes the scroll area own the rows widget; FormHide takes it back to delete it.
    m_scrollBox->setWidget(m_entries);
    // The entries come between the delimiter and the buttons in the tab order.
    chain.append(findChild<QWidget*>(QStringLiteral("ImportBitBtn")));
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // Wide enough for the rows, so only the vertical scroll bar is ever needed.
    m_scrollBox->setMinimumWidth(m_entries->width() + 2 * m_scrollBox->frameWidth() +
                                 m_scrollBox->verticalScrollBar()->sizeHint().width());
}

void TImportForm::FormHide() {
    // closePreview runs while m_entries still exists, so it can clear the header labels and hide
    // the panel.
    closePreview();
    m_entryFields.clear();
    m_entryCaptions.clear();
    if (m_entries) {
        // takeWidget returns ownership, so deleting it destroys every edit and label of the rows.
        delete m_scrollBox->takeWidget();
        m_entries = nullptr;
    }
}

void TImportForm::ImportBitBtnClick() {
    const QString fileName =
        m_context.dialogs.openFileName(QStringLiteral("Import"), QString(), kFilter);
    // An empty name, as when the file dialog is cancelled, counts as done, and the form closes.
    bool done = true;
    if (!fileName.isEmpty())
        done = TextImport::isTableFile(fileName) ? ImportDataBase(fileName) : ImportCVS(fileName);
    // After an error the window stays, so the entries can be corrected.
    if (done)
        accept();
}

// Builds one entry per row from the parallel lists. A row whose edit is not found maps to "0".
QList<TextImport::MappingEntry> TImportForm::mapping() const {
    QList<TextImport::MappingEntry> mapping;
    for (qsizetype k = 0; k < m_entryFields.size(); ++k) {
        const QString& field = m_entryFields[k];
        const auto* edit = m_entries->findChild<QLineEdit*>(QStringLiteral("Edit_") + field);
        mapping.append({field, edit ? edit->text() : QStringLiteral("0"), m_entryCaptions[k]});
    }
    return mapping;
}

TextImport::ReadOptions TImportForm::readOptions() const {
    TextImport::ReadOptions options;
    options.delimiters = m_delimiter->text();
    // The tab is added to the typed delimiters; for example, ";" with Tabulator checked gives
    // ";\t".
    if (m_tab->isChecked())
        options.delimiters += u'\t';
    options.rules = m_csv->isChecked() ? TextImport::Rules::Csv : TextImport::Rules::Classic;
    options.header = m_header->isChecked();
    return options;
}

bool TImportForm::ImportCVS(const QString& fileName) {
    m_previewFile = fileName;
    // Clearing the key forces refreshPreview to read a sample of the new file even when the
    // options are unchanged.
    m_sampleKey.clear();
    m_preview->show();
    refreshPreview();
    // Entries left at 0 whose field the header line names are filled in once, on choosing.
    if (!m_sample.header.isEmpty()) {
        // The new columns are written back through setText; each edit whose text changes fires
        // refreshPreview again.
        QList<TextImport::MappingEntry> entries = mapping();
        TextImport::mapByHeader(entries, m_sample.header);
        for (const TextImport::MappingEntry& entry : std::as_const(entries))
            if (auto* edit =
                    m_entries->findChild<QLineEdit*>(QStringLiteral("Edit_") + entry.fieldName))
                edit->setText(entry.column);
    }
    // The form grows to fit the now visible panel, but never shrinks here.
    resize(std::max(width(), sizeHint().width()), height());
    // false keeps the form open; the import itself runs later from the panel's button.
    return false;
}

void TImportForm::refreshPreview() {
    if (m_previewFile.isEmpty() || !m_entries)
        return;
    const TextImport::ReadOptions options = readOptions();
    // rules and header are folded into one number, int(rules) * 2 + header. Since header is 0 or
    // 1, each pair gives its own value; for example, a rules value of 1 with a header gives 3.
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(options.delimiters)
                            .arg(int(options.rules) * 2 + int(options.header));
    const QList<TextImport::MappingEntry> entries = mapping();
    QString problem;
    // The file is reread only when the read options change; edits to the column entries reuse the
    // cached sample.
    if (key != m_sampleKey) {
        try {
            m_sample = TextImport::readSample(m_previewFile, options, ImportPreviewPanel::kRecords);
            m_sampleKey = key;
        } catch (const QuillonError& error) {
            // After a failed read the sample is emptied, so header names and the preview show no
            // stale data.
            m_sample = {};
            m_sampleKey.clear();
            problem = error.message();
        }
    }
    int right = 0;
    for (const TextImport::MappingEntry& entry : entries) {
        auto* named = m_entries->findChild<QLabel*>(QStringLiteral("Header_") + entry.fieldName);
        qint64 column = 0;
        // Only a column from 1 to the header's size shows a name. With header [Name, Ort], entry
        // "2" shows "— Ort", while "0" or "3" shows nothing.
        const bool known = TextImport::columnNumber(entry.column, m_sample.header, &column) &&
                           column > 0 && column <= m_sample.header.size();
        named->setText(known ? QStringLiteral("— %1").arg(m_sample.header[column - 1]) : QString());
        named->adjustSize();
        right = std::max(right, named->geometry().right());
    }
    // The rows widget only grows, by the same 14-pixel margin FormShow uses, when a header name
    // runs past its right edge.
    if (right + 14 > m_entries->width()) {
        m_entries->resize(right + 14, m_entries->height());
        m_scrollBox->setMinimumWidth(m_entries->width() + 2 * m_scrollBox->frameWidth() +
                                     m_scrollBox->verticalScrollBar()->sizeHint().width());
        if (sizeHint().width() > width())
            resize(sizeHint().width(), height());
    }
    // A read problem is shown only after the header labels have been updated, which leaves them
    // empty.
    if (!problem.isEmpty()) {
        m_preview->showProblem(m_previewFile, problem);
        return;
    }
    try {
        m_preview->showPreview(m_previewFile, TextImport::preview(m_sample, entries),
                               m_sample.lines);
    } catch (const QuillonError& error) {
        m_preview->showProblem(m_previewFile, error.message());
    }
}

void TImportForm::closePreview() {
    // With the file name cleared, refreshPreview does nothing until another text file is chosen.
    m_previewFile.clear();
    m_sampleKey.clear();
    m_sample = {};
    if (m_entries)
        for (auto* named :
             m_entries->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Header_"))))
            named->clear();
    if (m_preview && m_preview->isVisible()) {
        m_preview->hide();
        // The form shrinks back to its minimum width once the panel is gone.
        resize(minimumSize().width(), height());
    }
}

bool TImportForm::importPreviewed() {
    const QString fileName = m_previewFile;
    // Mapping and options are taken from the entries as they are now, the same ones the last
    // preview used.
    const QList<TextImport::MappingEntry> entries = mapping();
    const TextImport::ReadOptions options = readOptions();
    const bool done = runGuarded(m_context.dialogs, [&] {
        WaitCursor wait;
        // The status is cleared before the import; runClearingStatus clears it again afterwards,
        // also after an error.
        m_context.status.setStatusText(QString());
        m_context.runClearingStatus([&] {
            TextImport::ImportCVS(
                *m_context.activeTable(), fileName, entries, options,
                [this](const QString& text) { m_context.status.setStatusText(text); });
        });
    });
    // The record count is shown again whether or not the import succeeded.
    m_context.status.showRecordCount();
    return done;
}

bool TImportForm::ImportDataBase(const QString& fileName) {
    // Unlike mapping(), the caption here is the field name itself.
    QList<TextImport::MappingEntry> mapping;
    for (const QString& field : std::as_const(m_entryFields)) {
        const auto* edit = m_entries->findChild<QLineEdit*>(QStringLiteral("Edit_") + field);
        mapping.append({field, edit ? edit->text() : QStringLiteral("0"), field});
    }
    const bool done = runGuarded(m_context.dialogs, [&] {
        WaitCursor wait;
        m_context.status.setStatusText(QString());
        m_context.runClearingStatus([&] {
            TableFileImport::ImportDataBase(
                *m_context.activeTable(), fileName, mapping,
                [this](const QString& text) { m_context.status.setStatusText(text); });
        });
    });
    // As with the text import, the record count is refreshed after success or failure, and
    // runGuarded's result decides whether the form closes.
    m_context.status.showRecordCount();
    return done;
}
