/*
 * Writes chosen fields of the open table's records to a file, either as CSV lines built by
 * CsvFormat or as padded fixed-width columns, each followed by the delimiter. ExportText puts the
 * fields in table order and reads export widths from the profile, except for CSV. It then asks for
 * the file and may filter to marked records. Each record goes through FieldTextForm into a
 * buffered Writer over an AtomicFile, which is committed only at the end. On success, cancel or
 * error, filtering is switched off and the earlier bookmark is restored.
 */
#include "core/export/TextExport.h"

#include "core/definitions/Descriptors.h"
#include "core/export/CsvFormat.h"
#include "core/export/FieldTextForm.h"
#include "core/foundations/AtomicFile.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/RecordReader.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"
#include "core/records/TableWork.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <memory>

namespace TextExport {

namespace {

// Writer's buffer holds 1 MiB; bytes reach the file only when it fills or at commit.
constexpr qsizetype kFlushSize = 1 << 20;
constexpr qint64 kProgressInterval = 100; // ms

// Collects the bytes of the file and hands them to the atomic file in large pieces; a
// failed write names the system's reason and leaves the old file.
class Writer {
public:
    Writer(const QString& path, Encoding encoding)
        : m_file(path), m_buffer(new char[kFlushSize]), m_encoding(encoding) {}

    void ascii(const char* data, qsizetype size) {
        if (size <= 0)
            return; // an empty value may come without any bytes behind it
        // A piece that does not fit flushes the buffer first; a piece larger than the whole buffer
        // then goes straight to the file without being copied.
        if (m_used + size > kFlushSize) {
            flush();
            if (size > kFlushSize) {
                write(data, size);
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, data, static_cast<size_t>(size));
        m_used += size;
    }
    // The characters written, as fixed widths count them: a character beyond the first
    // plane is two units in the text but one character (and one "?" in Windows-1252).
    qsizetype text(QStringView text) {
        if (m_encoding == Encoding::Utf8) {
            const QByteArray bytes = text.toUtf8();
            ascii(bytes.constData(), bytes.size());
            // Each surrogate pair counts once: a letter followed by one character beyond the first
            // plane has size 3 but counts as 2.
            qsizetype characters = text.size();
            for (qsizetype i = 1; i < text.size(); ++i)
                if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
                    --characters;
            return characters;
        }
        // Windows-1252 has one byte per character, so the byte count is the character count;
        // m_replaced grows by the characters written as "?".
        const QByteArray bytes = TextFile::encodeWindows1252(text, &m_replaced);
        ascii(bytes.constData(), bytes.size());
        return bytes.size();
    }
    // Characters written as "?" so far.
    qsizetype replaced() const { return m_replaced; }
    // Spaces are written in buffer-sized pieces. A count of zero or below writes nothing, so a
    // value longer than its width stays unpadded.
    void blanks(qsizetype count) {
        while (count > 0) {
            if (m_used == kFlushSize)
                flush();
            const qsizetype piece = std::min(count, kFlushSize - m_used);
            std::memset(m_buffer.get() + m_used, ' ', static_cast<size_t>(piece));
            m_used += piece;
            count -= piece;
        }
    }
    void endLine() { ascii("\r\n", 2); }
    void commit() {
        // The last partly filled buffer must reach the file before the atomic file is committed,
        // or its bytes would be lost.
        flush();
        m_file.commit();
    }

private:
    void flush() {
        write(m_buffer.get(), m_used);
        m_used = 0;
    }
    void write(const char* data, qsizetype size) { m_file.write(QByteArrayView(data, size)); }

    AtomicFile m_file;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
    Encoding m_encoding;
    qsizetype m_replaced = 0;
};

bool isAscii(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

// The text form of a column, written padded to the width; true when characters of it were
// written as "?".
bool writeValue(Writer& out, FieldTextForm& texts, const RecordReader& row, int column, int width) {
    const qsizetype replacedBefore = out.replaced();
    const QByteArrayView text = texts.utf8(row, column);
    qsizetype length = text.size();
    // ASCII has one byte per character in both encodings, so its byte size is its length. Other
    // text is decoded and written in the file's encoding, and text() reports the character count.
    if (isAscii(text.data(), text.size()))
        out.ascii(text.data(), text.size());
    else
        length = out.text(QString::fromUtf8(text));
    // For example, width 18 and 5 characters gives 13 blanks. A trimmed export passes width 0, so
    // the count is negative and nothing is padded.
    out.blanks(width - length);
    return out.replaced() != replacedBefore;
}

} // namespace

QString replacementNote(const Result& result) {
    if (result.replacedValues == 0)
        return {};
    return QStringLiteral("Hinweis: %1 sie wurden in der Datei als „?“ geschrieben. Mit der "
                          "Kodierung UTF-8 bleiben sie erhalten.")
        .arg(TextFile::replacementNote(result.replacedValues, result.replacedRecords));
}

std::vector<int> exportWidths(const Table& table, const QList<int>& fields) {
    const QString profile = DescriptorPaths::profileForTableFile(table.tableName());
    const QStringList lines = TextFile::readLines(profile);
    std::vector<int> widths;
    for (int field : fields) {
        // Profile line field + 1 belongs to field index field; an empty line is used for a field
        // past the end of the profile.
        const QString line = field + 1 < lines.size() ? lines[field + 1] : QString();
        qint64 size = 0;
        // Sizes beyond ±1,000,000 are refused with the same message, which keeps the +10 below
        // within int.
        if (!FieldValues::parseInteger(Column(line, 4), &size) || size > 1000000 || size < -1000000)
            throw QuillonError(QStringLiteral("Die Größe „%1“ des Feldes „%2“ in Zeile %3 des "
                                              "Profils „%4“ ist keine Zahl.")
                                   .arg(Column(line, 4), table.fields()[field].name)
                                   .arg(field + 1)
                                   .arg(profile));
        // For example, size 20 gives width 30; size -10 would give 0 and is taken as 8.
        const int width = static_cast<int>(size) + 10;
        widths.push_back(width == 0 ? 8 : width);
    }
    return widths;
}

Result ExportText(Table& table, const Options& options, const ChooseFile& chooseFile,
                  const Progress& progress) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    QList<int> fields;
    // Looping over the table's fields first puts the chosen fields in table order, not in the
    // order of options.fields, and a name given twice is kept once.
    for (int i = 0; i < table.fieldCount(); ++i)
        for (const QString& name : options.fields)
            if (SameTextIgnoringCase(table.fields()[i].name, name) && !fields.contains(i))
                fields.append(i);
    for (const QString& name : options.fields)
        table.fieldIndex(name);
    // CSV pads nothing, so it needs no profile; its delimiter is checked before the file is
    // asked for.
    const std::vector<int> widths =
        options.csv ? std::vector<int>(fields.size(), 0) : exportWidths(table, fields);
    const char csvDelimiter = options.csv ? CsvFormat::delimiter(options.delimiter) : 0;
    const Table::Bookmark before = table.bookmark();

