#pragma once

#include "core/import/CodePages.h"
#include "core/import/TableFileReader.h"

#include <QByteArray>
#include <QFile>
#include <vector>

// A dBase table (III, IV, 5 and the FoxPro variants) read through shapelib's DBF reader once
// its header has been checked against the file: header and record length, the field
// descriptors, and the record count, which is cut to the records the file really holds.
// Records marked as deleted are passed over; memo text comes from the .DBT or .FPT file
// beside the table when there is one.
class DbaseReader : public TableFileReader {
public:
    // A file that fails a check is a QuillonError with TableFiles::invalidFormat().
    explicit DbaseReader(const QString& path);
    ~DbaseReader() override;

    int fieldCount() const override { return static_cast<int>(m_fields.size()); }
    qint64 recordCount() const override { return m_records; }
    bool next() override;
    QString text(int field) const override;
    qint64 position() const override { return m_position; }
    QString note() const override;

    struct Field {
        char type;
        int offset; // in the record, after the deletion flag
        int length;
        int decimals;
    };

private:
    QString memoText(QByteArrayView pointer) const;

    void* m_dbf = nullptr; // shapelib's handle
    std::vector<Field> m_fields;
    qint64 m_records = 0;
    qint64 m_position = -1;
    const char* m_record = nullptr;
    CodePages::CodePage m_codePage = CodePages::CodePage::Windows1252;
    bool m_codePageKnown = true;
    bool m_foxPro = false;
    // The memo file, when the table has memo fields and the file is there.
    mutable QFile m_memo;
    qint64 m_memoBlockSize = 512;
    bool m_memoDbase4 = false;
};
