// The salutation formulas (Grussformel.txt): the window's rows, and the lookup used for the
// merge data, both through the file and over lines already read, which must agree.
#include "DescriptorTarget.h"
#include "core/letters/Salutations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString programDir = FuzzSupport::workDir();
    return fuzzDescriptor(
        QStringLiteral("Grussformel.txt"), data, size,
        [&](const QString&, const QStringList& lines) {
            const QList<Salutations::Row> rows = Salutations::readRows(programDir);
            if (rows.size() != Salutations::kRows)
                FuzzSupport::fail("not eight rows");
            QStringList terms = {QStringLiteral("Herr"), QStringLiteral("Frau Dr. Müller"),
                                 QString(), QStringLiteral("Firma")};
            for (const Salutations::Row& row : rows)
                terms.append(row.term);
            Salutations::Lookup lookup(programDir);
            for (const QString& term : terms) {
                const QString viaLines = Salutations::lookup(lines, term);
                if (lookup.formulaFor(term) != viaLines ||
                    Salutations::GetGrussformel(programDir, term) != viaLines)
                    FuzzSupport::fail("the salutation lookups disagree", term);
            }
        });
}
