/*
 * Reads an address book stored as an SQLite database, whose properties table holds card, name and
 * value rows and whose lists table is optional, and turns its cards and lists into import entries
 * and properties. entries() walks every card and list once. It numbers cards from 0 in the order
 * they first appear and lists from kListBase, and keeps each card id and list uid in m_cards and
 * m_lists under that number. properties() looks an entry up again by that number, so it needs an
 * entry from the latest entries() call, which clears and refills both lists. A card with a _vCard
 * row goes through VCardParser and vCardProperties; any other card is built from its plain rows.
 */
#include "core/foundations/QuillonError.h"
#include "core/foundations/SqliteReader.h"
#include "core/import/AddressBookReaders.h"
#include "core/import/VCardParser.h"

#include <QBuffer>

namespace {

// Lists are numbered after every possible card.
constexpr qint64 kListBase = qint64(1) << 40;

// The card properties of older versions, which keep no vCard, under the import's names.
const QList<std::pair<QString, QString>>& legacyNames() {
    // Searched linearly by cardProperties for each row; a name not listed here keeps its own name,
    // in brackets.
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("DisplayName"), QStringLiteral("DISPLAY_NAME")},
        {QStringLiteral("LastName"), QStringLiteral("SURNAME")},
        {QStringLiteral("FirstName"), QStringLiteral("GIVEN_NAME")},
        {QStringLiteral("NickName"), QStringLiteral("NICKNAME")},
        {QStringLiteral("PrimaryEmail"), QStringLiteral("EMAIL_ADDRESS")},
        {QStringLiteral("SecondEmail"), QStringLiteral("CONTACT_EMAIL_ADDRESSES")},
        {QStringLiteral("WorkAddress"), QStringLiteral("STREET_ADDRESS")},
        {QStringLiteral("WorkZipCode"), QStringLiteral("POSTAL_CODE")},
        {QStringLiteral("WorkCity"), QStringLiteral("LOCALITY")},
        {QStringLiteral("WorkState"), QStringLiteral("STATE_OR_PROVINCE")},
        {QStringLiteral("WorkCountry"), QStringLiteral("COUNTRY")},
        {QStringLiteral("HomeAddress"), QStringLiteral("HOME_ADDRESS_STREET")},
        {QStringLiteral("HomeZipCode"), QStringLiteral("HOME_ADDRESS_POSTAL_CODE")},
        {QStringLiteral("HomeCity"), QStringLiteral("HOME_ADDRESS_CITY")},
        {QStringLiteral("HomeState"), QStringLiteral("HOME_ADDRESS_STATE_OR_PROVINCE")},
        {QStringLiteral("HomeCountry"), QStringLiteral("HOME_ADDRESS_COUNTRY")},
        {QStringLiteral("WebPage2"), QStringLiteral("PERSONAL_HOME_PAGE")},
        {QStringLiteral("WebPage1"), QStringLiteral("BUSINESS_HOME_PAGE")},
        {QStringLiteral("WorkPhone"), QStringLiteral("BUSINESS_TELEPHONE_NUMBER")},
        {QStringLiteral("HomePhone"), QStringLiteral("HOME_TELEPHONE_NUMBER")},
        {QStringLiteral("CellularNumber"), QStringLiteral("MOBILE_TELEPHONE_NUMBER")},
        {QStringLiteral("FaxNumber"), QStringLiteral("BUSINESS_FAX_NUMBER")},
        {QStringLiteral("Company"), QStringLiteral("COMPANY_NAME")},
        {QStringLiteral("Department"), QStringLiteral("DEPARTMENT_NAME")},
        {QStringLiteral("JobTitle"), QStringLiteral("TITLE")},
        {QStringLiteral("Notes"), QStringLiteral("COMMENT")},
    };
    return names;
}

