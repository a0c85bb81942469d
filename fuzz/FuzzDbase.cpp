// The dBase reader on any file. The same bytes serve as the memo file beside the table, so
// memo pointers into a damaged memo file are tried too.
#include "FuzzTableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzSupport::writeInput(QStringLiteral("table.dbf"), data, size);
    FuzzSupport::writeInput(QStringLiteral("table.dbt"), data, size);
    readTableFile(path, static_cast<qint64>(size));
    return 0;
}
