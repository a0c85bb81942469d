#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace TextImport {
struct Preview;
}

// The records of a chosen file as they would arrive in the target fields, shown before
// anything is written, with "Importieren" and "Abbrechen".
class ImportPreviewPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecords = 5;

    explicit ImportPreviewPanel(QWidget* parent = nullptr);

    void showPreview(const QString& fileName, const TextImport::Preview& preview, qint64 lines);
    // Why there is nothing to show (a file that is not text, a column that is no number); the
    // import button is off until it is mended.
    void showProblem(const QString& fileName, const QString& message);

signals:
    void importClicked();
    void cancelClicked();

private:
    QLabel* m_file = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_import = nullptr;
};