// A card's rows, in their order, as the import's properties.
QList<AddressBookProperty> cardProperties(const QList<std::pair<QString, QString>>& rows,
                                          const QString& sourceName) {
    // This first pass looks only for a _vCard row, and the first one found decides the whole card.
    for (const auto& [name, value] : rows) {
        if (name != u"_vCard")
            continue;
        // Newer versions keep the whole card as a vCard; the other rows only repeat it.
        QByteArray bytes = value.toUtf8();
        // bytes and buffer must stay alive while parser reads from them, which is to the end of
        // this block.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        VCardParser parser(buffer, sourceName);
        VCardParser::Card card;
        // A _vCard value with no card in it falls back to the plain rows below; a malformed one
        // throws from the parser instead.
        if (!parser.next(card))
            break;
        return vCardProperties(parser, card);
    }
    // OBJECT_TYPE "6" marks a person, as vCardProperties does for a non-list card; it stays at
    // index 0.
    QList<AddressBookProperty> out = {{QStringLiteral("OBJECT_TYPE"), QStringLiteral("6")}};
    QString first;
    QString last;
    QString street2[2];
    for (const auto& [name, value] : rows) {
        // Empty values are dropped, so they neither add a property nor count as a name part.
        if (value.isEmpty())
            continue;
        // Name parts and second street lines are remembered for later but still fall through, so
        // every row, these included, is also added below.
        if (name == u"FirstName")
            first = value;
        else if (name == u"LastName")
            last = value;
        else if (name == u"WorkAddress2")
            street2[0] = value;
        else if (name == u"HomeAddress2")
            street2[1] = value;
        QString label;
        for (const auto& [legacy, known] : legacyNames())
            if (legacy == name)
                label = known;
        // Rows not in legacyNames keep their name in brackets, e.g. WorkAddress2 becomes
        // "[WorkAddress2]".
        if (label.isEmpty())
            label = u'[' + name + u']';
        out.append({label, value});
    }
    // Second street lines are appended to their street, e.g. WorkAddress "Main St 1" and
    // WorkAddress2 "Floor 3" give STREET_ADDRESS "Main St 1, Floor 3".
    for (AddressBookProperty& property : out) {
        if (property.name == u"STREET_ADDRESS" && !street2[0].isEmpty())
            property.value += QStringLiteral(", ") + street2[0];
        else if (property.name == u"HOME_ADDRESS_STREET" && !street2[1].isEmpty())
            property.value += QStringLiteral(", ") + street2[1];
    }
    // Because empty rows were skipped, DISPLAY_NAME is missing here exactly when the DisplayName
    // row was absent or empty.
    if (propertyValue(out, QStringLiteral("DISPLAY_NAME")).isEmpty()) {
        // E.g. FirstName "Ada" with no LastName gives "Ada ", trimmed to "Ada"; with neither, the
        // primary email is used, and with none of the three the name stays empty.
        QString display = (first + u' ' + last).trimmed();
        if (display.isEmpty())
            display = propertyValue(out, QStringLiteral("EMAIL_ADDRESS"));
        // Inserted right after OBJECT_TYPE, where vCardProperties also puts it, and inserted even
        // when empty.
        out.insert(1, {QStringLiteral("DISPLAY_NAME"), display});
    }
    return out;
}

} // namespace

bool ThunderbirdReader::recognises(const SqliteReader& database) {
    // Any database whose properties table has card, name and value columns counts as an address
    // book; other columns are not looked at.
    const QStringList columns = database.columns(QStringLiteral("properties"));
    return columns.contains(QStringLiteral("card")) && columns.contains(QStringLiteral("name")) &&
           columns.contains(QStringLiteral("value"));
}

// name labels the database in the error thrown here and in the card parsing errors of
// cardProperties.
ThunderbirdReader::ThunderbirdReader(const QString& copy, const QString& name)
    : m_database(std::make_unique<SqliteReader>(copy, name)), m_name(name) {
    if (!recognises(*m_database))
        throw QuillonError(
            QStringLiteral("Die Datenbank „%1“ ist kein Adressbuch: die Tabelle der Karten fehlt.")
                .arg(name));
    // A lists table without uid and name columns leaves lists out of entries(); one without
    // nickName and description gives lists only a display name.
    const QStringList lists = m_database->columns(QStringLiteral("lists"));
    m_hasLists = lists.contains(QStringLiteral("uid")) && lists.contains(QStringLiteral("name"));
    m_listDetails =
        lists.contains(QStringLiteral("nickName")) && lists.contains(QStringLiteral("description"));
}

