/*
 * Runs a dialog that picks a folder and, depending on the restore mode set before exec, writes a
 * backup into a new folder there or restores from a backup folder chosen there. A drive list built
 * from the home folder and the user-visible mounts sets the root of a folder tree, and each change
 * of drive or folder goes through DirectoryListBox1Change, which keeps m_folder and, in restore
 * mode, lists what Backup::describe finds there. The save button runs the work under runGuarded
 * and closes the dialog only once a run finished without an exception or the user aborted; once
 * allowed, closing stays allowed for later uses. A restore is bracketed by storeReleaseNeeded and
 * restoreEnded so the owner can close and reopen its tables.
 */
#include "ui/definitions/TBackupForm.h"

#include "core/definitions/Backup.h"
#include "core/foundations/UserDialogs.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Mounts of the system's own machinery, which hold no user's folders.
bool isSystemMount(const QStorageInfo& volume) {
    const QString root = volume.rootPath();
    // The root file system is never counted as a system mount, though every prefix below would
    // match it.
    if (root == u"/")
        return false;
    // A prefix matches only whole path parts, so "/devices" is not taken for "/dev"; anything
    // under "/run/media/" is kept, as removable media are mounted there.
    for (const char* prefix : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib"})
        if (root == QLatin1StringView(prefix) || root.startsWith(QLatin1StringView(prefix) + u'/'))
            return !root.startsWith(QStringLiteral("/run/media/"));
    const QByteArray type = volume.fileSystemType();
    return type == "tmpfs" || type == "devtmpfs" || type == "proc" || type == "sysfs" ||
           type == "cgroup2" || type == "squashfs";
}

// The drive of a folder: the entry whose folder is the longest beginning of its path.
int driveOf(const QList<std::pair<QString, QString>>& drives, const QString& path) {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString& root = drives[i].second;
        // The root "/" needs its own test, as root plus '/' would give "//", which no clean path
        // starts with.
        const bool inside = path == root || root == u"/" || path.startsWith(root + u'/');
        // The longest root wins: for "/home/u/docs" with drives "/" and "/home/u", the home entry
        // is chosen; with no matching root the result stays -1.
        if (inside && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

} // namespace

TBackupForm::TBackupForm(UserDialogs& dialogs, const Folders& folders, const QString& startFolder,
                         QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_folders(folders), m_startFolder(startFolder) {
    initToolWindow(*this, QStringLiteral("BackupForm"), QStringLiteral("Backup"));
    auto* layout = new QVBoxLayout(this);

    m_doLabel = new QLabel(this);
    m_doLabel->setObjectName(QStringLiteral("DoLabel"));
    QFont bold = m_doLabel->font();
    bold.setBold(true);
    m_doLabel->setFont(bold);
    layout->addWidget(m_doLabel);

    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("DriveComboBox1"));
    // Each item shows its caption and holds its root path as data, which the tree and driveOf read
    // back.
    for (const auto& [caption, root] : drives())
        m_drives->addItem(caption, root);
    layout->addWidget(m_drives);

    m_model = new QFileSystemModel(this);
    // Only folders are listed, and read-only keeps the tree from renaming or moving them.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Only the name column stays; the others are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setMinimumSize(420, 260);
    layout->addWidget(m_tree, 1);

    m_nameLabel = new QLabel(QStringLiteral("Neuer Ordner für das Backup:"), this);
    m_nameLabel->setObjectName(QStringLiteral("DateinameLabel"));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    m_nameLabel->setBuddy(m_nameEdit);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_nameEdit);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    // About two lines high, enough for what a backup folder is described by.
    m_list->setFixedHeight(m_list->fontMetrics().lineSpacing() * 2 + 12);
    layout->addWidget(m_list);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    layout->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    m_save = iconButton(this, QStyle::SP_DialogOkButton, QStringLiteral("Speichern"),
                        QStringLiteral("SaveBitBtn"));
    auto* abort = iconButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"),
                             QStringLiteral("AbortBitBtn"));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(abort);
    layout->addLayout(buttons);

    // activated fires only on a choice by the user, so chooseFolder's own setCurrentIndex does not
    // reset the tree to the drive's root.
    connect(m_drives, &QComboBox::activated, this, &TBackupForm::DriveComboBox1Change);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { DirectoryListBox1Change(); });
    // The list fills in the background; the chosen folder stays in sight meanwhile.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] {
        m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    connect(m_save, &QPushButton::clicked, this, &TBackupForm::SaveBitBtnClick);
    connect(abort, &QPushButton::clicked, this, &TBackupForm::AbortBitBtnClick);
}

QList<std::pair<QString, QString>> TBackupForm::drives() {
    QList<std::pair<QString, QString>> result;
    // The home folder comes first, whatever is mounted; the list is read once, when the dialog is
    // made.
    result.append(
        {QStringLiteral("Persönlicher Ordner (%1)").arg(QDir::homePath()), QDir::homePath()});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || isSystemMount(volume))
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        result.append({name == root ? root : QStringLiteral("%1 (%2)").arg(name, root), root});
    }
    return result;
}

void TBackupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the available area of its screen each time it is shown.
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Each showing starts afresh: the progress is zero, the folder name empty and the texts those
    // of the current mode.
    FormActivate();
}

