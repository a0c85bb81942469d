/*
 * The address-book dialog lists the entries of a reader opened through AddressBook::open, one
 * checkable row each, and fills a property table model for the current row. A non-spontaneous show
 * runs FormShow, which finds the book and loads it, and a non-spontaneous hide runs FormClose,
 * which empties the list, entries, properties and reader. loadAddressBook stores the reader and
 * entries only after every row is built, and each row keeps its index into m_entries under
 * kEntryRole. Selection and import use that index to map rows back to entries, and the import
 * callback unchecks rows by their position among the checked ones.
 */
#include "ui/import/TWabForm.h"

#include "core/foundations/SystemInfo.h"
#include "core/import/AddressBookImport.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"
#include "ui/foundations/WindowContext.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// The current entry's properties, produced row by row as the view asks for them.
class AddressBookPropertyModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset brackets the swap, so attached views drop their old rows before the list changes.
    // An empty list clears the table.
    void setProperties(QList<AddressBookProperty> properties) {
        beginResetModel();
        m_properties = std::move(properties);
        endResetModel();
    }
    // The table is flat: only the invisible root has rows, one per property.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_properties.size());
    }
    // There are three columns: the row index, the property name and the property value.
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    // Only display text is supplied. Column 0 shows the row number itself, so row 2 shows "2", and
    // every column past 1 shows the value.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const AddressBookProperty& property = m_properties[index.row()];
        switch (index.column()) {
        case 0:
            return QString::number(index.row());
        case 1:
            return property.name;
        default:
            return property.value;
        }
    }
    // Only horizontal headers get titles, and section indexes the three-entry array, which matches
    // columnCount. Vertical headers get no text from this model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const titles[] = {"Index", "Prop ID", "Prop value"};
        return QString::fromLatin1(titles[section]);
    }

private:
    QList<AddressBookProperty> m_properties;
};

namespace {

// Column 0 of each tree row holds its index into m_entries under this role. loadAddressBook sets
// it, and selectItem and ImportButtonClick read it.
constexpr int kEntryRole = Qt::UserRole;

QPushButton* button(QWidget* parent, const QString& text, const QString& name) {
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    return result;
}

} // namespace

TWabForm::TWabForm(const WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    initToolWindow(*this, QStringLiteral("WabForm"), QStringLiteral("Outlook Express Addressbook"),
                   {}, QSize(300, 200));
    resize(476, 478);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 8);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("AdrBookListView"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Email address"), QStringLiteral("Home page")});
    // The list is flat and read-only, with one row selected at a time. The check boxes still
    // toggle because each item is made user-checkable.
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setSectionsClickable(false);
    m_list->setColumnWidth(0, 130);
    m_list->setColumnWidth(1, 180);
    m_list->setColumnWidth(2, 140);
    m_list->setMinimumSize(200, 100);
    layout->addWidget(m_list, 1);

    m_properties = new AddressBookPropertyModel(this);
    m_details = new QTableView(this);
    m_details->setObjectName(QStringLiteral("DetailListView"));
    m_details->setModel(m_properties);
    m_details->setVisible(false);

    auto* buttons = new QHBoxLayout;
    auto* all = button(this, QStringLiteral("Alle auswählen"), QStringLiteral("AlleButton"));
    auto* import = button(this, QStringLiteral("Ausgewählte Adressen importieren"),
                          QStringLiteral("ImportButton"));
    auto* otherFile = button(this, QStringLiteral("Andere Datei…"), QStringLiteral("DateiButton"));
    otherFile->setToolTip(QStringLiteral("Ein anderes Adressbuch lesen: eine vCard-Datei (.vcf), "
                                         "abook.sqlite oder contacts.db"));
    auto* otherFolder = button(this, QStringLiteral("Ordner…"), QStringLiteral("OrdnerButton"));
    otherFolder->setToolTip(QStringLiteral("Einen Ordner mit vCard-Dateien lesen"));
    auto* close = button(this, QStringLiteral("Schließen"), QStringLiteral("CloseButton"));
    buttons->addWidget(all);
    buttons->addWidget(import);
    buttons->addWidget(otherFile);
    buttons->addWidget(otherFolder);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(all, &QPushButton::clicked, this, &TWabForm::AlleButtonClick);
    connect(import, &QPushButton::clicked, this, &TWabForm::ImportButtonClick);
    connect(close, &QPushButton::clicked, this, &TWabForm::CloseButtonClick);
    connect(otherFile, &QPushButton::clicked, this, &TWabForm::OtherFileClick);
    connect(otherFolder, &QPushButton::clicked, this, &TWabForm::OtherFolderClick);
    // A change of current row refills the property model. The setCurrentItem(nullptr) at the end
    // of a load sends a null item here, which leaves the properties empty.
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { selectItem(item); });
}

TWabForm::~TWabForm() = default;

// Only non-spontaneous events, those raised by the application's own show, hide or exec, reload or
// clear the book. Window-system events such as restoring a minimized window leave the list as it
// is.
void TWabForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TWabForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormClose();
}

