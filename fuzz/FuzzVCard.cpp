// The address-book reading of a vCard file: listing, then reading every listed entry again
// from its place in the file. An entry must read back as it was listed, with its kind first.
#include "FuzzSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/import/AddressBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzSupport::writeInput(QStringLiteral("input.vcf"), data, size);
    try {
        const auto reader =
            AddressBook::open(path, FuzzSupport::workDir() + QStringLiteral("copies"));
        for (const AddressBookEntry& entry : reader->entries()) {
            const QList<AddressBookProperty> properties = reader->properties(entry);
            if (properties.isEmpty() || properties.first().name != u"OBJECT_TYPE")
                FuzzSupport::fail("kind not first", entry.displayName);
            const bool list = properties.first().value == u"8";
            if (list != (entry.kind == AddressBookEntry::Kind::List) ||
                propertyValue(properties, QStringLiteral("DISPLAY_NAME")) != entry.displayName ||
                propertyValue(properties, QStringLiteral("EMAIL_ADDRESS")) != entry.email)
                FuzzSupport::fail("entry reads back otherwise than listed", entry.displayName);
        }
    } catch (const QuillonError&) {
    }
    return 0;
}
