#include "core/foundations/FieldValues.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <limits>

namespace FieldValues {

namespace {

// The shared error for text that does not parse as the field's kind; it names the value, the field
// and the kind's caption.
QuillonError notOfKind(const FieldDef& field, const QString& text) {
    return QuillonError(QStringLiteral("„%1“ ist kein gültiger Wert für das Feld „%2“ (%3).")
                            .arg(text, field.name, fieldKindCaption(field.kind)));
}

// Empty text counts as no digits, so a lone sign or an empty date part fails. Only ASCII digits
// pass, unlike QChar::isDigit.
bool allDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads a number as German text writes it: an optional sign, the digits with a dot between
// every three of them counted from the comma ("1.234.567"), and with a fraction a comma and
// at least one digit. A dot is never a decimal point, so "1.5" or "12.34" is no number at
// all rather than a value a thousand times too small. Hands back the digits in the form
// QString::toDouble reads.
bool germanNumber(QStringView text, bool fraction, QString* plain) {
    // plain is rebuilt from scratch. On failure it may hold a partial copy, which the callers
    // shown never read.
    plain->clear();
    plain->reserve(text.size());
    qsizetype i = 0;
    // Appends the run of digits starting at `at`, moves `at` past it and returns how many digits
    // there were.
    const auto digitsFrom = [&](qsizetype& at) {
        const qsizetype start = at;
        while (at < text.size() && isDigit(text[at]))
            plain->append(text[at++]);
        return at - start;
    };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        plain->append(text[i++]);
    const qsizetype leading = digitsFrom(i);
    // Trace "1.234,5": the leading run is "1", the dot loop takes "234", and the comma appends "."
    // and "5", giving "1234.5". "12.34" fails because the group after the dot has only two digits.
    if (i < text.size() && text[i] == u'.') {
        // "0.500" reads as a fraction to many eyes; a group never starts with a zero.
        if (leading < 1 || leading > 3 || text[i - leading] == u'0')
            return false;
        while (i < text.size() && text[i] == u'.') {
            ++i;
            if (digitsFrom(i) != 3)
                return false;
        }
    }
    // Digits may stand only after the comma: ",5" becomes ".5". A lone sign or a lone comma has no
    // digit and fails.
    bool anyDigit = leading > 0;
    if (fraction && i < text.size() && text[i] == u',') {
        ++i;
        plain->append(u'.');
        if (digitsFrom(i) == 0)
            return false;
        anyDigit = true;
    }
    // Any character left over, such as a second comma or a letter, rejects the whole text.
    return anyDigit && i == text.size();
}

} // namespace

bool parseLogical(const QString& text, bool* value) {
    // Words are compared after ASCII upper-casing, so "wahr", "True" and " FALSCH " all match.
    const QString upper = AsciiUpper(Trim(text));
    if (upper == u"WAHR" || upper == u"TRUE") {
        *value = true;
        return true;
    }
    if (upper == u"FALSCH" || upper == u"FALSE") {
        *value = false;
        return true;
    }
    return false;
}

bool parseInteger(const QString& text, qint64* value) {
    const QString t = Trim(text);
    QStringView digits(t);
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    // At most 18 digits keeps the value below 10^18, well inside qint64, so toLongLong cannot
    // overflow. A bare "+" fails because its digit part is empty.
    if (!allDigits(digits) || digits.size() > 18)
        return false;
    bool ok = false;
    *value = t.toLongLong(&ok);
    return ok;
}

bool parseGroupedInteger(const QString& text, qint64* value) {
    QString plain;
    // The grouping is undone first; with fraction false, a comma fails. The plain digits then go
    // through parseInteger's 18-digit check.
    return germanNumber(Trim(text), false, &plain) && parseInteger(plain, value);
}

bool parseNumber(const QString& text, double* value) {
    QString plain;
    if (!germanNumber(Trim(text), true, &plain))
        return false;
    bool ok = false;
    *value = plain.toDouble(&ok);
    // A result that is not finite counts as no number.
    return ok && std::isfinite(*value);
}

// Two forms are accepted. One is German d.M.y with a one- or two-digit day and month; the other is
// y-M-d with a four-digit year. QDate decides whether the day exists, so 31.02.2024 fails.
bool parseDate(const QString& text, QDate* value) {
    const QString t = Trim(text);
    QStringList parts;
    int year = 0, month = 0, day = 0;
    if (t.contains(u'.')) {
        parts = t.split(u'.');
        if (parts.size() != 3 || !allDigits(parts[0]) || !allDigits(parts[1]) ||
            !allDigits(parts[2]) || parts[0].size() > 2 || parts[1].size() > 2)
            return false;
        day = parts[0].toInt();
        month = parts[1].toInt();
        year = parts[2].toInt();
        // A one- or two-digit year is placed in a century: "1.2.24" is 2024 and "1.2.75" is 1975.
        // Years of three digits, or of more than four, fail.
        if (parts[2].size() <= 2)
            year += year < 50 ? 2000 : 1900;
        else if (parts[2].size() != 4)
            return false;
    } else if (t.contains(u'-')) {
        parts = t.split(u'-');
        if (parts.size() != 3 || parts[0].size() != 4 || !allDigits(parts[0]) ||
            !allDigits(parts[1]) || !allDigits(parts[2]))
            return false;
        year = parts[0].toInt();
        month = parts[1].toInt();
        day = parts[2].toInt();
    } else {
        return false;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    *value = date;
    return true;
}

bool parseTime(const QString& text, QTime* value) {
    // Hours and minutes are required and seconds are optional, each part one or two digits. So
    // "8:5" reads as 08:05:00, and "25:00" fails QTime's check.
    const QStringList parts = Trim(text).split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const QString& part : parts)
        if (!allDigits(part) || part.size() > 2)
            return false;
    const QTime time(parts[0].toInt(), parts[1].toInt(), parts.size() == 3 ? parts[2].toInt() : 0);
    if (!time.isValid())
        return false;
    *value = time;
    return true;
}

QString formatNumber(double value) {
    // -0.0 also compares equal to zero, so it is written "0" without a sign.
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QString::number(value);
    // Fifteen significant digits, written out in full: a text form with an exponent
    // ("1e+20") would be no German number and could not be read back.
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    // Trace 1234.5: "1.23450000000000e+03" gives exponent 3. Removing the point and the trailing
    // zeros leaves digits "12345". The whole part is the first four digits and the fraction is
    // "5", so the text is "1234,5".
    const qsizetype e = scientific.indexOf(u'e');
    const int exponent = scientific.mid(e + 1).toInt();
    QString digits = scientific.left(e).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString whole;
    QString fraction;
    // A large exponent is padded with zeros: 1e20 gives the digit "1" followed by twenty zeros.
    if (exponent >= 0) {
        whole = digits.left(exponent + 1);
        whole += QString(exponent + 1 - whole.size(), u'0');
        fraction = digits.mid(exponent + 1);
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-exponent - 1, u'0') + digits;
    }
    QString text = value < 0 ? QStringLiteral("-") : QString();
    text += whole;
    if (!fraction.isEmpty())
        text += u',' + fraction;
    return text;
}

