// The catalogue of databases (Buttons.ini): counts, the entry of a database, the names of
// every entry and the table list it leads to.
#include "DescriptorTarget.h"
#include "core/definitions/Descriptors.h"
#include "core/foundations/FileNames.h"

// Each input is saved as Buttons.ini and read as lines. The catalogue calls must not crash, and
// results that are out of range are reported through FuzzSupport::fail.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzDescriptor(
        QStringLiteral("Buttons.ini"), data, size, [](const QString&, const QStringList& lines) {
            const QString dataDir = FuzzSupport::workDir() + QStringLiteral("Data/");
            Catalogue::databaseCount(lines);
            Catalogue::offersDatabaseCommands(lines);
            const int line = Catalogue::entryLineFor(lines, QStringLiteral("Database.ini"));
            // A negative line always fails. A line at or past the end fails only when the file has
            // more than one line, so an empty or one-line input may return 0 or 1.
            if (line < 0 || (line >= lines.size() && lines.size() > 1))
                FuzzSupport::fail("entry line out of range");
            // The first line is skipped, and every later line is treated as a database entry.
            for (const QString& entry : lines.mid(1)) {
                Catalogue::displayName(entry);
                const QString tableList = Catalogue::tableListName(entry);
                Catalogue::entryLineFor(lines, tableList);
                // Names that the plain-file check rejects are skipped. Each accepted name must
                // yield paths that lie directly in Data/, with no further slash and never the
                // folder itself.
                try {
                    FileNames::requirePlainFileName(tableList, QStringLiteral("Buttons.ini"));
                } catch (const QuillonError&) {
                    continue;
                }
                requireInsideDataDir(dataDir, DescriptorPaths::layoutFile(dataDir, tableList));
                requireInsideDataDir(dataDir,
                                     DescriptorPaths::tableFileForTableList(dataDir, tableList));
                requireInsideDataDir(dataDir,
                                     DescriptorPaths::profileForTableList(dataDir, tableList));
            }
        });
}
