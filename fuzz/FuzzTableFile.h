#pragma once

#include "FuzzSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/import/TableFileReader.h"

// Opens the input as a table file and reads every field of every record, as the import
// does. A file may be refused, but never read past its end, and never gives more records
// than it claims or could hold.
inline void readTableFile(const QString& path, qint64 bytes) {
    try {
        const auto reader = TableFiles::open(path);
        qint64 records = 0;
        while (reader->next()) {
            ++records;
            if (records > reader->recordCount() || records > bytes)
                FuzzSupport::fail("more records than the file holds");
            for (int i = 0; i < reader->fieldCount(); ++i)
                reader->text(i);
        }
    } catch (const QuillonError&) {
    }
}