// Text kinds keep the text exactly, blanks included. For the other kinds, blank input gives the
// empty value, and their parsers trim the text.
QVariant fromText(const FieldDef& field, const QString& text) {
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Picture:
    case FieldKind::Memo: {
        if (text.isEmpty())
            return {};
        // A Picture field takes at most two characters whatever its size, and Memo has no limit.
        // The error quotes at most 80 characters of the value.
        const int limit = field.kind == FieldKind::Picture ? 2 : field.size;
        if (field.kind != FieldKind::Memo && text.size() > limit)
            throw QuillonError(
                QStringLiteral("Der Wert „%1“ ist zu lang für das Feld „%2“ (höchstens %3 "
                               "Zeichen).")
                    .arg(text.left(80), field.name)
                    .arg(limit));
        return text;
    }
    default:
        break;
    }
    if (Trim(text).isEmpty())
        return {};
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::AutoInc: {
        qint64 v = 0;
        if (!parseGroupedInteger(text, &v) || v < std::numeric_limits<qint32>::min() ||
            v > std::numeric_limits<qint32>::max())
            throw notOfKind(field, text);
        return v;
    }
    case FieldKind::Logical: {
        bool v = false;
        if (!parseLogical(text, &v))
            throw notOfKind(field, text);
        return v;
    }
    case FieldKind::Float:
    case FieldKind::Currency: {
        double v = 0;
        if (!parseNumber(text, &v))
            throw notOfKind(field, text);
        return v;
    }
    case FieldKind::Date: {
        QDate v;
        if (!parseDate(text, &v))
            throw notOfKind(field, text);
        return v;
    }
    case FieldKind::Time: {
        QTime v;
        if (!parseTime(text, &v))
            throw notOfKind(field, text);
        return v;
    }
    // Any other kind yields the empty value.
    default:
        return {};
    }
}

QString toText(const FieldDef& field, const QVariant& value) {
    // An invalid value and a null value both give empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.kind) {
    case FieldKind::Logical:
        return value.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return QString::number(value.toLongLong());
    case FieldKind::Float:
        return formatNumber(value.toDouble());
    case FieldKind::Currency:
        // Always two decimals and no grouping: 1234.5 becomes "1234,50", which parseNumber reads
        // back.
        return QString::number(value.toDouble(), 'f', 2).replace(u'.', u',');
    case FieldKind::Date:
        // Day and month are padded to two digits, the year to four.
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldKind::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

} // namespace FieldValues
