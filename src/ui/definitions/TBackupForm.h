#pragma once

#include "core/foundations/ProductConfig.h"

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeView;
class UserDialogs;

// Backs up all databases into a folder the user picks, or restores them from one. Created
// once; the mode is set before each showing. What the main window must do around a restore
// comes back as signals, so the window needs nothing of it.
class TBackupForm : public QDialog {
    Q_OBJECT
public:
    // Both modes begin at startFolder, the user's documents folder (the home folder when
    // there is none).
    TBackupForm(UserDialogs& dialogs, const Folders& folders, const QString& startFolder,
                QWidget* parent = nullptr);

    void setRestoreMode(bool restore) { m_restoreMode = restore; }
    bool restoreMode() const { return m_restoreMode; }
    // The window closes only while this is true; it becomes true once a backup or restore
    // has returned or "Abbrechen" was pressed, and stays so.
    bool closeAllowed() const { return m_closeAllowed; }
    const QString& chosenFolder() const { return m_folder; }
    // Moves the drive box and the folder list to the folder.
    void chooseFolder(const QString& path);

    // What the drive box offers on this system: the home folder and the mounted volumes,
    // each as a caption and a folder.
    static QList<std::pair<QString, QString>> drives();

    void done(int result) override;

signals:
    // A restore is about to replace files: every table of the data folder must be closed.
    void storeReleaseNeeded();
    // The restore has ended; replaced tells whether any file was replaced (the catalogue and
    // the base database are to be read again) or none (what was open opens again).
    void restoreEnded(bool replaced);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormActivate();
    void DriveComboBox1Change(int index);
    void DirectoryListBox1Change();
    void SaveBitBtnClick();
    void AbortBitBtnClick();
    void runBackup();
    void runRestore();
    void setProgress(int percent);

    UserDialogs& m_dialogs;
    Folders m_folders;
    QString m_startFolder;
    QString m_folder;
    bool m_restoreMode = false;
    bool m_closeAllowed = false;

    QLabel* m_doLabel;
    QComboBox* m_drives;
    QTreeView* m_tree;
    QFileSystemModel* m_model;
    QLabel* m_nameLabel;
    QLineEdit* m_nameEdit;
    QListWidget* m_list;
    QProgressBar* m_progress;
    QPushButton* m_save;
};
