#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class UserDialogs;

// Lists the databases of the catalogue to open one (open mode) or delete one (delete mode).
// Created once: the choice made last stays (chosenTableList) until another is made.
class TSelectDatabaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDatabaseForm(UserDialogs& dialogs, QWidget* parent = nullptr);

    void setCatalogueLines(const QStringList& lines) { m_catalogueLines = lines; }
    void setDeleteMode(bool on) { m_deleteMode = on; }
    bool deleteMode() const { return m_deleteMode; }
    // The table list of the entry chosen last; empty until a first choice.
    const QString& chosenTableList() const { return m_chosenTableList; }

signals:
    // Delete mode: the user chose this database and pressed "Löschen".
    void deleteChosen(const QString& tableList);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    bool selectionChecked();
    void ListBox1DblClick();
    void OpenBitBtnClick();
    void DeleteBitBtnClick();
    void recordChoice();

    UserDialogs& m_dialogs;
    QStringList m_catalogueLines;
    bool m_deleteMode = false;
    QString m_chosenTableList;
    QLabel* m_topLabel;
    QListWidget* m_list;
    QPushButton* m_open;
    QPushButton* m_delete;
};
