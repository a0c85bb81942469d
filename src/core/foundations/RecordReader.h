#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <memory>

class StoreStatement;
class Table;

// Reads chosen fields of the records that pass the table's active filter, in the cursor's
// order, forward only and without moving the cursor. The values come as the store holds
// them, so a bulk writer can turn them into text without a detour through QVariant.
class RecordReader {
public:
    // The fields are indexes into table.fields(); column i of the reader is fields[i].
    RecordReader(const Table& table, const QList<int>& fields);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Moves to the next record; false after the last one.
    bool next();
    bool isNull(int column) const;
    // Logical (0 or 1), integer and auto-increment fields.
    qint64 integer(int column) const;
    // Floating-point and money fields.
    double real(int column) const;
    QDate date(int column) const;
    // The stored text in UTF-8: the text of text, picture and memo fields, and a time field
    // as hh:mm:ss. Valid until the next call.
    QByteArrayView utf8(int column) const;

private:
    std::unique_ptr<StoreStatement> m_statement;
};
