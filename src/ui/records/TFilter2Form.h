#pragma once

#include <QDialog>

class QLineEdit;
class WindowContext;

// Marks every record of the open table, from the current one on, in which any field
// contains a text. Created once; keeps its text between showings.
class TFilter2Form : public QDialog {
    Q_OBJECT
public:
    explicit TFilter2Form(const WindowContext& context, QWidget* parent = nullptr);

public slots:
    void MarkByText();
    void Edit1Change();

signals:
    // Records were marked while the window stays open; the count shown may have changed.
    void marked();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const WindowContext& m_context;
    QLineEdit* m_edit = nullptr;
};
