#pragma once

#include "core/definitions/GridLayout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Table;

// The export of the grid's data set to a workbook (.xlsx): one sheet, one column per visible
// grid column in the grid's order with its title as heading, one row per record that the
// table's filter lets through in the cursor's order. Every cell is the field's text form as
// a text cell, so "01067" keeps its zero and "Wahr" stays a word. The heading row is bold,
// frozen and carries an autofilter; column widths fit the heading and the first rows.
namespace WorkbookExport {

inline QString sheetName() {
    return QStringLiteral("Tamsel_Pro_Export");
}

// What one sheet holds: rows below the heading, and characters in a cell.
constexpr int kMaxRecords = 1048575;
constexpr int kMaxCellText = 32767;

// Receives "Export: k von n" now and then while the records are written.
using Progress = std::function<void(const QString&)>;

// The grid's default columns for the named fields (all of them in table order when none
// are named), titled with the field names; an unknown name is an error.
QList<GridColumn> fieldColumns(const Table& table, const QStringList& names = {});

// Writes the workbook and returns the number of records written. Rows are written as they
// are read, so memory stays the same for a million records. Too many records, too many
// columns or a text longer than a cell holds are refused with a message before anything is
// written. The file is written beside the target under a temporary name and replaces an
// existing one only when complete; any failure leaves the old file (or none). The table's
// cursor does not move.
int ExportGridToWorkbook(Table& table, const QList<GridColumn>& columns, const QString& path,
                         const QString& sheetName, const Progress& progress = {});

} // namespace WorkbookExport
