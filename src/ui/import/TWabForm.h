#pragma once

#include "core/import/AddressBook.h"

#include <QDialog>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QTableView;
class WindowContext;
class AddressBookPropertyModel;

// The address-book window: lists the persons and distribution lists of the user's address
// book (lists in grey) with check boxes and imports the checked persons into the open table.
// The book is the one the system information finds; another file or folder may be chosen.
class TWabForm : public QDialog {
    Q_OBJECT
public:
    explicit TWabForm(const WindowContext& context, QWidget* parent = nullptr);
    ~TWabForm() override;

    // Copies the address book at source, reads the copy and lists it; false (the error
    // shown, the list empty) when that fails.
    bool loadAddressBook(const QString& source);

public slots:
    void AlleButtonClick();
    void ImportButtonClick();
    void CloseButtonClick();
    void OtherFileClick();
    void OtherFolderClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void selectItem(QTreeWidgetItem* item);

    const WindowContext& m_context;
    QTreeWidget* m_list = nullptr;
    QTableView* m_details = nullptr;
    AddressBookPropertyModel* m_properties = nullptr;
    std::unique_ptr<AddressBookReader> m_reader;
    QList<AddressBookEntry> m_entries;
    bool m_imported = false;
};