ThunderbirdReader::~ThunderbirdReader() = default;

QList<AddressBookEntry> ThunderbirdReader::entries() {
    QList<AddressBookEntry> entries;
    // Clearing both lists restarts the numbering, so ids from an earlier call no longer match.
    m_cards.clear();
    m_lists.clear();
    QString card;
    QList<std::pair<QString, QString>> rows;
    // Turns the rows gathered for the current card into one entry whose id is the card's index in
    // m_cards, then remembers the card id under that index.
    const auto endCard = [&] {
        // Covers the first row, when no card has been started yet.
        if (card.isEmpty())
            return;
        entries.append(entryFromProperties(cardProperties(rows, m_name), qint64(m_cards.size())));
        m_cards.append(card);
        rows.clear();
    };
    // The cards in the order they were first written, each with its rows together.
    m_database->select(
        QStringLiteral("SELECT p.card, p.name, p.value FROM properties p JOIN (SELECT card, "
                       "min(rowid) AS first FROM properties GROUP BY card) o ON o.card = p.card "
                       "ORDER BY o.first, p.rowid"),
        {}, [&](const SqliteReader::Row& row) {
            // The query keeps each card's rows together, so a change of card id means the previous
            // card is complete.
            const QString rowCard = row.text(0);
            if (rowCard != card) {
                endCard();
                card = rowCard;
            }
            rows.append({row.text(1), row.text(2)});
            return true;
        });
    // Flushes the last card, which no following row ends.
    endCard();
    if (m_hasLists) {
        m_database->select(QStringLiteral("SELECT uid, name FROM lists ORDER BY rowid"), {},
                           [&](const SqliteReader::Row& row) {
                               AddressBookEntry entry;
                               entry.kind = AddressBookEntry::Kind::List;
                               entry.displayName = row.text(1);
                               // List ids start at kListBase (2^40), above any card index below
                               // that; e.g. the third list gets 2^40 + 2.
                               entry.id = kListBase + m_lists.size();
                               m_lists.append(row.text(0));
                               entries.append(entry);
                               return true;
                           });
    }
    return entries;
}

QList<AddressBookProperty> ThunderbirdReader::properties(const AddressBookEntry& entry) {
    // Any id at or above kListBase is a list, by the numbering in entries().
    if (entry.id >= kListBase) {
        QList<AddressBookProperty> out = {{QStringLiteral("OBJECT_TYPE"), QStringLiteral("8")}};
        // Older versions lack the nickname and description of a list.
        const QString nickName = m_listDetails ? QStringLiteral("nickName") : QStringLiteral("''");
        const QString description =
            m_listDetails ? QStringLiteral("description") : QStringLiteral("''");
        // Without those columns the literal '' is selected in their place, so the row still has
        // three columns and the empty texts add nothing; m_lists.value gives an empty QString for
        // an index out of range.
        m_database->select(QStringLiteral("SELECT name, %1, %2 FROM lists WHERE uid = ?")
                               .arg(nickName, description),
                           {m_lists.value(entry.id - kListBase)},
                           [&](const SqliteReader::Row& row) {
                               out.append({QStringLiteral("DISPLAY_NAME"), row.text(0)});
                               if (!row.text(1).isEmpty())
                                   out.append({QStringLiteral("NICKNAME"), row.text(1)});
                               if (!row.text(2).isEmpty())
                                   out.append({QStringLiteral("COMMENT"), row.text(2)});
                               // Only the first row for the uid is used.
                               return false;
                           });
        return out;
    }
    // Rows are fetched again by card id in rowid order, the same order entries() used, so an
    // unchanged database yields what the entry was built from.
    QList<std::pair<QString, QString>> rows;
    m_database->select(
        QStringLiteral("SELECT name, value FROM properties WHERE card = ? ORDER BY rowid"),
        {m_cards.value(entry.id)}, [&](const SqliteReader::Row& row) {
            rows.append({row.text(0), row.text(1)});
            return true;
        });
    return cardProperties(rows, m_name);
}
