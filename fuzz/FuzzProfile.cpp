// The profile (<table>.pro): the field lines as the windows and the import read them, and
// the table built from it, which must then open.
#include "DescriptorTarget.h"
#include "core/definitions/Descriptors.h"
#include "core/definitions/TableCreation.h"
#include "core/foundations/Table.h"
#include "core/import/TextImport.h"
#include "core/records/GridColumns.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString dataDir = FuzzSupport::workDir();
    const QString name = QStringLiteral("database");
    // The table file left by an earlier input is removed first, so each input's creation starts
    // without a table of that name.
    QFile::remove(DescriptorPaths::tableFile(dataDir, name));
    return fuzzDescriptor(
        name + QStringLiteral(".pro"), data, size, [&](const QString&, const QStringList& lines) {
            // The results here are discarded; these calls run only so each reader meets the fuzzed
            // lines.
            Profile::hasDisplayNames(lines);
            const QList<ProfileField> fields = Profile::fields(lines);
            QList<GridColumn> columns;
            for (const ProfileField& field : fields) {
                field.isRequired();
                field.isSortable();
                Profile::lineOfField(lines, field.name);
                // Each column carries the field name twice, so ApplyDisplayNames has a display
                // name it can replace from the profile.
                columns.append({field.name, 64, field.name, true});
            }
            GridColumns::ApplyDisplayNames(columns, lines);
            TextImport::mappingFromProfile(lines);

            QStringList problems;
            // A profile the creation refuses ends the input; only a table that was created must
            // then open.
            if (!CreateTableFromProfile(dataDir, name, problems))
                return;
            Table table;
            table.setTableName(DescriptorPaths::tableFile(dataDir, name));
            try {
                table.open();
            } catch (const QuillonError& error) {
                FuzzSupport::fail("a table created from the profile does not open",
                                  error.message());
            }
        });
}
