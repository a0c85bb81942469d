#pragma once

#include "ui/foundations/TwoChoiceWizard.h"

// Asks which kind of source to import from: a database or text file (upper choice) or the
// address book (lower choice).
class TWizardImportForm : public TwoChoiceWizard {
    Q_OBJECT
public:
    TWizardImportForm(const WindowContext& context, QWidget* parent = nullptr);

    bool databaseChosen() const { return choice() == Choice::Upper; }
    bool addressBookChosen() const { return choice() == Choice::Lower; }
};
