/*
 * Builds the delimited-text export window and runs the export. The constructor lays out the
 * options, and every programmatic showing refills the field list from the active table, with all
 * fields checked. OKBitBtnClick gathers the checked fields and the option states into
 * TextExport::Options. Under the command guard it then checks that a table is open and hands the
 * options to TextExport::ExportText with two callbacks: one asks for the file name while the
 * hourglass is lifted, the other puts progress text into the status bar. Afterwards it reports
 * replaced characters if there were any, shows the record count and closes the window.
 */
#include "ui/export/TAsciiForm.h"

#include "core/export/TextExport.h"
#include "core/foundations/Table.h"
#include "ui/export/ExportFileDialog.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"
#include "ui/foundations/UiTexts.h"
#include "ui/foundations/WindowContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TAsciiForm::TAsciiForm(const WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    // A close button is the only extra title-bar button; 279×435 is both the first size and the
    // smallest.
    initToolWindow(*this, QStringLiteral("AsciiForm"), QStringLiteral("Export"),
                   Qt::WindowCloseButtonHint, QSize(279, 435));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(6);

    auto* intro = new QLabel(
        QStringLiteral("Export in eine mit Trennzeichen getrennte Datei (CSV). Dieser Dateityp "
                       "kann in gängige Programme wie z.B. Access, Windows Adressbuch, Outlook, "
                       "Excel usw. importiert werden."),
        this);
    intro->setObjectName(QStringLiteral("Label2"));
    intro->setWordWrap(true);
    intro->setMinimumWidth(249);
    intro->setMinimumHeight(57);
    // Only this label's palette changes, so the intro text is navy (0, 0, 128) while the
    // checkboxes keep the default colour.
    QPalette navy = intro->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    intro->setPalette(navy);
    layout->addWidget(intro);

    m_header = new QCheckBox(QStringLiteral("Tabellen&kopf verwenden ?"), this);
    m_header->setObjectName(QStringLiteral("TableHeaderCheckBox"));
    // The header line is on at first, and the other two options start off; the widgets outlive
    // hiding, so these states carry over between showings.
    m_header->setChecked(true);
    m_onlyMarked = new QCheckBox(QStringLiteral("nur &markierte Daten exportieren?"), this);
    m_onlyMarked->setObjectName(QStringLiteral("OnlyMarkedCheckBox"));
    m_trim = new QCheckBox(QStringLiteral("Leerzeichen &entfernen (Trim)?"), this);
    m_trim->setObjectName(QStringLiteral("TrimCheckBox"));
    layout->addWidget(m_header);
    layout->addWidget(m_onlyMarked);
    layout->addWidget(m_trim);

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("CheckListBox1"));
    // Stretch factor 1 gives the field list all the height the window gains when it is enlarged.
    layout->addWidget(m_fields, 1);

    // RightEdge puts a stretch before the edit, so the delimiter edit sits at the row's right end;
    // it starts as ";".
    m_delimiter = addDelimiterRow(this, layout, QStringLiteral("Label1"),
                                  QStringLiteral("&Trennzeichen (Delimiter)"),
                                  QStringLiteral("Edit1"), EditPlace::RightEdge);

    // Windows-1252 is what older programs read; UTF-8 keeps every character.
    auto* encodingCaption = new QLabel(QStringLiteral("Ko&dierung"), this);
    encodingCaption->setObjectName(QStringLiteral("EncodingLabel"));
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("EncodingComboBox"));
    // The item data holds the enum as an int, which OKBitBtnClick casts back; the items' order
    // decides which encoding is preselected (the first, Windows-1252).
    m_encoding->addItem(QStringLiteral("Windows-1252 (ANSI)"),
                        QVariant::fromValue(int(TextExport::Encoding::Windows1252)));
    m_encoding->addItem(QStringLiteral("UTF-8"),
                        QVariant::fromValue(int(TextExport::Encoding::Utf8)));
    encodingCaption->setBuddy(m_encoding);
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(encodingCaption);
    encodingRow->addStretch();
    encodingRow->addWidget(m_encoding);
    layout->addLayout(encodingRow);

    // Values quoted where needed, so other programs and the import read them back whole;
    // padding and the choice of encoding do not apply.
    m_csv = new QCheckBox(QStringLiteral("C&SV (RFC 4180, UTF-8)"), this);
    m_csv->setObjectName(QStringLiteral("CsvCheckBox"));
    layout->addWidget(m_csv);
    // Disabling only greys the controls out; their checked state and current item are still copied
    // into the options when CSV is chosen.
    connect(m_csv, &QCheckBox::toggled, this, [this](bool csv) {
        m_trim->setEnabled(!csv);
        m_encoding->setEnabled(!csv);
    });

    auto* buttons = new QHBoxLayout;
    auto* ok = defaultIconButton(this, QStyle::SP_DialogOkButton, QStringLiteral("OK"),
                                 QStringLiteral("OKBitBtn"));
    auto* abort = iconButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"),
                             QStringLiteral("AbortBitBtn"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TAsciiForm::OKBitBtnClick);
    // Cancel closes through reject without reading any option.
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
}

