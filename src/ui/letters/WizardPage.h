#pragma once

#include <QDialog>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WindowContext;

// What the three letter-wizard pages share: the wizard picture at the left, their texts
// beside it, a line, and the buttons below.
class WizardPage : public QDialog {
    Q_OBJECT
public:
    WizardPage(const WindowContext& context, const QString& caption, QWidget* parent);

protected:
    QLabel* addText(const QString& objectName, const QString& text, bool bold, int spaceAbove = 0);
    QPushButton* addButton(const QString& objectName, const QString& text);
    QPushButton* addNextButton(const QString& objectName);
    // Lays the window out at no less than its design size.
    void finish(const QSize& designSize);

    // Opens the help page, as every help button of the wizard does.
    void openHelp();

    const WindowContext& m_context;
    QVBoxLayout* m_texts;
    QBoxLayout* m_buttons;
};