void TBackupForm::FormActivate() {
    m_progress->setValue(0);
    m_nameEdit->clear();
    if (m_restoreMode) {
        m_doLabel->setText(QStringLiteral("Ordner mit Backup auswählen:"));
        m_save->setText(QStringLiteral("Öffnen"));
    } else {
        m_doLabel->setText(QStringLiteral("Backup soll im folgendem Ordner erstellt werden:"));
        m_save->setText(QStringLiteral("Speichern"));
    }
    m_nameLabel->setVisible(!m_restoreMode);
    m_nameEdit->setVisible(!m_restoreMode);
    m_list->setVisible(m_restoreMode);
    // The start folder is used only while it exists as a folder; otherwise the home folder is.
    const bool known = !m_startFolder.isEmpty() && QFileInfo(m_startFolder).isDir();
    chooseFolder(known ? m_startFolder : QDir::homePath());
}

void TBackupForm::chooseFolder(const QString& path) {
    // Made absolute and clean so driveOf's prefix tests hold, e.g. "/home/u/x/../" becomes
    // "/home/u".
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QList<std::pair<QString, QString>> entries;
    for (int i = 0; i < m_drives->count(); ++i)
        entries.append({m_drives->itemText(i), m_drives->itemData(i).toString()});
    const int drive = driveOf(entries, folder);
    if (drive >= 0 && drive != m_drives->currentIndex())
        m_drives->setCurrentIndex(drive);
    const QString root = drive >= 0 ? entries[drive].second : QStringLiteral("/");
    // setRootPath loads in the background, so the folder's index may fill in later;
    // directoryLoaded then scrolls it back into view.
    m_tree->setRootIndex(m_model->setRootPath(root));
    const QModelIndex index = m_model->index(folder);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_tree->expand(index);
    // Also when the folder was current already: the list shows what is there now.
    DirectoryListBox1Change();
}

void TBackupForm::DriveComboBox1Change(int index) {
    const QString root = m_drives->itemData(index).toString();
    m_tree->setRootIndex(m_model->setRootPath(root));
    m_tree->setCurrentIndex(m_model->index(root));
    DirectoryListBox1Change();
}

void TBackupForm::DirectoryListBox1Change() {
    const QModelIndex current = m_tree->currentIndex();
    // With no folder current, the selected drive's root counts as the chosen folder.
    m_folder = current.isValid() ? m_model->filePath(current) : m_drives->currentData().toString();
    if (!m_restoreMode)
        return;
    m_list->clear();
    // An error from describe is shown by runGuarded and leaves the list empty.
    runGuarded(m_dialogs, [&] { m_list->addItems(Backup::describe(m_folder)); });
}

void TBackupForm::setProgress(int percent) {
    m_progress->setValue(percent);
    // Drawn at once, as the backup or restore calls this while it holds the event loop.
    m_progress->repaint();
}

void TBackupForm::SaveBitBtnClick() {
    if (m_restoreMode) {
        // runGuarded reports whether the run ended without an exception; an early return after a
        // message also counts as such and closes the dialog.
        if (runGuarded(m_dialogs, [&] { runRestore(); }))
            m_closeAllowed = true;
    } else if (runGuarded(m_dialogs, [&] { runBackup(); })) {
        m_closeAllowed = true;
    }
    // Closes unless a first use ended in an error.
    done(QDialog::Accepted);
}

void TBackupForm::AbortBitBtnClick() {
    m_closeAllowed = true;
    reject();
}

// Every close by button or key passes through here, so an error in a first use keeps the dialog
// open for another try.
void TBackupForm::done(int result) {
    if (m_closeAllowed)
        QDialog::done(result);
}

void TBackupForm::closeEvent(QCloseEvent* event) {
    if (m_closeAllowed)
        event->accept();
    else
        event->ignore();
}

void TBackupForm::runBackup() {
    QString target;
    {
        WaitCursor wait;
        target = Backup::prepareTarget(m_folder, m_nameEdit->text());
    }
    // Declining the overwrite is told to the user and ends the run without an error.
    if (Backup::wouldOverwrite(m_folders, target) &&
        !m_dialogs.confirm(Backup::overwriteQuestion())) {
        m_dialogs.information(Backup::notOverwrittenMessage());
        return;
    }
    Backup::Outcome outcome;
    {
        WaitCursor wait;
        outcome = Backup::backup(m_folders, target, [this](int percent) { setProgress(percent); });
    }
    // Both outcomes give the same message, as an information when complete and as an error
    // otherwise.
    if (outcome.complete())
        m_dialogs.information(Backup::backupMessage(outcome));
    else
        m_dialogs.error(Backup::backupMessage(outcome));
}

void TBackupForm::runRestore() {
    const QString source = m_folder;
    // A folder that holds no backup stops the restore before anything is closed.
    if (!Backup::isBackupFolder(source)) {
        m_dialogs.information(Backup::noBackupMessage());
        return;
    }
    if (!m_dialogs.confirm(Backup::restoreQuestion()))
        return;
    Backup::Outcome outcome;
    {
        WaitCursor wait;
        // Emitted before any file is replaced, so the owner can release its open tables.
        emit storeReleaseNeeded();
        try {
            outcome =
                Backup::restore(m_folders, source, [this](int percent) { setProgress(percent); });
        } catch (...) {
            // When the restore fails, the owner is told nothing was replaced, so it can reopen
            // what it had, before the error goes on.
            emit restoreEnded(false);
            throw;
        }
        // replaced is true when at least one file was copied, e.g. 0 copied gives false.
        emit restoreEnded(outcome.copied > 0);
    }
    if (outcome.complete())
        m_dialogs.information(Backup::restoreMessage(outcome));
    else
        m_dialogs.error(Backup::restoreMessage(outcome));
}
