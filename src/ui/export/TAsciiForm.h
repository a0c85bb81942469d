#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class WindowContext;

// The text export window: which fields, header line, only the marked records, trimmed or
// padded values, the delimiter and the file's encoding; "OK" asks for the file and writes
// it, and says so when characters had to be written as "?". "CSV (RFC 4180, UTF-8)" writes
// values quoted where needed instead, as spreadsheets read them. The choices stay
// between showings; the field list is filled anew, every field checked.
class TAsciiForm : public QDialog {
    Q_OBJECT
public:
    explicit TAsciiForm(const WindowContext& context, QWidget* parent = nullptr);

public slots:
    void OKBitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    QString askFileName();

    const WindowContext& m_context;
    QCheckBox* m_header = nullptr;
    QCheckBox* m_onlyMarked = nullptr;
    QCheckBox* m_trim = nullptr;
    QListWidget* m_fields = nullptr;
    QLineEdit* m_delimiter = nullptr;
    QComboBox* m_encoding = nullptr;
    QCheckBox* m_csv = nullptr;
};
