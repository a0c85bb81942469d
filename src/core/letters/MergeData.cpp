#include "core/letters/MergeData.h"

#include "core/foundations/AtomicFile.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/ProductConfig.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"
#include "core/letters/Salutations.h"

#include <functional>
#include <optional>

namespace {

constexpr int kFirstMergedField = 5;

// Ends the walk as a normal run does, also when reading fails midway.
class TableRestore {
public:
    explicit TableRestore(Table& table) : m_table(table) { m_table.disableControls(); }
    ~TableRestore() {
        try {
            if (m_table.filtered())
                m_table.setFiltered(false);
            m_table.first();
        } catch (...) {
        }
        m_table.enableControls();
    }
    TableRestore(const TableRestore&) = delete;
    TableRestore& operator=(const TableRestore&) = delete;

private:
    Table& m_table;
};

} // namespace

QByteArray MergeData::fileBytes() const {
    qsizetype size = 2;
    for (const QString& name : fieldNames)
        size += name.size() + 1;
    for (const QStringList& record : records) {
        size += 2;
        for (const QString& value : record)
            size += value.size() + 2;
    }
    QString text;
    text.reserve(size);
    for (const QString& name : fieldNames)
        text.append(name).append(u'|');
    text.append(QLatin1String("\r\n"));
    for (const QStringList& record : records) {
        for (const QString& value : record)
            text.append(value).append(QLatin1String(" |"));
        text.append(QLatin1String("\r\n"));
    }
    return TextFile::encodeWindows1252(text);
}

MergeData::Replacements MergeData::replacements() const {
    Replacements counts;
    for (const QStringList& record : records) {
        const int before = counts.values;
        for (const QString& value : record)
            if (!TextFile::isWindows1252Encodable(value))
                ++counts.values;
        counts.records += counts.values != before ? 1 : 0;
    }
    return counts;
}

namespace MergeDataFile {

QString filePath(const QString& lettersDir) {
    return FileNames::resolve(lettersDir + QStringLiteral("Serienbrief.txt"));
}

QString cannotWriteMessage() {
    return QStringLiteral(
        "Neue Serienbrief-Datenbank kann nicht erzeugt werden, da diese momentan von Word "
        "verwendet wird. Bitte schließen Sie Word und starten den Vorgang nochmal!");
}

QString replacementNote(const MergeData& data) {
    return replacementNote(data.replacements());
}

QString replacementNote(const MergeData::Replacements& counts) {
    if (counts.values == 0)
        return {};
    return QStringLiteral("Hinweis: %1 sie stehen in der Seriendatei „Serienbrief.txt“ als „?“.")
        .arg(TextFile::replacementNote(counts.values, counts.records));
}

namespace {

// Reads the marked records as collect() describes, handing each record's values to the
// callback as they come, so a writer need not hold them all.
void forEachMarked(Table& table, const QString& programDir,
                   const std::function<void(const QStringList&)>& record) {
    TableRestore restore(table);
    table.first();
    // The table ends unfiltered with this filter text; the marked records are read through
    // the filter without switching it on, which would walk the whole table once more.
    const QString marked = QStringLiteral("Selected='True'");
    if (table.filtered())
        table.setFiltered(false);
    table.setFilter(marked);

    const QList<FieldDef>& fields = table.fields();
    int salutationField = -1;
    for (int i = kFirstMergedField; i < fields.size(); ++i)
        if (AsciiUpper(fields[i].name) == u"ANREDE")
            salutationField = i;
    // The salutation file is read at the first salutation value written, once for the whole
    // file: without a marked record or a salutation column it is not needed. Missing, it
    // stops the writer before anything is saved.
    std::optional<Salutations::Lookup> salutations;
    const auto formulaFor = [&](const QString& term) {
        if (!salutations)
            salutations.emplace(programDir);
        return salutations->formulaFor(term);
    };

    QStringList line;
    table.forEachRecordWhere(
        marked,
        [&](const QVector<QVariant>& values) {
            line.clear();
            for (int i = kFirstMergedField; i < fields.size(); ++i) {
                const QString text = FieldValues::toText(fields[i], values[i]);
                line.append(i == salutationField ? formulaFor(text) : text);
            }
            record(line);
            return true;
        },
        kFirstMergedField);
}

QStringList mergedFieldNames(const QStringList& profileLines) {
    QStringList names;
    for (int i = 6; i < profileLines.size(); ++i)
        names.append(Column(profileLines[i], 1));
    return names;
}

// A write of the file failed; the user is told the file is in use, not the system's reason.
struct CannotWrite {};

// The merge data file written as the records are read: a bounded buffer instead of every
// record in memory, the old file kept until the new one is complete.
class StreamedFile {
public:
    explicit StreamedFile(const QString& path) {
        try {
            m_file.emplace(path);
        } catch (const QuillonError&) {
            throw CannotWrite{};
        }
    }
    void appendLine(const QStringList& values, QLatin1String separator) {
        m_line.clear();
        for (const QString& value : values)
            m_line.append(value).append(separator);
        m_line.append(QLatin1String("\r\n"));
        m_buffer.append(TextFile::encodeWindows1252(m_line));
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }
    void commit() {
        flush();
        try {
            m_file->commit();
        } catch (const QuillonError&) {
            throw CannotWrite{};
        }
    }

private:
    static constexpr qsizetype kFlushBytes = 256 * 1024;
    void flush() {
        try {
            m_file->write(m_buffer);
        } catch (const QuillonError&) {
            throw CannotWrite{};
        }
        m_buffer.clear();
    }