void TAsciiForm::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only a show() from the program refills the list, so the user's unchecked fields
    // survive the others.
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void TAsciiForm::FormActivate() {
    // Clearing first keeps no fields from a table that was active at an earlier showing; with no
    // active table the list stays empty, and OK then passes no fields.
    m_fields->clear();
    const Table* table = m_context.activeTable();
    if (!table)
        return;
    for (const FieldDef& field : table->fields()) {
        auto* item = new QListWidgetItem(field.name, m_fields);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    // Selects the first field so that keyboard navigation in the list starts at the top.
    if (m_fields->count() > 0)
        m_fields->setCurrentRow(0);
}

// The save dialog with the export's filter; a name without extension gets ".csv".
QString TAsciiForm::askFileName() {
    return askExportFileName(m_context.dialogs,
                             QStringLiteral("Trennzeichen getrennte Datei (*.csv)"),
                             QStringLiteral("csv"));
}

void TAsciiForm::OKBitBtnClick() {
    TextExport::Options options;
    // Fields are collected in list order, which is the table's field order; unchecked fields are
    // left out.
    for (int i = 0; i < m_fields->count(); ++i)
        if (m_fields->item(i)->checkState() == Qt::Checked)
            options.fields.append(m_fields->item(i)->text());
    options.header = m_header->isChecked();
    options.onlyMarked = m_onlyMarked->isChecked();
    options.trim = m_trim->isChecked();
    options.delimiter = m_delimiter->text();
    options.encoding = static_cast<TextExport::Encoding>(m_encoding->currentData().toInt());
    options.csv = m_csv->isChecked();
    // A QuillonError or std::exception thrown inside ends this block with an error box; the result
    // of runGuarded is not checked, so the record count and accept below follow an error too.
    runGuarded(m_context.dialogs, [&] {
        Table* table = m_context.activeTable();
        if (!table || !table->isOpen())
            throw QuillonError(UiTexts::needsDatabase());
        TextExport::Result result;
        {
            WaitCursor wait;
            m_context.runClearingStatus([&] {
                result = TextExport::ExportText(
                    *table, options,
                    [this] {
                        // The hourglass would stand over the file dialog.
                        QApplication::restoreOverrideCursor();
                        const QString path = askFileName();
                        QApplication::setOverrideCursor(Qt::WaitCursor);
                        return path;
                    },
                    [this](const QString& text) { m_context.status.setStatusText(text); });
            });
        }
        // The box appears only when replacementNote gives text; with 1 record it reads "1
        // Datensatz exportiert.", with 5 records "5 Datensätze exportiert.", and the note follows
        // after a blank line.
        if (const QString note = TextExport::replacementNote(result); !note.isEmpty())
            m_context.dialogs.information(QStringLiteral("%1 %2 exportiert.\n\n%3")
                                              .arg(result.records)
                                              .arg(result.records == 1
                                                       ? QStringLiteral("Datensatz")
                                                       : QStringLiteral("Datensätze"),
                                                   note));
    });
    // The status line goes back to the record count after the callback's progress texts, and then
    // the window closes with accept.
    m_context.status.showRecordCount();
    accept();
}
