#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class Table;

// Copying the records of another database into the open one. The fields at positions 1 to 8
// (Selected to Vorname) are copied by position; the target's further fields (profile lines
// 9 on) take the source field mapped to them. Every value goes through its text form, so the
// target field converts it as if it were typed.
namespace Transfer {

// A profile line's caption: its display name, or the field name when that is blank.
QString caption(const QString& profileLine);
// The captions of profile lines 9 to the last: the rows of the mapping and, behind "Nichts",
// the entries of each row's choice.
QStringList mappingCaptions(const QStringList& profileLines);
// The field names of profile lines 9 to the last.
QStringList mappingFieldNames(const QStringList& profileLines);

// A pair of field positions: target field <- source field.
using FieldPair = std::pair<int, int>;
// The positions to copy: 1 to 8 by position, then for every target line 9 + i whose choice
// choices[i] is above 0 the source field at position choices[i] + 7 into the target field at
// position 8 + i. A target field named twice takes the later source.
QList<FieldPair> fieldPairs(const QList<int>& choices);

// The table file of a database: data folder + the table list's name before its first dot
// + ".db", found without regard to letter case.
QString sourceTableFile(const QString& dataDir, const QString& tableListName);

// The percentage after k of n records: k * 100 / n rounded to the nearest whole number, a
// half to the even neighbour (8 records: 12 after the first).
int percent(qint64 k, qint64 n);
QString progressText(qint64 k, qint64 n);
// The question before a transfer of n records.
QString questionText(qint64 n, const QString& sourceName, const QString& targetName);
QString identicalMessage();
QString noMappingMessage();

// Receives the records done and the total: after the first record, whenever the percentage
// changes or 100 ms have passed, and after the last.
using Progress = std::function<void(qint64 done, qint64 total)>;

// The records the source gives: all, or the marked ones. The table is opened here; a table
// that is missing or damaged is a QuillonError.
qint64 countSource(const QString& sourceTablePath, bool markedOnly);

// Appends one record to the target per source record (all or the marked ones) and returns
// their number; the target's cursor ends on the last one appended. A value the target field
// refuses, or a record the store refuses, stops the transfer at that record with the store's
// message: the records before it stay, the refused one is not written. A field position
// either table lacks is refused before anything is written.
qint64 run(Table& target, const QString& sourceTablePath, bool markedOnly,
           const QList<FieldPair>& pairs, const Progress& progress = {});

} // namespace Transfer
