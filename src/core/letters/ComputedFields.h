#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Fields the merge computes from a record's values, beside those of the merge data file:
// «Briefanrede», the whole salutation line of a letter, and «Anschrift», the address block,
// both after DIN 5008.
namespace ComputedFields {

// The parts of an address as the merge data file holds them; the salutation column already
// carries its formula ("Sehr geehrter Herr Dr.") or, when no formula matched, the term.
struct Address {
    QString formula;
    QString givenName;
    QString name;
    QString contact;
    QString street;
    QString postalCode;
    QString town;
    QString country;
};

// A formula that ends in Herr, Frau, Familie or a title with a dot (Dr., Prof.) needs the
// family name; any other formula is complete. A bare term no formula replaced ("Herr",
// "Frau Dr.", "Familie") gets "Sehr geehrter"/"Sehr geehrte" in front. Without a family
// name, without a formula, or for a company (the formula begins with "Firma"), the line is
// "Sehr geehrte Damen und Herren,".
QString letterSalutation(const QString& formula, const QString& name);

// Salutation term (accusative "Herrn") with given and family name, contact person, street,
// postal code and town, and the country in capitals unless it is Germany; empty lines are
// left out.
QStringList addressLines(const Address& address);

// The value of a computed field for the record whose values the lookup gives by field name
// (upper-cased a to z, empty for a field the record lacks); none for any other field name.
std::optional<QString> value(const QString& upperName,
                             const std::function<QString(const QString&)>& named);

} // namespace ComputedFields
