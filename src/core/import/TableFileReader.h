#pragma once

#include <QString>
#include <memory>

// A table file of another program read record by record, forward only. Every reader checks
// the file's structure against the file's size before it trusts a byte of it, so a damaged
// or hostile file is refused instead of read past its end.
class TableFileReader {
public:
    virtual ~TableFileReader() = default;

    // The fields in the table's own order.
    virtual int fieldCount() const = 0;
    // The records the file holds (a bound on what next() visits).
    virtual qint64 recordCount() const = 0;
    // Moves to the next record the table shows; false after the last. A read that fails is a
    // QuillonError.
    virtual bool next() = 0;
    // The text form of field i (from 0) of the current record, German as the store writes
    // it ("Wahr", "1,5", "01.03.1987"); empty for an empty field.
    virtual QString text(int field) const = 0;
    // The position of the current record in the file, from 0.
    virtual qint64 position() const = 0;
    // A remark on how the file was read (an unknown code page), empty when there is none.
    virtual QString note() const { return {}; }
};

namespace TableFiles {

// "Ungültiges Datenbankformat!"
QString invalidFormat();

// Opens the table file read-only by its extension (.DB: a Paradox table, or a table file of
// this program when it starts with the store's header; .DBF: a dBase table). A file that is
// missing, empty, damaged or not a table is a QuillonError with invalidFormat().
std::unique_ptr<TableFileReader> open(const QString& path);

} // namespace TableFiles
