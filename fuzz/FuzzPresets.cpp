// The filter presets (<table>.fil): the labels and every preset's expression, compiled as
// choosing it in the window does, over the fields of the shipped address profile.
#include "DescriptorTarget.h"
#include "core/definitions/Descriptors.h"
#include "core/foundations/FilterParser.h"

namespace {

// Sixteen fields, all text of width 60, of which the first three are then retyped: ID to AutoInc,
// Selected and Invalid to Logical.
QList<FieldDef> addressFields() {
    QList<FieldDef> fields;
    for (const char* name :
         {"ID", "Selected", "Invalid", "LetztesMail", "Mail", "Anrede", "Vorname", "Name", "Firma",
          "Strasse", "PLZ", "Ort", "Land", "Kategorie", "Telefon", "Bemerkung"})
        fields.append({QString::fromLatin1(name), FieldKind::Text, 60, false});
    fields[0].kind = FieldKind::AutoInc;
    fields[1].kind = FieldKind::Logical;
    fields[2].kind = FieldKind::Logical;
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QList<FieldDef> fields = addressFields();
    return fuzzDescriptor(
        QStringLiteral("database.fil"), data, size, [](const QString&, const QStringList& lines) {
            const QStringList labels = FilterPresets::labels(lines);
            // One label per line after the first; for an empty file std::max keeps the expected
            // count at 0 instead of -1.
            if (labels.size() != std::max<qsizetype>(0, lines.size() - 1))
                FuzzSupport::fail("one label per preset line expected");
            // n runs from 0 to lines.size(), one past the last preset line, so preset numbers
            // outside the file are asked for too; compile refusals are expected and swallowed.
            for (int n = 0; n <= lines.size(); ++n) {
                try {
                    FilterParser::compile(FilterPresets::expression(lines, n), fields);
                } catch (const QuillonError&) {
                }
            }
        });
}
