#pragma once

#include <QList>
#include <QString>
#include <memory>

// The user's address book as the import sees it: persons and distribution lists, each with
// its properties named as the address-book import expects them (DISPLAY_NAME,
// EMAIL_ADDRESS, STREET_ADDRESS, HOME_ADDRESS_CITY, ...).

struct AddressBookProperty {
    QString name;
    QString value;
};

// One line of the list: what the window shows and the key the reader finds the entry by.
struct AddressBookEntry {
    enum class Kind { Person, List };
    Kind kind = Kind::Person;
    QString displayName;
    QString email;
    QString homePage;
    qint64 id = 0;
};

// The text of the last property of that name (a later one replaces an earlier one); empty
// when there is none.
QString propertyValue(const QList<AddressBookProperty>& properties, const QString& name);

// One kind of address book, read from the working copy only. Every reader checks its input
// before it trusts it: a file it cannot read is a QuillonError naming the file and the cause.
class AddressBookReader {
public:
    virtual ~AddressBookReader() = default;
    // Every person and distribution list, in the book's own order.
    virtual QList<AddressBookEntry> entries() = 0;
    // All properties of a listed entry, OBJECT_TYPE ("6" person, "8" list) first.
    virtual QList<AddressBookProperty> properties(const AddressBookEntry& entry) = 0;
};

namespace AddressBook {

// The message when there is no address book where it was looked for.
QString notFoundMessage();

// Where the working copies go: the user's cache folder, never the address book's own folder,
// whose mail client would take a stray copy for a further address book.
QString workingCopyFolder();

// Copies the source (a vCard file, a folder of vCard files, a mail client's abook.sqlite or
// the desktop's contacts.db) into copyFolder as "CopyOf<name>", replacing an older copy, and
// returns the reader for its kind, which reads only the copy. A missing source is
// notFoundMessage(); a failed copy gives the system's reason.
std::unique_ptr<AddressBookReader> open(const QString& source, const QString& copyFolder);

} // namespace AddressBook