// The address book is looked for each time the window is shown, so a changed setting or a
// newly set-up mail client counts at once. When none is found the window stays, so that
// another file or folder can be chosen.
void TWabForm::FormShow() {
    // The flag is cleared so that the closing note only follows an import made during this
    // showing.
    m_imported = false;
    loadAddressBook(SystemInfo::findAddressBook(m_context.folders.programDir +
                                                QStringLiteral("Serienbrief.ini")));
}

void TWabForm::FormClose() {
    // The entries are cleared together with the rows, so no index stored in a row can reach a
    // stale entry.
    m_list->clear();
    m_entries.clear();
    m_properties->setProperties({});
    m_reader.reset();
}

bool TWabForm::loadAddressBook(const QString& source) {
    // Clearing first means a failed load leaves an empty list and no reader. selectItem then
    // returns at once.
    FormClose();
    // runGuarded shows any failure through the dialogs and returns false. m_reader and m_entries
    // are only assigned at the very end, after every item has been built and added.
    return runGuarded(m_context.dialogs, [&] {
        WaitCursor wait;
        std::unique_ptr<AddressBookReader> reader =
            AddressBook::open(source, AddressBook::workingCopyFolder());
        QList<AddressBookEntry> entries = reader->entries();
        QList<QTreeWidgetItem*> items;
        items.reserve(entries.size());
        const QBrush grey(Qt::gray);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const AddressBookEntry& entry = entries[i];
            auto* item = new QTreeWidgetItem({entry.displayName, entry.email, entry.homePage});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                           Qt::ItemNeverHasChildren);
            item->setCheckState(0, Qt::Unchecked);
            // The entry's position i is stored as a number. For example, the third entry holds 2,
            // and that maps the row back to m_entries[2].
            item->setData(0, kEntryRole, qlonglong(i));
            // Distribution lists are greyed in all three columns but stay checkable.
            if (entry.kind == AddressBookEntry::Kind::List)
                for (int column = 0; column < 3; ++column)
                    item->setForeground(column, grey);
            items.append(item);
        }
        m_list->addTopLevelItems(items);
        // With no current row, the detail table stays empty until the user picks one.
        m_list->setCurrentItem(nullptr);
        m_reader = std::move(reader);
        m_entries = std::move(entries);
    });
}

// The properties are cleared first, so a null item, a missing reader or a failed read all leave
// the table empty. A read failure is shown by runGuarded.
void TWabForm::selectItem(QTreeWidgetItem* item) {
    m_properties->setProperties({});
    if (!item || !m_reader)
        return;
    const qsizetype index = item->data(0, kEntryRole).toLongLong();
    runGuarded(m_context.dialogs,
               [&] { m_properties->setProperties(m_reader->properties(m_entries[index])); });
}

// Checks every row, then makes the last row current so that its properties are shown.
void TWabForm::AlleButtonClick() {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        item->setCheckState(0, Qt::Checked);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(m_list->topLevelItemCount() - 1));
}

void TWabForm::ImportButtonClick() {
    // Without an open database the click does nothing.
    if (!m_context.requireDatabase())
        return;
    // checked and entries are parallel lists: entries[k] came from row checked[k]. That is why the
    // callback given k unchecks checked[k].
    QList<QTreeWidgetItem*> checked;
    QList<AddressBookEntry> entries;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        checked.append(item);
        entries.append(m_entries[item->data(0, kEntryRole).toLongLong()]);
    }
    const bool done = runGuarded(m_context.dialogs, [&] {
        WaitCursor wait;
        // When nothing is checked, no import is called, the guarded step still succeeds and the
        // success message is shown.
        if (!entries.isEmpty())
            AddressBookImport::importEntries(
                *m_context.activeTable(), *m_reader, entries,
                [&](qsizetype k) { checked[k]->setCheckState(0, Qt::Unchecked); });
    });
    // The record count is refreshed whether or not the guarded step succeeded.
    m_context.status.showRecordCount();
    if (!done)
        return;
    m_context.dialogs.information(AddressBookImport::successMessage());
    // Setting this flag makes CloseButtonClick show the closing note.
    m_imported = true;
}

void TWabForm::CloseButtonClick() {
    if (m_imported)
        m_context.dialogs.information(AddressBookImport::closingNote());
    accept();
}

void TWabForm::OtherFileClick() {
    // The filter offers vCard files, abook.sqlite, contacts.db and any .sqlite or .db file. An
    // empty path, as from a cancelled dialog, keeps the current list.
    const QString path = m_context.dialogs.openFileName(
        QStringLiteral("Adressbuch wählen"), QString(),
        QStringLiteral("Adressbücher (*.vcf *.VCF *.vcard abook.sqlite contacts.db *.sqlite "
                       "*.db);;Alle Dateien (*)"));
    if (!path.isEmpty())
        loadAddressBook(path);
}

void TWabForm::OtherFolderClick() {
    const QString folder =
        m_context.dialogs.folderName(QStringLiteral("Ordner mit vCard-Dateien wählen"), QString());
    // A cancelled folder choice keeps the current list.
    if (!folder.isEmpty())
        loadAddressBook(folder);
}
