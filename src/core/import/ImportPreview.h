#pragma once

#include "core/import/TextImport.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an import would write, shown before anything is written.
namespace TextImport {

// The first records of a file as the rules split them (the header record aside).
struct Sample {
    QStringList header;
    QList<QStringList> records; // value n of a record at index n - 1
    qint64 lines = 0;
};

// Reads no more than `count` records; the file's errors (not text, a quote never closed
// within them) are QuillonErrors as in the import.
Sample readSample(const QString& path, const ReadOptions& options, int count);

// The mapped fields (column other than 0) and, per sampled record, the value each receives.
struct Preview {
    QStringList fields;   // field names
    QStringList captions; // as the window shows them
    QList<QStringList> rows;
};

// A column that is neither a number nor a header name is a QuillonError naming the field.
Preview preview(const Sample& sample, const QList<MappingEntry>& mapping);

// Entries whose column is "0" and whose field name or caption heads a column of the header
// get that column's number; returns how many did.
int mapByHeader(QList<MappingEntry>& mapping, const QStringList& header);

} // namespace TextImport
