/*
 * Picks the reader for a table file by its extension and presents this program's own store files
 * through the same TableFileReader interface as Paradox and dBase tables. open() refuses anything
 * that is not an existing regular file, or whose extension is neither .DB nor .DBF, with
 * invalidFormat().
 */
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreFileReader.h"
#include "core/foundations/StoreFiles.h"
#include "core/foundations/TextHelpers.h"
#include "core/import/DbaseReader.h"
#include "core/import/ParadoxReader.h"
#include "core/import/TableFileReader.h"

#include <QFileInfo>

namespace {

// A table file of another installation of this program.
class StoreTableReader : public TableFileReader {
public:
    explicit StoreTableReader(const QString& path) : m_reader(path) {}
    int fieldCount() const override { return static_cast<int>(m_reader.fields().size()); }
    qint64 recordCount() const override { return m_reader.recordCount(); }
    bool next() override {
        const bool more = m_reader.next();
        ++m_position;
        return more;
    }
    QString text(int field) const override { return m_reader.text(field); }
    qint64 position() const override { return m_position; }

private:
    StoreFileReader m_reader;
    // Starts before the first record, so the first next() makes it 0; it also rises on the next()
    // that returns false.
    qint64 m_position = -1;
};

} // namespace

namespace TableFiles {

QString invalidFormat() {
    return QStringLiteral("Ungültiges Datenbankformat!");
}

std::unique_ptr<TableFileReader> open(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw QuillonError(invalidFormat());
    const QString name = info.fileName();
    // AsciiUpper makes the test blind to case: "kunden.dbf" yields ".DBF".
    const QString extension = AsciiUpper(name.mid(name.lastIndexOf(u'.')));
    if (extension == u".DBF")
        return std::make_unique<DbaseReader>(path);
    if (extension != u".DB")
        throw QuillonError(invalidFormat());
    if (!StoreFiles::isTableFile(path))
        return std::make_unique<ParadoxReader>(path);
    // A store file that its own reader refuses gets the same message as any other unreadable
    // table.
    try {
        return std::make_unique<StoreTableReader>(path);
    } catch (const QuillonError&) {
        throw QuillonError(invalidFormat());
    }
}

} // namespace TableFiles
