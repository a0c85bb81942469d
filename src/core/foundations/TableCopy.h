#pragma once

#include "core/foundations/TableDefinition.h"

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
// True when the table's cursor runs in the order of its keys, as the copy in steps follows.
bool inKeyOrder(const Table& table);

// Appends the records of the open source table that pass its filter to the target, in the
// source's order (which must be its key order): target field pair.first takes source field
// pair.second as stored, the rest gets what a new record gets. Works in steps of `step`
// records, reported to progress with the records done so far, and commits at least every
// 262144 records. When the store fails midway the committed records stay and the error is a
// QuillonError. *done holds the records appended and *lastKey the key of the last one (-1
// for none).
void appendFrom(Table& target, const Table& source, const QList<std::pair<int, int>>& pairs,
                qint64 step, const std::function<void(qint64)>& progress, qint64* done,
                qint64* lastKey);

} // namespace TableCopy
