#pragma once

#include "core/foundations/ProductConfig.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class UserDialogs;

// Asks for the name of a new database and the captions of its extra columns. Created once,
// so the name and the columns typed last stay for the next use. Closing with OK is refused
// while the name is blank or its folded form is taken in the data folder.
class TNewDatabaseForm : public QDialog {
    Q_OBJECT
public:
    TNewDatabaseForm(UserDialogs& dialogs, const Folders& folders, QWidget* parent = nullptr);

    // The name as typed, blanks included, and the base name of the new database's files.
    const QString& typedName() const { return m_typedName; }
    const QString& foldedName() const { return m_foldedName; }
    // One caption per line of the extra-column list, as typed.
    QStringList extraColumns() const;

    void done(int result) override;

private:
    void BitBtn1Click();
    bool FormCloseQuery();

    UserDialogs& m_dialogs;
    Folders m_folders;
    QString m_typedName;
    QString m_foldedName;
    QLineEdit* m_name;
    QPlainTextEdit* m_columns;
};
