/*
 * Maps a parsed vCard onto the import's flat list of named properties, and reads such a list back
 * into an address book entry. vCardProperties first sorts the card's properties into emails,
 * addresses, URLs and name fields and picks the preferred one of each by PREF. It derives a
 * display name from the first non-empty of formatted name, name parts, organisation, nickname and
 * preferred email. With all false it stops after the fields an entry needs; otherwise a second
 * pass adds telephones, organisation, note and the remaining properties. entryFromProperties and
 * propertyValue read such a list, and the last property of a name wins.
 */
#include "core/import/VCardParser.h"

#include <array>

namespace {

using Property = VCardParser::Property;

// Values that are kept out of memory and out of the property list.
bool isSkipped(const Property& property) {
    const QByteArray& name = property.name;
    // Pictures, sounds, keys, base64 data and values the parser marked oversize never reach the
    // output.
    return property.oversize || name == "PHOTO" || name == "LOGO" || name == "SOUND" ||
           name == "KEY" || property.encoding == "B" || property.encoding == "BASE64";
}

bool hasType(const Property& property, const char* type) {
    // Types are compared exactly; the parser stores them in lower case, so callers pass lower-case
    // names.
    for (const QByteArray& t : property.types)
        if (t == type)
            return true;
    return false;
}

// Single-line fields take line breaks as ", ".
QString oneLine(QString text) {
    // CR LF is replaced first so it yields one ", " and not two; e.g. "a\r\nb" gives "a, b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    text.replace(u'\n', QStringLiteral(", "));
    text.replace(u'\r', QStringLiteral(", "));
    return text.trimmed();
}

// Each part is flattened and trimmed, and empty parts are dropped so no separator doubles; e.g.
// {"", "Main St 1"} gives "Main St 1".
QString joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& part : parts) {
        const QString trimmed = oneLine(part);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(separator);
}

// The index of the preferred one among candidates (lowest PREF, then the first).
int preferred(const std::vector<const Property*>& candidates) {
    // Strict "less than" keeps the earlier candidate on equal PREF; an empty list gives -1.
    int best = -1;
    for (int i = 0; i < int(candidates.size()); ++i)
        if (best < 0 || candidates[size_t(i)]->pref < candidates[size_t(best)]->pref)
            best = i;
    return best;
}

// Import names for the fields of one address, one set per kind of address; the field order follows
// these names, not the ADR components.
struct AddressNames {
    const char* street;
    const char* postalCode;
    const char* city;
    const char* state;
    const char* country;
    const char* box;
};
constexpr AddressNames kBusiness = {"STREET_ADDRESS",    "POSTAL_CODE", "LOCALITY",
                                    "STATE_OR_PROVINCE", "COUNTRY",     "POST_OFFICE_BOX"};
constexpr AddressNames kHome = {"HOME_ADDRESS_STREET",  "HOME_ADDRESS_POSTAL_CODE",
                                "HOME_ADDRESS_CITY",    "HOME_ADDRESS_STATE_OR_PROVINCE",
                                "HOME_ADDRESS_COUNTRY", "HOME_ADDRESS_POST_OFFICE_BOX"};
constexpr AddressNames kOther = {"OTHER_ADDRESS_STREET",  "OTHER_ADDRESS_POSTAL_CODE",
                                 "OTHER_ADDRESS_CITY",    "OTHER_ADDRESS_STATE_OR_PROVINCE",
                                 "OTHER_ADDRESS_COUNTRY", "OTHER_ADDRESS_POST_OFFICE_BOX"};

} // namespace

