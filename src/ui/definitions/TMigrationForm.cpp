/*
 * Builds and drives the transfer dialog. On each showing both database lists are filled from the
 * catalogue and the target is fixed to the session's current database. Picking a source rebuilds
 * one mapping row per further target field, each a choice between "Nichts" and the source's
 * captions. Start collects the row choices, counts the source records, asks for confirmation and
 * runs Transfer::run into the session's active table, updating the progress bar and status as it
 * reports. m_closeAllowed gates every close through done(), and hiding the window deletes the rows
 * again.
 */
#include "ui/definitions/TMigrationForm.h"

#include "core/definitions/DatabaseSession.h"
#include "core/definitions/Databases.h"
#include "core/definitions/Descriptors.h"
#include "core/definitions/Transfer.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Shell.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"
#include "core/foundations/UserDialogs.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Mapped row i is laid out as line kFirstMappedLine + i, so its combo sits at y = kRowHeight * (9
// + i) - 320 = 40 * (i + 1). Row 0 is at 40 and row 1 at 80, just below the caption label at y 10.
constexpr int kFirstMappedLine = 9;
constexpr int kRowHeight = 40;
// Width of each row's label, which starts at x 32 + kChoiceWidth = 192. The row area is therefore
// 32 + 160 + 360 + 10 = 562 wide.
constexpr int kLabelWidth = 360;
// Wide enough for the longer standard captions ("Ansprechpartner") in the closed box.
constexpr int kChoiceWidth = 160;

} // namespace

