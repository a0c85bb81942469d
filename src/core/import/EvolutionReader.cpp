/*
 * Reads contacts from an address-book SQLite database whose folders table names the contacts
 * table, each contact stored as vCard text. Construction finds that table and refuses a database
 * without it; `entries` then reads every row in rowid order, parses its vCard and builds an entry
 * whose id is the rowid, and `properties` reads one contact again by that id. The database, the
 * table name and the display name are kept for every later query and message.
 */
#include "core/foundations/QuillonError.h"
#include "core/foundations/SqliteReader.h"
#include "core/import/AddressBookReaders.h"
#include "core/import/VCardParser.h"

#include <QBuffer>

namespace {

// Doubles each quote and wraps the name in quotes, so a table name can be set into the SQL as an
// identifier, e.g. a"b becomes "a""b".
QString quoted(const QString& identifier) {
    QString text = identifier;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// The contacts table the folders table names, when it has the columns read here.
QString contactsTable(const SqliteReader& database) {
    if (!database.columns(QStringLiteral("folders")).contains(QStringLiteral("folder_id")))
        return {};
    // Stays empty when the folders table has no rows, which the check below turns into "no
    // contacts table".
    QString table;
    database.select(QStringLiteral("SELECT folder_id FROM folders"), {},
                    [&](const SqliteReader::Row& row) {
                        table = row.text(0);
                        // Returning false ends the select after the first row, so only the first
                        // folder's table is used.
                        return false;
                    });
    const QStringList columns = database.columns(table);
    if (table.isEmpty() || !columns.contains(QStringLiteral("uid")) ||
        !columns.contains(QStringLiteral("vcard")))
        return {};
    return table;
}

} // namespace

// A database counts as an address book only when the same lookup the constructor does finds a
// table.
bool EvolutionReader::recognises(const SqliteReader& database) {
    return !contactsTable(database).isEmpty();
}

EvolutionReader::EvolutionReader(const QString& copy, const QString& name)
    : m_database(std::make_unique<SqliteReader>(copy, name)), m_name(name) {
    m_table = contactsTable(*m_database);
    if (m_table.isEmpty())
        throw QuillonError(
            QStringLiteral("Die Datenbank „%1“ ist kein Adressbuch: die Tabelle der Kontakte "
                           "fehlt.")
                .arg(name));
}

EvolutionReader::~EvolutionReader() = default;

QList<AddressBookProperty> EvolutionReader::parse(const QByteArray& vcard, qint64 id) const {
    // QBuffer needs a writable byte array, so the const input is copied first.
    QByteArray bytes = vcard;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The label names the database and the contact's rowid, so the parser's messages point at the
    // failing contact.
    VCardParser parser(buffer, QStringLiteral("%1 (Kontakt %2)").arg(m_name).arg(id));
    VCardParser::Card card;
    // A row whose vCard holds no card is reported as damage; only the first card of a row is read.
    if (!parser.next(card))
        throw QuillonError(QStringLiteral("Die Datenbank „%1“ ist beschädigt: Kontakt %2 ist leer.")
                               .arg(m_name)
                               .arg(id));
    return vCardProperties(parser, card);
}

QList<AddressBookEntry> EvolutionReader::entries() {
    QList<AddressBookEntry> entries;
    m_database->select(
        QStringLiteral("SELECT rowid, vcard FROM %1 ORDER BY rowid").arg(quoted(m_table)), {},
        [&](const SqliteReader::Row& row) {
            const qint64 id = row.integer(0);
            // The rowid becomes the entry's id, which `properties` later uses to find the row
            // again.
            entries.append(entryFromProperties(parse(row.bytes(1), id), id));
            return true;
        });
    return entries;
}

QList<AddressBookProperty> EvolutionReader::properties(const AddressBookEntry& entry) {
    QByteArray vcard;
    bool found = false;
    m_database->select(QStringLiteral("SELECT vcard FROM %1 WHERE rowid = ?").arg(quoted(m_table)),
                       {entry.id}, [&](const SqliteReader::Row& row) {
                           vcard = row.bytes(0);
                           found = true;
                           return false;
                       });
    // The row an entry came from no longer exists, so the database changed after `entries` read
    // it.
    if (!found)
        throw QuillonError(
            QStringLiteral("Die Datenbank „%1“ hat sich beim Lesen geändert.").arg(m_name));
    return parse(vcard, entry.id);
}
