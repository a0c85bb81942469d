/*
 * Builds one CSV line at a time. delimiter turns the user's delimiter text into a single byte,
 * appendValue adds each value and quotes it only when needed, and keepBlankRecord runs on the
 * finished line.
 */
#include "core/export/CsvFormat.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/RecordReader.h"
#include "core/foundations/TableDefinition.h"

namespace CsvFormat {

char delimiter(const QString& text) {
    if (text.size() != 1 || text[0].unicode() >= 0x80 || text[0] == u'"' || text[0] == u'\n' ||
        text[0] == u'\r')
        throw QuillonError(QStringLiteral("Für CSV ist das Trennzeichen genau ein Zeichen wie „;“ "
                                          "oder „,“ (kein Anführungszeichen, kein Umlaut); "
                                          "„%1“ geht nicht.")
                               .arg(text));
    return static_cast<char>(text[0].unicode());
}

void appendValue(QByteArray& line, QByteArrayView utf8, char delimiter) {
    // A first or last byte at or below 32, such as a space or tab, forces quotes because readers
    // trim such blanks; an empty value is never quoted.
    bool quote = !utf8.isEmpty() && (static_cast<unsigned char>(utf8.front()) <= 32 ||
                                     static_cast<unsigned char>(utf8.back()) <= 32);
    for (qsizetype i = 0; i < utf8.size() && !quote; ++i) {
        const char c = utf8[i];
        quote = c == delimiter || c == '"' || c == '\n' || c == '\r';
    }
    if (!quote) {
        line.append(utf8);
        return;
    }
    line.append('"');
    // Each inner quote is doubled, so a"b is written as "a""b".
    for (char c : utf8) {
        if (c == '"')
            line.append('"');
        line.append(c);
    }
    line.append('"');
}

void keepBlankRecord(QByteArray& line) {
    for (char c : std::as_const(line))
        if (static_cast<unsigned char>(c) > 32)
            return;
    line.prepend("\"\"");
}

} // namespace CsvFormat