TMigrationForm::TMigrationForm(UserDialogs& dialogs, Shell& shell, const Folders& folders,
                               const ProductConfig& config, DatabaseSession& session,
                               QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_shell(shell), m_folders(folders), m_config(config),
      m_session(session) {
    initToolWindow(*this, QStringLiteral("MigrationForm"), QStringLiteral("Transfer"));
    auto* layout = new QVBoxLayout(this);

    auto* top =
        new QLabel(QStringLiteral("Übernahme von Daten aus einer anderen Brevix Datenbank"), this);
    top->setObjectName(QStringLiteral("TopLabel"));
    QFont bold = top->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    top->setFont(bold);
    layout->addWidget(top);

    auto* choice = new QGridLayout;
    auto* sourceLabel = new QLabel(QStringLiteral("Quell-Datenbank"), this);
    sourceLabel->setObjectName(QStringLiteral("Label3"));
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("ComboBox1"));
    m_source->setMaxVisibleItems(40);
    // The placeholder shows while no source is chosen, which is index -1 as set in FormShow.
    m_source->setPlaceholderText(QStringLiteral("Quell-Datenbank auswählen"));
    m_source->setMinimumContentsLength(24);
    auto* arrow = new QLabel(QStringLiteral("----->"), this);
    arrow->setObjectName(QStringLiteral("Label1"));
    QFont large = arrow->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.6);
    arrow->setFont(large);
    auto* targetLabel = new QLabel(QStringLiteral("Ziel-Datenbank"), this);
    targetLabel->setObjectName(QStringLiteral("Label4"));
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("ComboBox2"));
    m_target->setMinimumContentsLength(24);
    choice->addWidget(sourceLabel, 0, 0);
    choice->addWidget(targetLabel, 0, 2);
    choice->addWidget(m_source, 1, 0);
    choice->addWidget(arrow, 1, 1);
    choice->addWidget(m_target, 1, 2);
    layout->addLayout(choice);
    // Only the source box is connected. The target is disabled and set in FormShow, and its rows
    // are rebuilt from ComboBox1Change.
    connect(m_source, &QComboBox::activated, this,
            [this] { runGuarded(m_dialogs, [&] { ComboBox1Change(); }); });

    auto* group = new QGroupBox(QStringLiteral("Zu übernehmende Datensätze"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QHBoxLayout(group);
    m_all = new QRadioButton(QStringLiteral("Alle Datensätze"), group);
    m_all->setObjectName(QStringLiteral("AlleRadioButton"));
    m_all->setChecked(true);
    m_marked = new QRadioButton(QStringLiteral("Nur markierte Datensätze"), group);
    m_marked->setObjectName(QStringLiteral("SeletctierteRadioButton"));
    groupLayout->addWidget(m_all);
    groupLayout->addWidget(m_marked);
    groupLayout->addStretch();
    layout->addWidget(group);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    // The row area has no layout: rows are placed by fixed geometry, so its size is set by hand
    // here, in removeRows and in ComboBox2Change. The scroll area scrolls once the area outgrows
    // the view.
    m_rowArea = new QWidget;
    m_rowArea->setObjectName(QStringLiteral("ScrollBox1Contents"));
    auto* mapLabel = new QLabel(QStringLiteral("Zuordnung der Felder:"), m_rowArea);
    mapLabel->setObjectName(QStringLiteral("Label2"));
    mapLabel->move(8, 10);
    m_rowArea->setFixedSize(32 + kChoiceWidth + kLabelWidth + 10, kRowHeight);
    scroll->setWidget(m_rowArea);
    scroll->setMinimumHeight(260);
    layout->addWidget(scroll, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    layout->addWidget(m_progress);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(m_status);

    auto* buttons = new QHBoxLayout;
    m_start = defaultIconButton(this, QStyle::SP_MediaPlay, QStringLiteral("Start"),
                                QStringLiteral("StartBitBtn"));
    QPushButton* help = iconButton(this, QStyle::SP_DialogHelpButton, QStringLiteral("Hilfe"),
                                   QStringLiteral("HilfeBitBtn"));
    m_abort = iconButton(this, QStyle::SP_DialogCancelButton, QStringLiteral("Abbrechen"),
                         QStringLiteral("AbortBitBtn"));
    buttons->addWidget(m_start);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_abort);
    layout->addLayout(buttons);
    connect(m_start, &QPushButton::clicked, this, [this] { StartBitBtnClick(); });
    // helpDir and helpPage are joined as they are. A false return from the shell only brings up
    // the browser notice.
    connect(help, &QPushButton::clicked, this, [this] {
        if (!m_shell.open(m_folders.helpDir + m_config.helpPage))
            m_dialogs.notice(QStringLiteral("Unable to start internet browser! Make sure you have "
                                            "it properly set-up on your system!"));
    });
    connect(m_abort, &QPushButton::clicked, this, [this] {
        // The flag must be set before reject(), or done() ignores the close.
        m_closeAllowed = true;
        reject();
    });
    // The window is at least 640 by 520, and larger if the layout needs more.
    resize(sizeHint().expandedTo(QSize(640, 520)));
}

// reject(), from Escape or the title bar's close, ends in done() too, so while m_closeAllowed is
// false every way of closing is ignored.
void TMigrationForm::done(int result) {
    // The window closes only after a transfer ran or "Abbrechen" was pressed.
    if (!m_closeAllowed)
        return;
    QDialog::done(result);
}

void TMigrationForm::showEvent(QShowEvent* event) {
    // FormShow runs before the base showEvent, so the lists are refilled on every showing.
    runGuarded(m_dialogs, [&] { FormShow(); });
    QDialog::showEvent(event);
}

void TMigrationForm::hideEvent(QHideEvent* event) {
    // Rows built for the last source are deleted on hiding, so each showing starts with only the
    // caption line.
    FormHide();
    QDialog::hideEvent(event);
}

void TMigrationForm::FormShow() {
    m_progress->setValue(0);
    m_sourceProfile.clear();
    m_targetProfile.clear();
    m_source->clear();
    m_target->clear();
    // Both boxes get the catalogue entries in the same order, so a combo index is also an index
    // into Databases::entries. tableListOfEntry relies on this.
    for (const Databases::Entry& entry : Databases::entries(m_catalogueLines)) {
        m_source->addItem(entry.displayName);
        m_target->addItem(entry.displayName);
    }
    const QList<Databases::Entry> entries = Databases::entries(m_catalogueLines);
    // The loop does not stop at a match: if several entries have the current table list (compared
    // with SameTextIgnoringCase), the last of them becomes the target.
    for (int e = 0; e < entries.size(); ++e)
        if (SameTextIgnoringCase(entries[e].tableList, m_session.currentTableList()))
            m_target->setCurrentIndex(e);
    // The target is only shown, never chosen by the user. It stays on the open database, whose
    // active table StartBitBtnClick appends to.
    m_target->setEnabled(false);
    // No source is selected, so the placeholder shows and Start stays disabled until one is
    // picked.
    m_source->setCurrentIndex(-1);
    m_status->clear();
    m_start->setEnabled(false);
}

void TMigrationForm::FormHide() {
    removeRows();
    m_sourceProfile.clear();
    m_targetProfile.clear();
}

QString TMigrationForm::tableListOfEntry(int entry) const {
    const QList<Databases::Entry> entries = Databases::entries(m_catalogueLines);
    // Index -1 (nothing chosen), or any index past the catalogue, gives an empty table list.
    return entry >= 0 && entry < entries.size() ? entries[entry].tableList : QString();
}

void TMigrationForm::removeRows() {
    for (const Row& row : std::as_const(m_rows)) {
        delete row.combo;
        delete row.label;
    }
    m_rows.clear();
    // The area goes back to one row height, where only the "Zuordnung der Felder:" label remains.
    m_rowArea->setFixedHeight(kRowHeight);
}

void TMigrationForm::ComboBox2Change() {
    const QString tableList = tableListOfEntry(m_target->currentIndex());
    QStringList profile =
        TextFile::readLines(DescriptorPaths::profileForTableList(m_folders.dataDir, tableList));
    removeRows();
    m_targetProfile = profile;
    // Transfer::mappingFieldNames and mappingCaptions must return lists of equal length for the
    // target profile, since captions[i] labels row i.
    const QStringList names = Transfer::mappingFieldNames(m_targetProfile);
    const QStringList captions = Transfer::mappingCaptions(m_targetProfile);
    for (int i = 0; i < names.size(); ++i) {
        const int k = kFirstMappedLine + i;
        auto* combo = new QComboBox(m_rowArea);
        combo->setObjectName(QStringLiteral("Combo_") + names[i]);
        combo->setMaxVisibleItems(40);
        // Row i is placed at y = 40 * (i + 1). Its label, at 318 instead of 320, sits two pixels
        // lower than the combo.
        combo->setGeometry(22, kRowHeight * k - 320, kChoiceWidth, combo->sizeHint().height());
        auto* label = new QLabel(m_rowArea);
        label->setObjectName(QStringLiteral("Label_") + names[i]);
        label->setText(QStringLiteral("----->  wird übernommen in das Feld \"") + captions[i] +
                       u'"');
        label->setGeometry(32 + kChoiceWidth, kRowHeight * k - 318, kLabelWidth,
                           combo->sizeHint().height());
        combo->show();
        label->show();
        m_rows.append({combo, label});
    }
    // Choices come from m_sourceProfile as it stands. It is empty after FormShow, which gives only
    // "Nichts", and ComboBox1Change fills the rows again once the new source is read.
    fillRowChoices();
    // The height is 40 * (9 + n) - 320 + 10 = 40 * n + 50. For three rows that is 170, enough for
    // the last combo at y 120 plus a margin.
    m_rowArea->setFixedHeight(kRowHeight * (kFirstMappedLine + int(names.size())) - 320 + 10);
}

void TMigrationForm::fillRowChoices() {
    const QStringList captions = Transfer::mappingCaptions(m_sourceProfile);
    for (const Row& row : std::as_const(m_rows)) {
        row.combo->clear();
        // Index 0 is always "Nichts" (no source field), so an index j > 0 names source caption j -
        // 1. StartBitBtnClick reads these indices as the mapping.
        row.combo->addItem(QStringLiteral("Nichts"));
        row.combo->addItems(captions);
        // Every row is reset to "Nichts", so changing the source drops any mapping chosen before.
        row.combo->setCurrentIndex(0);
    }
}

void TMigrationForm::ComboBox1Change() {
    // Start is disabled first, so it stays off on every early return below.
    m_start->setEnabled(false);
    // Rebuilding the rows here discards the choices made for the previous source. This is the only
    // place where the target rows are built.
    ComboBox2Change();
    m_target->setEnabled(false);
    // Copying a database into itself is refused, and Start stays disabled.
    if (m_source->currentIndex() == m_target->currentIndex()) {
        m_dialogs.information(Transfer::identicalMessage());
        return;
    }
    const QString tableList = tableListOfEntry(m_source->currentIndex());
    m_sourceProfile =
        TextFile::readLines(DescriptorPaths::profileForTableList(m_folders.dataDir, tableList));
    fillRowChoices();
    m_start->setEnabled(true);
}

void TMigrationForm::StartBitBtnClick() {
    QList<int> choices;
    bool mapped = false;
    for (const Row& row : std::as_const(m_rows)) {
        // currentIndex() is -1 only for an empty box. Clamping turns it into 0, which means no
        // mapping.
        choices.append(std::max(0, row.combo->currentIndex()));
        mapped = mapped || choices.last() > 0;
    }
    if (!mapped) {
        m_dialogs.information(Transfer::noMappingMessage());
        // The flag is cleared here even if it was set earlier, so after this message the window
        // closes again only by a transfer or "Abbrechen".
        m_closeAllowed = false;
        return;
    }
    bool finished = false;
    bool declined = false;
    runGuarded(m_dialogs, [&] {
        Table* target = m_session.activeTable();
        // This is thrown before anything is counted or asked. The form stays open, since finished
        // and declined stay false.
        if (!target || !target->isOpen())
            throw QuillonError(QStringLiteral("Zuerst Datenbank öffnen!"));
        const QString source = Transfer::sourceTableFile(
            m_folders.dataDir, tableListOfEntry(m_source->currentIndex()));
        const bool markedOnly = m_marked->isChecked();
        qint64 total = 0;
        {
            // The scope ends the wait cursor before the confirm dialog appears.
            WaitCursor wait;
            total = Transfer::countSource(source, markedOnly);
        }
        // The question shows the source's record count (all records or the marked ones only) and
        // both trimmed display names.
        if (!m_dialogs.confirm(Transfer::questionText(total, Trim(m_source->currentText()),
                                                      Trim(m_target->currentText())))) {
            declined = true;
            return;
        }
        // This wait cursor lasts until the lambda returns, so it covers the whole transfer.
        WaitCursor wait;
        m_abort->setEnabled(false);
        // Whatever happens, the window can be closed again afterwards, and the main window
        // shows what was appended before a refused record.
        struct Restore {
            TMigrationForm* form;
            // The destructor runs both on a normal return and during unwinding when Transfer::run
            // throws, so "Abbrechen" is re-enabled and recordsTransferred is emitted either way.
            // It is built only after confirmation, so a declined or refused start emits nothing.
            ~Restore() {
                form->m_abort->setEnabled(true);
                emit form->recordsTransferred();
            }
        } restore{this};
        // choices holds one index per target row, in row order.
        Transfer::run(*target, source, markedOnly, Transfer::fieldPairs(choices),
                      [&](qint64 done, qint64 all) {
                          m_progress->setValue(Transfer::percent(done, all));
                          m_status->setText(Transfer::progressText(done, all));
                          // repaint() draws the status at once, so the text changes while the
                          // transfer is still running.
                          m_status->repaint();
                      });
        // This is reached only when Transfer::run returned without throwing.
        finished = true;
    });
    if (finished) {
        m_closeAllowed = true;
        accept();
    } else if (declined && m_closeAllowed) {
        reject();
    }
}
