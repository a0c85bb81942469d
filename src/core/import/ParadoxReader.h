#pragma once

#include "core/import/CodePages.h"
#include "core/import/TableFileReader.h"

#include <QByteArray>
#include <QFile>
#include <vector>

struct px_doc;

// A Paradox table. Its header is checked before pxlib sees the file: field count, kinds and
// lengths against the record size, the header size, and the chain of data blocks against
// the file's size (every block inside the file, none twice, their records adding up to the
// record count). The records are then taken block by block along that chain and their
// values decoded by pxlib. Blob and memo files (.MB) are never read: such fields are empty,
// as pxlib overflows on damaged blob files.
class ParadoxReader : public TableFileReader {
public:
    // A file that fails a check is a QuillonError with TableFiles::invalidFormat().
    explicit ParadoxReader(const QString& path);
    ~ParadoxReader() override;

    int fieldCount() const override { return static_cast<int>(m_fields.size()); }
    qint64 recordCount() const override { return m_records; }
    bool next() override;
    QString text(int field) const override;
    qint64 position() const override { return m_position; }
    QString note() const override;

    struct Field {
        int type;
        int offset;
        int length;
    };
    struct Block {
        qint64 start; // of the block's records in the file
        int records;
    };

private:
    void release();

    px_doc* m_px = nullptr;
    bool m_opened = false;
    QFile m_file;
    std::vector<Field> m_fields;
    std::vector<Block> m_blocks;
    int m_recordSize = 0;
    qint64 m_records = 0;
    qint64 m_position = -1;
    size_t m_block = 0;
    int m_inBlock = -1;
    QByteArray m_blockData;
    const char* m_record = nullptr;
    CodePages::CodePage m_codePage = CodePages::CodePage::Windows1252;
    bool m_codePageKnown = true;
};
