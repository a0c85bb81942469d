#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class WindowContext;

// A small wizard page: the wizard picture, a question and two choices, with help, cancel
// and "Weiter". Neither choice is checked at first; the choice stays between showings.
class TwoChoiceWizard : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Upper, Lower };

    Choice choice() const;

public slots:
    void WeiterBitBtnClick();
    void HilfeBitBtnClick();

protected:
    struct Texts {
        QString caption;
        QString upperName;
        QString upperText;
        QString lowerName;
        QString lowerText;
        QSize clientSize;
    };
    TwoChoiceWizard(const WindowContext& context, const Texts& texts, QWidget* parent);

private:
    const WindowContext& m_context;
    QRadioButton* m_upper = nullptr;
    QRadioButton* m_lower = nullptr;
};
