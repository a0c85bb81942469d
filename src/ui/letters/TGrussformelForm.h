/*
 * Declares a dialog that keeps salutation terms and their formulas in two parallel lists of line
 * edits, with a show handler and an OK handler.
 */
#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class WindowContext;

// Edits the eight pairs salutation term -> formula of Grussformel.txt.
class TGrussformelForm : public QDialog {
    Q_OBJECT
public:
    TGrussformelForm(const WindowContext& context, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void OKBitBtnClick();

    const WindowContext& m_context;
    QList<QLineEdit*> m_terms;
    QList<QLineEdit*> m_formulas;
};
