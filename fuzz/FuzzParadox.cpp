// The Paradox reader on any file: the header checks stand between the input and pxlib.
#include "FuzzTableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzSupport::writeInput(QStringLiteral("table.db"), data, size);
    readTableFile(path, static_cast<qint64>(size));
    return 0;
}
