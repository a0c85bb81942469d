#pragma once

#include "core/import/AddressBook.h"

#include <QFile>
#include <QStringList>
#include <memory>

class SqliteReader;
class VCardParser;

// vCard files (2.1, 3.0, 4.0): one file, or the files of a folder in name order.
class VCardReader : public AddressBookReader {
public:
    // copies: the working copies to read; names: the files as the user knows them, for
    // messages.
    VCardReader(const QStringList& copies, const QStringList& names);
    ~VCardReader() override;
    QList<AddressBookEntry> entries() override;
    QList<AddressBookProperty> properties(const AddressBookEntry& entry) override;

private:
    QFile& file(int index);

    QStringList m_copies;
    QStringList m_names;
    QFile m_file;
    int m_open = -1;
    // Entries asked for in file order are read on from the last one, in one pass.
    std::unique_ptr<VCardParser> m_parser;
    qint64 m_lastOffset = -1;
};

// The mail client's abook.sqlite: cards as rows of (card, name, value), mailing lists.
class ThunderbirdReader : public AddressBookReader {
public:
    // copy: the snapshot to read; name: the file as the user knows it.
    ThunderbirdReader(const QString& copy, const QString& name);
    ~ThunderbirdReader() override;
    QList<AddressBookEntry> entries() override;
    QList<AddressBookProperty> properties(const AddressBookEntry& entry) override;

    // True when the database has the card table of this address book.
    static bool recognises(const SqliteReader& database);

private:
    std::unique_ptr<SqliteReader> m_database;
    QString m_name;
    QStringList m_cards;
    QStringList m_lists;
    bool m_hasLists = false;
    bool m_listDetails = false;
};

// The desktop's contacts.db: one vCard per contact in the table its folders table names.
class EvolutionReader : public AddressBookReader {
public:
    EvolutionReader(const QString& copy, const QString& name);
    ~EvolutionReader() override;
    QList<AddressBookEntry> entries() override;
    QList<AddressBookProperty> properties(const AddressBookEntry& entry) override;

    static bool recognises(const SqliteReader& database);

private:
    QList<AddressBookProperty> parse(const QByteArray& vcard, qint64 id) const;

    std::unique_ptr<SqliteReader> m_database;
    QString m_name;
    QString m_table;
};
