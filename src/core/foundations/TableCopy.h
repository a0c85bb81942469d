#pragma once

#include "TableDefinition.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

class Table;

// Set-based copying of records from another table file into an open table, for transfers
// where every value would come through its text form unchanged.
namespace TableCopy {

// True when writing the source field's text form into the target field always stores the
// source's value as it is: the same kind (text into text or memo), a text target at least
// as long as the source, and no kind whose text form rounds (numbers with decimals).
bool copiesAsStored(const FieldDef& target, const FieldDef& source);

// Appends every record of the source table file that passes the filter expression (empty:
// all) to the target, in the source's primary order: target field pair.first takes source
// field pair.second, empty texts become empty fields as the text form makes them, the rest
// gets what a new record gets. Works in steps of `step` records, each committed on its own
// and reported to progress with the records done so far. When the store fails midway the
// steps committed stay and the error is a QuillonError. *done holds the records appended and
// *lastKey the key of the last one (-1 for none).
void appendFrom(Table& target, const QString& sourcePath, const QString& filterExpression,
                const QList<FieldDef>& sourceFields, const QList<std::pair<int, int>>& pairs,
                qint64 step, const std::function<void(qint64)>& progress, qint64* done,
                qint64* lastKey);

} // namespace TableCopy
