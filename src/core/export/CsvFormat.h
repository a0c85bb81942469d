#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Values written as spreadsheets read them back: UTF-8, one delimiter between values, a value
// in double quotes (inner quotes doubled) when it holds the delimiter, a quote, a line break
// or blanks at either end that a reader would trim.
namespace CsvFormat {

// The delimiter as a byte: one ASCII character other than a double quote or a line break;
// anything else is a QuillonError.
char delimiter(const QString& text);

// Appends the value, quoted when needed.
void appendValue(QByteArray& line, QByteArrayView utf8, char delimiter);

// A record whose values are all empty would be a blank line, which readers skip; its first
// value is then written as "" so the record stays.
void keepBlankRecord(QByteArray& line);

} // namespace CsvFormat
