// The grid layout (<db>.grd): a layout that reads back is written again and must read back
// the same; the profile's display names are then applied to it.
#include "FuzzSupport.h"
#include "core/definitions/GridLayout.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"
#include "core/records/GridColumns.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QStringList profile = TextFile::readLines(QStringLiteral(QUILLON_SHIPPED_DIR) +
                                                           QStringLiteral("/Data/database.pro"));
    const QString path = FuzzSupport::writeInput(QStringLiteral("Database.grd"), data, size);
    QList<GridColumn> columns;
    if (!GridLayout::read(path, &columns))
        return 0;
    const QString again = FuzzSupport::workDir() + QStringLiteral("again.grd");
    try {
        GridLayout::write(again, columns);
    } catch (const QuillonError& error) {
        FuzzSupport::fail("a layout that was read cannot be written", error.message());
    }
    QList<GridColumn> reread;
    if (!GridLayout::read(again, &reread) && !columns.isEmpty())
        FuzzSupport::fail("a written layout does not read back");
    if (!columns.isEmpty() && reread != columns)
        FuzzSupport::fail("a written layout reads back different");
    GridColumns::ApplyDisplayNames(columns, profile);
    return 0;
}
