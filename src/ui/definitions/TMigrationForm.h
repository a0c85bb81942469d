#pragma once

#include "core/foundations/ProductConfig.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class DatabaseSession;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;
class Shell;
class UserDialogs;

// Copies the records of another database into the open one: the source is chosen, the
// target's further fields are mapped to the source's, and every source record (all or the
// marked ones) becomes a new record of the open table. Created once: whether the window may
// close without a transfer (after one ran or "Abbrechen" was pressed) stays between showings.
class TMigrationForm : public QDialog {
    Q_OBJECT
public:
    TMigrationForm(UserDialogs& dialogs, Shell& shell, const Folders& folders,
                   const ProductConfig& config, DatabaseSession& session,
                   QWidget* parent = nullptr);

    // The catalogue the source and target lists are built from; set before showing.
    void setCatalogueLines(const QStringList& lines) { m_catalogueLines = lines; }
    bool closeAllowed() const { return m_closeAllowed; }

    void done(int result) override;

signals:
    // Records were appended to the open table (also when the transfer stopped midway).
    void recordsTransferred();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        QComboBox* combo;
        QLabel* label;
    };

    void FormShow();
    void FormHide();
    void ComboBox1Change();
    void ComboBox2Change();
    void StartBitBtnClick();
    void removeRows();
    void fillRowChoices();
    QString tableListOfEntry(int entry) const;

    UserDialogs& m_dialogs;
    Shell& m_shell;
    Folders m_folders;
    ProductConfig m_config;
    DatabaseSession& m_session;
    QStringList m_catalogueLines;
    QStringList m_sourceProfile;
    QStringList m_targetProfile;
    QList<Row> m_rows;
    bool m_closeAllowed = false;

    QComboBox* m_source;
    QComboBox* m_target;
    QRadioButton* m_all;
    QRadioButton* m_marked;
    QWidget* m_rowArea;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPushButton* m_start;
    QPushButton* m_abort;
};
