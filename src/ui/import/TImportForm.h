#pragma once

#include "core/import/ImportPreview.h"

#include <QDialog>

class ImportPreviewPanel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class WindowContext;

// The import window: one mapping entry (source column number) per field of the open
// database, the delimiter set and help links; "Starte Import" asks for the file and imports
// it into the open table. The entries are built each time the window is shown, all at "0".
// A text file is first shown in a preview of its first records as the mapping and the rules
// (classic or CSV, header line, tab) would import them; "Importieren" writes them.
class TImportForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportForm(const WindowContext& context, QWidget* parent = nullptr);

    // Shows the preview of the file; returns false, as the window stays for "Importieren".
    bool ImportCVS(const QString& fileName);
    // Imports the file of the preview; false when the import failed and the error was shown.
    bool importPreviewed();
    bool ImportDataBase(const QString& fileName);

public slots:
    void ImportBitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void FormHide();
    QLabel* link(const QString& name, const QString& text, const QString& page);
    QList<TextImport::MappingEntry> mapping() const;
    TextImport::ReadOptions readOptions() const;
    void refreshPreview();
    void closePreview();

    const WindowContext& m_context;
    QLineEdit* m_delimiter = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    QWidget* m_entries = nullptr;
    QStringList m_entryFields;
    QStringList m_entryCaptions;
    QCheckBox* m_tab = nullptr;
    QCheckBox* m_csv = nullptr;
    QCheckBox* m_header = nullptr;
    ImportPreviewPanel* m_preview = nullptr;
    QString m_previewFile;
    // The sampled records, read again only when the file or the rules change.
    TextImport::Sample m_sample;
    QString m_sampleKey;
};
