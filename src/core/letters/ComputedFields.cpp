/*
 * Computes the merge fields «Briefanrede» and «Anschrift» from a record's values, which value()
 * fetches by field name through the caller's lookup. Both split the formula column into words.
 * letterSalutation() completes or replaces the formula as the salutation line. addressLines()
 * keeps only the words from the person word on, as the start of the first address line.
 */
#include "core/letters/ComputedFields.h"

#include "core/foundations/TextHelpers.h"

namespace ComputedFields {

namespace {

const QString kNoName = QStringLiteral("Sehr geehrte Damen und Herren,");

// Runs of spaces count as one, because empty parts are dropped.
QStringList wordsOf(const QString& text) {
    return Trim(text).split(u' ', Qt::SkipEmptyParts);
}

bool isPersonWord(const QString& word) {
    return word == u"Herr" || word == u"Herrn" || word == u"Frau" || word == u"Familie";
}

// The words of the formula from the first that names a person ("Herr Dr." of "Sehr
// geehrter Herr Dr."); empty when the formula names none.
QStringList termOf(const QString& formula) {
    const QStringList words = wordsOf(formula);
    for (qsizetype i = 0; i < words.size(); ++i)
        if (isPersonWord(words[i]))
            return words.mid(i);
    return {};
}

bool isGermany(const QString& country) {
    static const QStringList names = {QStringLiteral("DEUTSCHLAND"),
                                      QStringLiteral("GERMANY"),
                                      QStringLiteral("D"),
                                      QStringLiteral("DE"),
                                      QStringLiteral("DEU"),
                                      QStringLiteral("BRD"),
                                      QStringLiteral("BUNDESREPUBLIK DEUTSCHLAND")};
    // Compared trimmed and upper-cased, so "de" or " Deutschland " both match. An empty country
    // matches nothing and adds an empty line, which addressLines() drops.
    return names.contains(Trim(country).toUpper());
}

// Each part is trimmed and empty ones dropped before joining, so a missing given name leaves no
// double space.
QString joined(const QStringList& parts) {
    QStringList kept;
    for (const QString& part : parts)
        if (const QString t = Trim(part); !t.isEmpty())
            kept.append(t);
    return kept.join(u' ');
}

} // namespace

QString letterSalutation(const QString& formula, const QString& name) {
    QStringList words = wordsOf(formula);
    const QString family = Trim(name);
    if (words.isEmpty())
        return kNoName;
    // A term without its formula reads as the start of one.
    if (isPersonWord(words.first())) {
        // A bare "Herrn" is turned back to "Herr" for the salutation: "Herrn Dr." with family name
        // X gives "Sehr geehrter Herr Dr. X,".
        if (words.first() == u"Herrn")
            words.first() = QStringLiteral("Herr");
        words.prepend(words.first() == u"Herr" ? QStringLiteral("Sehr geehrter")
                                               : QStringLiteral("Sehr geehrte"));
    }
    // A company is addressed as a whole, whatever its name.
    if (words.first().compare(QStringLiteral("Firma"), Qt::CaseInsensitive) == 0)
        return kNoName;
    const QString last = words.last();
    // A formula ending in a person word or a title such as "Dr." needs the family name; a lone "."
    // is not a title. Example: "Sehr geehrte Frau Dr." with name X gives "Sehr geehrte Frau Dr.
    // X,". Without a name the neutral line is used.
    if (isPersonWord(last) || (last.size() > 1 && last.endsWith(u'.')))
        return family.isEmpty() ? kNoName : words.join(u' ') + u' ' + family + u',';
    // A complete formula ("Sehr geehrte Damen und Herren", "Liebe Mitglieder") stands alone.
    QString line = words.join(u' ');
    // Trailing commas and exclamation marks are stripped, so the line ends in exactly one comma:
    // "Liebe Mitglieder!" gives "Liebe Mitglieder,".
    while (line.endsWith(u',') || line.endsWith(u'!'))
        line.chop(1);
    return line + u',';
}

QStringList addressLines(const Address& address) {
    QStringList term = termOf(address.formula);
    // Accusative for the address: "Sehr geehrter Herr Dr." with given name A and name B gives the
    // first line "Herrn Dr. A B".
    if (!term.isEmpty() && term.first() == u"Herr")
        term.first() = QStringLiteral("Herrn");
    // A term names a person only with a name to go with it.
    if (Trim(address.name).isEmpty() && Trim(address.givenName).isEmpty())
        term.clear();
    QStringList lines = {joined(term + QStringList{address.givenName, address.name}),
                         Trim(address.contact), Trim(address.street),
                         joined({address.postalCode, address.town})};
    if (!isGermany(address.country))
        lines.append(Trim(address.country).toUpper());
    // Empty lines are left out, such as a missing contact person, or a first line when the term
    // and both names are empty.
    QStringList kept;
    for (const QString& line : lines)
        if (!line.isEmpty())
            kept.append(line);
    return kept;
}

std::optional<QString> value(const QString& upperName,
                             const std::function<QString(const QString&)>& named) {
    // The salutation needs only the formula and the family name. The address block passes its
    // fields in the order of Address's members.
    if (upperName == u"BRIEFANREDE")
        return letterSalutation(named(QStringLiteral("ANREDE")), named(QStringLiteral("NAME")));
    if (upperName == u"ANSCHRIFT")
        return addressLines({named(QStringLiteral("ANREDE")), named(QStringLiteral("VORNAME")),
                             named(QStringLiteral("NAME")),
                             named(QStringLiteral("ANSPRECHPARTNER")), named(QStringLiteral("STR")),
                             named(QStringLiteral("PLZ")), named(QStringLiteral("ORT")),
                             named(QStringLiteral("LAND"))})
            .join(u'\n');
    return std::nullopt;
}

} // namespace ComputedFields
