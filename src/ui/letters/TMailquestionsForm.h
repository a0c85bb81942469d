#pragma once

#include "ui/letters/WizardPage.h"

class TOpenOrNewForm;

// Page 1 of the letter wizard: how many marked records the serial letter is for.
class TMailquestionsForm : public WizardPage {
    Q_OBJECT
public:
    TMailquestionsForm(const WindowContext& context, TOpenOrNewForm& next, QWidget* parent);

    // The number of marked records the next showing names.
    void setMarkedCount(int count) { m_markedCount = count; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void WeiterBitBtnClick();

    TOpenOrNewForm& m_next;
    QLabel* m_count;
    int m_markedCount = 0;
};
