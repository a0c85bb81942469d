#pragma once

#include "core/import/TextImport.h"

#include <QString>

class Table;

// The import of another program's table file (a Paradox or dBase table, or a table file of
// this program) into the open table: every record of the source becomes one new, marked
// record; column number n of a mapping entry means the source's n-th field.
namespace TableFileImport {

struct Result {
    int added = 0;
    qint64 records = 0; // the source's record count
    QString note;       // how the file was read (an unknown code page), or empty
};

// Reads the whole source in its own order. A file that is not a readable table is a
// QuillonError "Ungültiges Datenbankformat!" before any record is added. A column that is
// not a number, is negative or beyond the source's fields, a field the table lacks, or a
// value its field cannot take stops the import at that record with an error naming it; the
// records before it stay. Progress receives "Import: k von n" (k the source record from 0,
// n the source's record count), with the note appended when there is one.
Result ImportDataBase(Table& table, const QString& path,
                      const QList<TextImport::MappingEntry>& mapping,
                      const TextImport::Progress& progress = {});

} // namespace TableFileImport