    Result result;
    // Only a bookmark of 0 or more is returned to.
    const auto restore = [&] {
        table.setFiltered(false);
        if (before >= 0)
            table.gotoBookmark(before);
    };
    try {
        bool markedFilter = false;
        // The marked filter applies only when some field name contains SELECTED in any letter
        // case; otherwise no filter is set.
        if (options.onlyMarked)
            for (const FieldDef& field : table.fields())
                markedFilter = markedFilter || AsciiUpper(field.name).contains(u"SELECTED");
        result.path = chooseFile ? chooseFile() : QString();
        if (result.path.isEmpty()) {
            // The marked-records filter text replaces the one before, also when cancelled.
            restore();
            // restore has already switched filtering off, so only the filter text changes here.
            if (markedFilter)
                table.setFilter(QStringLiteral("Selected='True'"));
            return result;
        }
        TableWork::ControlsPause pause(table);
        if (markedFilter) {
            table.setFilter(QStringLiteral("Selected='True'"));
            table.setFiltered(true);
        }
        const int total = table.recordCount();
        // The delimiter is encoded once in the file's encoding; a delimiter that is not ASCII is
        // passed to out.text on each write instead.
        const QByteArray delimiter = options.encoding == Encoding::Utf8
                                         ? options.delimiter.toUtf8()
                                         : TextFile::encodeWindows1252(options.delimiter);
        const bool asciiDelimiter = isAscii(delimiter.constData(), delimiter.size());
        const auto writeDelimiter = [&](Writer& out) {
            if (asciiDelimiter)
                out.ascii(delimiter.constData(), delimiter.size());
            else
                out.text(options.delimiter);
        };

        // CSV files are always UTF-8, whatever encoding the options name.
        Writer out(result.path, options.csv ? Encoding::Utf8 : options.encoding);
        QByteArray csvLine;
        // The CSV heading writes the field names as values, quoted by the same rules as the
        // records.
        if (options.csv && options.header) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    csvLine.append(csvDelimiter);
                CsvFormat::appendValue(csvLine, table.fields()[fields[i]].name.toUtf8(),
                                       csvDelimiter);
            }
            out.ascii(csvLine.constData(), csvLine.size());
            out.endLine();
        } else if (options.header) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const QString& name = table.fields()[fields[i]].name;
                // Heading cells are padded to the export widths even when values are trimmed.
                out.blanks(widths[static_cast<size_t>(i)] - out.text(name));
                writeDelimiter(out);
            }
            out.endLine();
        }

        QElapsedTimer sinceReport;
        sinceReport.start();
        // Column i of the reader is fields[i], and exported holds the matching definitions, so
        // FieldTextForm's columns line up with the reader's.
        RecordReader row(table, fields);
        QList<FieldDef> exported;
        for (int field : fields)
            exported.append(table.fields()[field]);
        FieldTextForm texts(exported);
        while (row.next()) {
            bool replaced = false;
            if (options.csv) {
                csvLine.clear();
                for (qsizetype i = 0; i < fields.size(); ++i) {
                    if (i > 0)
                        csvLine.append(csvDelimiter);
                    CsvFormat::appendValue(csvLine, texts.utf8(row, static_cast<int>(i)),
                                           csvDelimiter);
                }
                // With one exported field and an empty value, the line would be empty and becomes
                // "".
                CsvFormat::keepBlankRecord(csvLine);
                out.ascii(csvLine.constData(), csvLine.size());
            }
            // The loop condition skips the fixed-width values for CSV; endLine below ends the line
            // in both forms.
            for (qsizetype i = 0; i < fields.size() && !options.csv; ++i) {
                if (writeValue(out, texts, row, static_cast<int>(i),
                               options.trim ? 0 : widths[static_cast<size_t>(i)])) {
                    ++result.replacedValues;
                    replaced = true;
                }
                writeDelimiter(out);
            }
            out.endLine();
            ++result.records;
            // A record counts once, however many of its values had replacements.
            result.replacedRecords += replaced ? 1 : 0;
            // Progress is reported at most every 100 ms after the last report, so a short export
            // may report nothing.
            if (progress && sinceReport.elapsed() >= kProgressInterval) {
                progress(QStringLiteral("Export: %1 von %2").arg(result.records).arg(total));
                sinceReport.start();
            }
        }
        // The target is replaced only here, after every record was written; an exception before
        // this point skips the commit.
        out.commit();
    } catch (...) {
        // A failure while restoring is swallowed so that the original exception is the one
        // rethrown.
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    restore();
    return result;
}

} // namespace TextExport
