// The choice lists (<table>.cb): the choices of every field the file names and of the
// fields of the shipped profile.
#include "DescriptorTarget.h"
#include "core/definitions/Descriptors.h"
#include "core/foundations/TextHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzDescriptor(
        QStringLiteral("database.cb"), data, size, [](const QString&, const QStringList& lines) {
            QStringList names = {QStringLiteral("Anrede"), QStringLiteral("Land"),
                                 QStringLiteral("Kategorie"), QString()};
            for (const QString& line : lines.mid(1, 50))
                names.append(Column(line, 1));
            for (const QString& name : names) {
                const QStringList choices = ChoiceLists::choicesFor(lines, name);
                if (!choices.isEmpty() && !ChoiceLists::hasChoices(lines, name))
                    FuzzSupport::fail("choices for a field without a choice line", name);
            }
        });
}
