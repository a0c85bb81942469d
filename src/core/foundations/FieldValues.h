#pragma once

#include "core/foundations/TableDefinition.h"

#include <QVariant>

// Text forms of field values, German whatever the machine's locale: "Wahr"/"Falsch",
// decimal comma, dates dd.MM.yyyy, times hh:mm:ss. An empty field is the null QVariant
// and its text is empty. In memory a value is a QString, qint64, bool, double, QDate or QTime.
namespace FieldValues {

// Converts text to the field's kind; text that does not fit is a QuillonError naming the
// field. Empty text (blank text for kinds other than text) gives the empty value.
QVariant fromText(const FieldDef& field, const QString& text);
QString toText(const FieldDef& field, const QVariant& value);

// Lenient readers shared with the filter parser; false when the text is not of the kind.
// Surrounding blanks are ignored.
bool parseLogical(const QString& text, bool* value);
// Plain digits with an optional sign, as in counts, sizes and column numbers.
bool parseInteger(const QString& text, qint64* value);
// A whole number as German text writes it, thousands dots allowed: "1.500" is 1500.
bool parseGroupedInteger(const QString& text, qint64* value);
// German numbers: the dot groups thousands, the comma is the decimal mark ("1.234,5");
// a dot that does not group three digits ("1.5") makes the text no number.
bool parseNumber(const QString& text, double* value);
bool parseDate(const QString& text, QDate* value);
bool parseTime(const QString& text, QTime* value);

// Up to fifteen significant digits, decimal comma, never an exponent or thousands dots.
QString formatNumber(double value);

} // namespace FieldValues
