// The letter merge on any file taken as an OpenDocument text: the package reader (ZIP), the
// XML tree and the merge with fixed merge data. A merge that succeeds must have written a
// package that reads back with well-formed content.
#include "FuzzSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/letters/OdtPackage.h"
#include "core/letters/XmlTree.h"

namespace {

const MergeData& mergeData() {
    static const MergeData data = [] {
        MergeData d;
        d.fieldNames = {"Anrede", "Vorname", "Name", "Strasse", "PLZ", "Ort", "Mail"};
        d.records = {
            {"Sehr geehrte Frau", "Anna", "Meier", "Hauptstr. 1", "50667", "Köln", ""},
            {"Sehr geehrter Herr", "", "O'Brien & <Söhne>", "", "10115", "Berlin", "x@y.de"},
            {"", "", "", "", "", "", ""},
        };
        return d;
    }();
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString document = FuzzSupport::writeInput(QStringLiteral("Brief.odt"), data, size);
    const QString output = FuzzSupport::workDir() + QStringLiteral("Brief-Serienbrief.odt");
    try {
        OdtMerge::fieldNames(document);
    } catch (const QuillonError&) {
    }
    try {
        OdtMerge::merge(document, mergeData(), output);
    } catch (const QuillonError&) {
        return 0;
    }
    try {
        const OdtPackage merged = OdtPackage::read(output);
        XmlTree::parse(merged.entry(QStringLiteral("content.xml")), QStringLiteral("content.xml"));
    } catch (const QuillonError& error) {
        FuzzSupport::fail("the merged document does not read back", error.message());
    }
    return 0;
}