QList<AddressBookProperty> vCardProperties(const VCardParser& parser, const VCardParser::Card& card,
                                           bool all) {
    QList<AddressBookProperty> out;
    // Empty values are never added, so callers need not test them.
    const auto add = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            out.append({QString::fromLatin1(name), value});
    };
    bool isList = false;
    std::vector<const Property*> emails;
    std::vector<const Property*> businessAddresses;
    std::vector<const Property*> homeAddresses;
    std::vector<const Property*> urls;
    QString formatted;
    QStringList nameParts;
    QString organisation;
    QString nickname;
    // The first pass only collects, so the output order below does not depend on the card's order
    // of properties.
    for (const Property& property : card.properties) {
        if (isSkipped(property))
            continue;
        // FN and N keep their last occurrence, ORG and NICKNAME their first; every EMAIL, ADR and
        // URL is collected, an ADR with type home as home and any other ADR as business.
        const QByteArray& name = property.name;
        const auto valueIs = [&](const char* text) {
            // Compares the raw, undecoded value, trimmed and ignoring case.
            return QByteArrayView(property.value).trimmed().compare(text, Qt::CaseInsensitive) == 0;
        };
        // Either marker makes the card a list, whatever else it holds.
        if ((name == "KIND" || name == "X-ADDRESSBOOKSERVER-KIND") && valueIs("group"))
            isList = true;
        else if (name == "X-EVOLUTION-LIST" && valueIs("true"))
            isList = true;
        else if (name == "EMAIL")
            emails.push_back(&property);
        else if (name == "ADR")
            (hasType(property, "home") ? homeAddresses : businessAddresses).push_back(&property);
        else if (name == "URL")
            urls.push_back(&property);
        else if (name == "FN")
            formatted = oneLine(parser.unescape(parser.decode(property)));
        else if (name == "N")
            nameParts = VCardParser::components(parser.decode(property));
        else if (name == "ORG" && organisation.isEmpty())
            organisation = VCardParser::components(parser.decode(property)).value(0);
        else if (name == "NICKNAME" && nickname.isEmpty())
            nickname = oneLine(parser.unescape(parser.decode(property)));
    }
    // The first address of a kind without TYPE counts as business, as vCard 3.0's default.
    const auto address = [&](const Property& property, const AddressNames& names) {
        // ADR components are box, extended, street, locality, region, postal code and country, in
        // that order; missing ones read as empty.
        const QStringList parts = VCardParser::components(parser.decode(property));
        // Street first, then the extended part; e.g. ";Apt 4;Main St 1" gives "Main St 1, Apt 4".
        add(names.street, joined({parts.value(2), parts.value(1)}, QStringLiteral(", ")));
        add(names.city, oneLine(parts.value(3)));
        add(names.state, oneLine(parts.value(4)));
        add(names.postalCode, oneLine(parts.value(5)));
        add(names.country, oneLine(parts.value(6)));
        add(names.box, oneLine(parts.value(0)));
    };

    // entryFromProperties reads "8" as a list and anything else as a person.
    add("OBJECT_TYPE", isList ? QStringLiteral("8") : QStringLiteral("6"));
    QString display = formatted;
    // Name parts go prefix, given, middle, family, suffix; e.g. N "Doe;Jane;;Dr.;" gives "Dr.",
    // "Jane", "", "Doe", "", joined as "Dr. Jane Doe".
    if (display.isEmpty() && !nameParts.isEmpty())
        display = joined({nameParts.value(3), nameParts.value(1), nameParts.value(2),
                          nameParts.value(0), nameParts.value(4)},
                         QStringLiteral(" "));
    if (display.isEmpty())
        display = oneLine(organisation);
    if (display.isEmpty())
        display = nickname;
    // The preferred email is chosen once and serves as the display name fallback, as
    // EMAIL_ADDRESS, and to keep it out of the other addresses.
    const int email = preferred(emails);
    if (display.isEmpty() && email >= 0)
        display = oneLine(parser.unescape(parser.decode(*emails[size_t(email)])));
    add("DISPLAY_NAME", display);
    add("SURNAME", oneLine(nameParts.value(0)));
    add("GIVEN_NAME", oneLine(nameParts.value(1)));
    add("MIDDLE_NAME", oneLine(nameParts.value(2)));
    add("DISPLAY_NAME_PREFIX", oneLine(nameParts.value(3)));
    add("GENERATION", oneLine(nameParts.value(4)));
    // A list gets no EMAIL_ADDRESS and all of its emails, the preferred one too, become [MEMBER];
    // a person's other emails become CONTACT_EMAIL_ADDRESSES.
    if (!isList && email >= 0)
        add("EMAIL_ADDRESS", oneLine(parser.unescape(parser.decode(*emails[size_t(email)]))));
    for (int i = 0; i < int(emails.size()); ++i)
        if (i != email || isList)
            add(isList ? "[MEMBER]" : "CONTACT_EMAIL_ADDRESSES",
                oneLine(parser.unescape(parser.decode(*emails[size_t(i)]))));
    // Without all, only the name, the emails and the preferred URL are built, which covers what
    // entryFromProperties reads.
    if (!all) {
        const int url = preferred(urls);
        if (url >= 0)
            add("PERSONAL_HOME_PAGE", oneLine(parser.unescape(parser.decode(*urls[size_t(url)]))));
        return out;
    }
    const int business = preferred(businessAddresses);
    if (business >= 0)
        address(*businessAddresses[size_t(business)], kBusiness);
    const int home = preferred(homeAddresses);
    if (home >= 0)
        address(*homeAddresses[size_t(home)], kHome);
    for (int i = 0; i < int(businessAddresses.size()); ++i)
        if (i != business)
            address(*businessAddresses[size_t(i)], kOther);
    // The preferred URL becomes the home page; the second pass skips it by address and names the
    // rest BUSINESS_HOME_PAGE.
    const int url = preferred(urls);
    if (url >= 0)
        add("PERSONAL_HOME_PAGE", oneLine(parser.unescape(parser.decode(*urls[size_t(url)]))));

    // Second pass, in card order, for properties not taken above; ORG and NICKNAME come here again
    // in full, so those used for the display name are also listed.
    for (const Property& property : card.properties) {
        if (isSkipped(property))
            continue;
        const QByteArray& name = property.name;
        if (name == "FN" || name == "N" || name == "EMAIL" || name == "ADR" || name == "KIND" ||
            name == "X-ADDRESSBOOKSERVER-KIND" || name == "X-EVOLUTION-LIST" ||
            (name == "URL" && url >= 0 && &property == urls[size_t(url)]))
            continue;
        // Decoded once; each branch unescapes on its own, since ORG must split into components
        // first.
        const QString text = parser.decode(property);
        if (name == "TEL") {
            const bool fax = hasType(property, "fax");
            // The first test that holds wins: cell beats fax, and a fax is home only with home
            // among its types; e.g. TYPE=work,fax gives BUSINESS_FAX_NUMBER, a TEL without types
            // OTHER_TELEPHONE_NUMBER.
            const char* telName = hasType(property, "cell")          ? "MOBILE_TELEPHONE_NUMBER"
                                  : fax && hasType(property, "home") ? "HOME_FAX_NUMBER"
                                  : fax                              ? "BUSINESS_FAX_NUMBER"
                                  : hasType(property, "home")        ? "HOME_TELEPHONE_NUMBER"
                                  : hasType(property, "work")        ? "BUSINESS_TELEPHONE_NUMBER"
                                                                     : "OTHER_TELEPHONE_NUMBER";
            add(telName, oneLine(parser.unescape(text)));
        } else if (name == "ORG") {
            const QStringList parts = VCardParser::components(text);
            add("COMPANY_NAME", oneLine(parts.value(0)));
            // All components after the first are joined; e.g. "Acme;Sales;EMEA" gives
            // DEPARTMENT_NAME "Sales, EMEA".
            add("DEPARTMENT_NAME", joined(parts.mid(1), QStringLiteral(", ")));
        } else if (name == "NOTE") {
            // A note keeps its line breaks; only its ends are trimmed.
            add("COMMENT", parser.unescape(text).trimmed());
        } else {
            static const QList<std::pair<QByteArray, const char*>> names = {
                {"TITLE", "TITLE"},   {"ROLE", "PROFESSION"},       {"NICKNAME", "NICKNAME"},
                {"BDAY", "BIRTHDAY"}, {"CATEGORIES", "KEYWORDS"},   {"LANG", "LANGUAGE"},
                {"GENDER", "GENDER"}, {"URL", "BUSINESS_HOME_PAGE"}};
            QString label;
            for (const auto& [vcard, known] : names)
                if (vcard == name)
                    label = QString::fromLatin1(known);
            if (label.isEmpty())
                label = u'[' + QString::fromUtf8(name) + u']';
            const QString value = oneLine(parser.unescape(text));
            if (!value.isEmpty())
                out.append({label, value});
        }
    }
    return out;
}

// Later properties of a name override earlier ones; any OBJECT_TYPE other than "8" makes a person,
// and without one the entry keeps its default kind.
AddressBookEntry entryFromProperties(const QList<AddressBookProperty>& properties, qint64 id) {
    AddressBookEntry entry;
    entry.id = id;
    for (const AddressBookProperty& property : properties) {
        if (property.name == u"OBJECT_TYPE")
            entry.kind = property.value == u"8" ? AddressBookEntry::Kind::List
                                                : AddressBookEntry::Kind::Person;
        else if (property.name == u"DISPLAY_NAME")
            entry.displayName = property.value;
        else if (property.name == u"EMAIL_ADDRESS")
            entry.email = property.value;
        else if (property.name == u"PERSONAL_HOME_PAGE")
            entry.homePage = property.value;
    }
    return entry;
}

// Searches from the end, so the last property of the name wins, as in entryFromProperties; an
// absent name gives an empty string.
QString propertyValue(const QList<AddressBookProperty>& properties, const QString& name) {
    for (qsizetype i = properties.size() - 1; i >= 0; --i)
        if (properties[i].name == name)
            return properties[i].value;
    return {};
}