    std::optional<AtomicFile> m_file;
    QString m_line;
    QByteArray m_buffer;
};

} // namespace

MergeData collect(Table& table, const QStringList& profileLines, const QString& programDir) {
    MergeData data;
    data.fieldNames = mergedFieldNames(profileLines);
    forEachMarked(table, programDir,
                  [&](const QStringList& line) { data.records.push_back(line); });
    return data;
}

std::optional<MergeData::Replacements> write(Table& table, const QStringList& profileLines,
                                             const QString& programDir, const QString& lettersDir) {
    MergeData::Replacements counts;
    std::optional<StreamedFile> file;
    try {
        file.emplace(filePath(lettersDir));
    } catch (const CannotWrite&) {
        // The table ends as after a write, and a missing salutation file is still the
        // error the user sees first.
        forEachMarked(table, programDir, [](const QStringList&) {});
        return std::nullopt;
    }
    try {
        file->appendLine(mergedFieldNames(profileLines), QLatin1String("|"));
        forEachMarked(table, programDir, [&](const QStringList& line) {
            const int before = counts.values;
            for (const QString& value : line)
                if (!TextFile::isWindows1252Encodable(value))
                    ++counts.values;
            counts.records += counts.values != before ? 1 : 0;
            file->appendLine(line, QLatin1String(" |"));
        });
        file->commit();
    } catch (const CannotWrite&) {
        return std::nullopt;
    }
    return counts;
}

bool save(const MergeData& data, const QString& lettersDir) {
    try {
        TextFile::writeBytes(filePath(lettersDir), data.fileBytes());
    } catch (const QuillonError&) {
        return false;
    }
    return true;
}

} // namespace MergeDataFile

bool WriteSerienbriefFile(Table& table, const QStringList& profileLines, const Folders& folders,
                          QStringList& problems, MergeData* written,
                          MergeData::Replacements* replaced) {
    if (!written) {
        const std::optional<MergeData::Replacements> counts =
            MergeDataFile::write(table, profileLines, folders.programDir, folders.lettersDir);
        if (!counts) {
            problems.append(MergeDataFile::cannotWriteMessage());
            return false;
        }
        if (replaced)
            *replaced = *counts;
        return true;
    }
    MergeData data = MergeDataFile::collect(table, profileLines, folders.programDir);
    if (!MergeDataFile::save(data, folders.lettersDir)) {
        problems.append(MergeDataFile::cannotWriteMessage());
        return false;
    }
    if (written)
        *written = std::move(data);
    return true;
}
