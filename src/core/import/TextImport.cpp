/*
 * Turns the lines of a delimited text file into new records of the open table. The line helpers
 * trim a line, space out double semicolons, split it into words and pick one word as a value.
 * ImportCVS reads rows through DelimitedRows and resolves the mapping once, when the first row
 * arrives. It feeds each row to a BulkInsert and commits after every kCommitEvery records. Its
 * lambdas share the commit counters and the storeFailed flag, and these decide which records stay
 * when a Stop ends the loop.
 */
#include "core/import/TextImport.h"

#include "core/definitions/Descriptors.h"
#include "core/foundations/BulkInsert.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"
#include "core/import/TextLineReader.h"
#include "core/records/TableWork.h"

#include <QElapsedTimer>
#include <climits>
#include <memory>
#include <optional>

namespace TextImport {

namespace {

constexpr qint64 kProgressInterval = 100; // ms

// Gives the count for the final message: records(1) is "1 Datensatz", records(3) is "3
// Datensätze".
QString records(int count) {
    return count == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(count);
}

// A linear scan; DelimiterSet falls back to it only for delimiters outside ASCII.
bool isDelimiter(QChar c, QStringView delimiters) {
    for (QChar d : delimiters)
        if (d == c)
            return true;
    return false;
}

// The delimiters as a bit set for the ASCII ones, which nearly all are; splitting runs for
// every character of a file.
class DelimiterSet {
public:
    // Code u sets bit u % 64 of word u / 64: ';' (59) sets bit 59 of word 0, '|' (124) sets bit 60
    // of word 1. The set only views the delimiter text, which must outlive it.
    explicit DelimiterSet(QStringView delimiters) : m_delimiters(delimiters) {
        for (QChar d : delimiters) {
            const char16_t u = d.unicode();
            if (u < 128)
                m_ascii[u / 64] |= quint64(1) << (u % 64);
            else
                m_wide = true;
        }
    }
    bool contains(QChar c) const {
        const char16_t u = c.unicode();
        if (u < 128)
            return (m_ascii[u / 64] >> (u % 64)) & 1;
        // A non-ASCII character needs the linear scan only when some delimiter is non-ASCII.
        return m_wide && isDelimiter(c, m_delimiters);
    }

private:
    QStringView m_delimiters;
    quint64 m_ascii[2] = {0, 0};
    bool m_wide = false;
};

bool hasDoubleSemicolon(QStringView text) {
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i] == u';' && text[i - 1] == u';')
            return true;
    return false;
}

// Control characters that text files do not hold mean the file is not text (a program or a
// picture, say); taking them would only fill the table with rubbish. Tabs, vertical tabs
// (line breaks inside a field for some programs) and form feeds are text, and so is every
// byte a Windows-1252 file may hold. Quoted values under CSV rules hold line breaks.
void requireText(QStringView value, bool lineBreaks) {
    // The code is shown as two upper-case hex digits, so 0x1B reads "1B" and NUL reads "00". CR
    // and LF pass only when lineBreaks is true.
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\v' && u != u'\f' &&
            !(lineBreaks && (u == u'\n' || u == u'\r')))
            throw QuillonError(
                QStringLiteral("Der Wert enthält das Steuerzeichen %1 (hexadezimal); "
                               "ist die Datei eine Textdatei?")
                    .arg(QString::number(u, 16).toUpper().rightJustified(2, u'0')));
    }
}

// Why and where the import stops; the message is made once it is known what stays.
struct Stop {
    // Stop is thrown as an exception inside ImportCVS. An empty field means the failure belongs to
    // the line, not to one field.
    qint64 index; // line, from 0
    QString field;
    QString message;
};

} // namespace

QList<MappingEntry> mappingFromProfile(const QStringList& profileLines) {
    QList<MappingEntry> entries;
    // Starts at index 5 and skips lines whose ProfileField has no name; column "0" leaves each
    // entry unmapped until the user sets it.
    for (qsizetype i = 5; i < profileLines.size(); ++i) {
        const ProfileField field = ProfileField::fromLine(profileLines[i]);
        if (field.name.isEmpty())
            continue;
        entries.append({field.name, QStringLiteral("0"), field.caption()});
    }
    return entries;
}

QStringView preparedLine(const QString& line, QString& buffer) {
    const QStringView trimmedLine = TrimView(line);
    // Without ";;" the result views the trimmed caller's line and copies nothing; otherwise it
    // views buffer, so line and buffer must stay unchanged while it is used.
    if (!hasDoubleSemicolon(trimmedLine))
        return trimmedLine;
    buffer = prepareLine(line);
    return buffer;
}

bool isTableFile(const QString& path) {
    // Only the name after the last '/' counts, so "a.db/list" has no extension and is text.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = AsciiUpper(name.mid(dot));
    return extension == u".DB" || extension == u".DBF";
}

QString prepareLine(const QString& line) {
    const QStringView trimmedLine = TrimView(line);
    if (!hasDoubleSemicolon(trimmedLine))
        return trimmedLine.toString();
    QString result;
    result.reserve(trimmedLine.size() + 8);
    // A blank goes after every ';' that is followed by another: "a;;b" becomes "a; ;b" and ";;;"
    // becomes "; ; ;".
    for (qsizetype i = 0; i < trimmedLine.size(); ++i) {
        result.append(trimmedLine[i]);
        if (trimmedLine[i] == u';' && i + 1 < trimmedLine.size() && trimmedLine[i + 1] == u';')
            result.append(u' ');
    }
    return result;
}

void splitWords(QStringView line, QStringView delimiters, std::vector<QStringView>& words) {
    // The words view the line, which must outlive them. Leading runs are skipped first, so
    // ";a;;b;" with ';' gives "a" and "b", and an empty line gives no word.
    words.clear();
    const qsizetype length = line.size();
    qsizetype i = 0;
    if (delimiters.size() == 1) {
        // The usual single delimiter: the end of each word is found by the library's
        // vectorised search instead of a test per character.
        const QChar delimiter = delimiters.front();
        while (i < length) {
            while (i < length && line[i] == delimiter)
                ++i;
            if (i == length)
                break;
            qsizetype end = line.indexOf(delimiter, i);
            if (end < 0)
                end = length;
            words.push_back(line.mid(i, end - i));
            i = end;
        }
        return;
    }
    // With no delimiters at all the set matches nothing, and a non-empty line becomes one word.
    const DelimiterSet set(delimiters);
    while (i < length) {
        while (i < length && set.contains(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < length && !set.contains(line[i]))
            ++i;
        // This check keeps trailing delimiters from adding an empty word.
        if (i > start)
            words.push_back(line.mid(start, i - start));
    }
}

QStringView fieldValue(const std::vector<QStringView>& words, qint64 n) {
    // n counts from 1, so 0 (the "none" column) and anything past the last word give an empty
    // value.
    if (n <= 0 || n > static_cast<qint64>(words.size()))
        return {};
    QStringView word = words[static_cast<size_t>(n - 1)];
    if (word.startsWith(u'"'))
        word = word.mid(1);
    if (word.endsWith(u'"'))
        word.chop(1);
    return TrimView(word);
}

Result ImportCVS(Table& table, const QString& path, const QList<MappingEntry>& mapping,
                 const QString& delimiters, const Progress& progress) {
    // Only the delimiters are set; every other option keeps its ReadOptions default.
    ReadOptions options;
    options.delimiters = delimiters;
    return ImportCVS(table, path, mapping, options, progress);
}

Result ImportCVS(Table& table, const QString& path, const QList<MappingEntry>& mapping,
                 const ReadOptions& options, const Progress& progress) {
    TableWork::requireOpen(table);
    // The file is opened and scanned here, so an unreadable or non-text file throws before pending
    // edits are posted or a transaction begins.
    DelimitedRows rows(path, options);
    TableWork::postPending(table);

    Result result;
    result.lines = rows.lineCount();
    std::unique_ptr<BulkInsert> inserter;
    // What is committed so far: the records, the line of the last one and its key.
    qint64 committed = 0;
    qint64 committedLine = -1;
    Table::Bookmark committedKey = -1;
    bool storeFailed = false;
    // Marks that the store itself failed and builds the Stop for the caller to throw. The flag
    // later keeps the failure handling from finishing or committing anything more.
    const auto storeFailure = [&](qint64 index, const QString& message) {
        storeFailed = true;
        return Stop{index, QString(), message};
    };

    int selectedSlot = -1;
    int lastMailSlot = -1;
    std::vector<int> entrySlots;
    std::vector<qint64> entryColumns;
    // The columns and fields are looked at when the first record needs them.
    const auto prepare = [&](qint64 index) {
        QList<int> fields;
        const auto slotOf = [&](int field) {
            const qsizetype at = fields.indexOf(field);
            if (at >= 0)
                return static_cast<int>(at);
            fields.append(field);
            return static_cast<int>(fields.size() - 1);
        };
        const QString standard[2] = {QStringLiteral("Selected"), QStringLiteral("LetztesMail")};
        for (const QString& name : standard)
            if (table.findField(name) < 0)
                throw Stop{index, name, QStringLiteral("Die Tabelle hat kein solches Feld.")};
        selectedSlot = slotOf(table.findField(standard[0]));
        lastMailSlot = slotOf(table.findField(standard[1]));
        for (const MappingEntry& entry : mapping) {
            qint64 column = 0;
            if (!columnNumber(entry.column, rows.header(), &column))
                throw Stop{
                    index, entry.fieldName,
                    rows.header().isEmpty()
                        ? QStringLiteral("„%1“ ist keine gültige Spaltennummer.").arg(entry.column)
                        : QStringLiteral("„%1“ ist weder eine Spaltennummer noch ein "
                                         "Name der Kopfzeile.")
                              .arg(entry.column)};
            const int field = table.findField(entry.fieldName);
            if (field < 0)
                throw Stop{index, entry.fieldName,
                           QStringLiteral("Die Tabelle hat kein solches Feld.")};
            entryColumns.push_back(column);
            entrySlots.push_back(slotOf(field));
        }
        try {
            // The expected row count is the lines still ahead: with 1000 lines and the first
            // record on index 3 it is 997.
            inserter = std::make_unique<BulkInsert>(table, fields, result.lines - index);
        } catch (const QuillonError& error) {
            throw Stop{index, QString(), error.message()};
        }
    };
    // Makes what is written so far durable; a crash or a later failure keeps it.
    const auto commitNow = [&](qint64 index) {
        try {
            table.commit();
        } catch (const QuillonError& error) {
            throw storeFailure(index, error.message());
        }
        // committedLine comes from lastTag(), which is the line index each insert was tagged with.
        committed = inserter ? inserter->inserted() : 0;
        if (inserter && committed > 0) {
            committedLine = inserter->lastTag();
            committedKey = inserter->lastKey();
        }
    };
    // Writes the records still held back; a record the store refuses is the failing line.
    const auto finishWriting = [&](qint64 index) {
        try {
            inserter->finish();
        } catch (const BulkInsert::RowError& refused) {
            // A held-back record that the store refuses names its own, earlier line, not the line
            // being read.
            throw Stop{refused.tag(), QString(), refused.message()};
        } catch (const BulkInsert::StoreFailure& failure) {
            throw storeFailure(index, failure.message());
        }
    };

    QElapsedTimer sinceReport;
    qint64 lastRecordLine = -1;
    qint64 lastReported = -1;
    const auto report = [&](qint64 index) {
        if (progress)
            progress(QStringLiteral("Import: %1 von %2").arg(index).arg(result.lines));
        lastReported = index;
        // The timer restarts with each report, so the interval counts from the last one.
        sinceReport.start();
    };

    std::optional<Stop> stop;
    table.beginTransaction();
    try {
        for (;;) {
            try {
                if (!rows.next())
                    break;
            } catch (const QuillonError& error) {
                // Read errors are tied to the line the reader had reached.
                throw Stop{rows.lineIndex(), QString(), error.message()};
            }
            const qint64 index = rows.lineIndex();
            if (!inserter)
                prepare(index);
            // Selected and LetztesMail are set on every record before the mapped fields.
            inserter->setLogical(selectedSlot, true);
            inserter->setText(lastMailSlot, {});
            for (size_t i = 0; i < entrySlots.size(); ++i) {
                try {
                    const QStringView value = rows.value(entryColumns[i]);
                    requireText(value, rows.keepsLineBreaks());
                    inserter->setText(entrySlots[i], value);
                } catch (const QuillonError& error) {
                    throw Stop{index, mapping[static_cast<qsizetype>(i)].fieldName,
                               error.message()};
                }
            }
            try {
                inserter->insert(index);
            } catch (const BulkInsert::RowError& refused) {
                throw Stop{refused.tag(), QString(), refused.message()};
            } catch (const BulkInsert::StoreFailure& failure) {
                throw storeFailure(index, failure.message());
            } catch (const QuillonError& error) {
                throw Stop{index, QString(), error.message()};
            }
            lastRecordLine = index;
            // A commit needs nothing held back, as well as kCommitEvery new records since the last
            // one, so a step can run past 16384 records until allWritten() holds.
            if (inserter->allWritten() && inserter->inserted() - committed >= kCommitEvery) {
                commitNow(index);
                try {
                    table.beginTransaction();
                } catch (const QuillonError& error) {
                    throw storeFailure(index, error.message());
                }
            }
            // The first record is always reported; later ones only after 100 ms.
            if (lastReported < 0 || sinceReport.elapsed() >= kProgressInterval)
                report(index);
        }
        if (lastRecordLine >= 0 && lastReported != lastRecordLine)
            report(lastRecordLine);
        if (inserter)
            finishWriting(lastRecordLine);
        // Runs even when no row produced a record, leaving committed at 0.
        commitNow(lastRecordLine);
    } catch (const Stop& failed) {
        stop = failed;
    } catch (...) {
        // Any other exception drops the uncommitted step and rethrows; earlier committed steps
        // stay.
        table.rollback();
        table.refresh();
        throw;
    }

    if (stop) {
        // A failing line keeps the records before it, as the record-by-record import does,
        // unless the store failed: then only what was committed stays, whatever the store
        // undid on its own.
        if (!storeFailed && table.inTransaction()) {
            try {
                if (inserter)
                    finishWriting(stop->index);
            } catch (const Stop& failed) {
                if (storeFailed)
                    stop->message += u'\n' + failed.message;
                else
                    stop = failed; // an earlier record the store refused; those before it stay
            }
            if (!storeFailed) {
                try {
                    commitNow(stop->index);
                } catch (const Stop& failed) {
                    stop->message += u'\n' + failed.message;
                }
            }
        }
        // Whatever is still uncommitted is discarded here, which after a store failure is
        // everything since the last commit.
        table.rollback();
        inserter.reset();
        result.added = static_cast<int>(committed);
        table.refresh();
        // The cursor goes to the last committed record; when none was committed the key is -1 and
        // the cursor is left alone.
        if (committedKey >= 0)
            table.gotoBookmark(committedKey);
        // Lines are shown from 1: a stop at index 41 on field "Name" reads "in Zeile 42 beim Feld
        // „Name“".
        const QString where = stop->field.isEmpty()
                                  ? QStringLiteral("in Zeile %1").arg(stop->index + 1)
                                  : QStringLiteral("in Zeile %1 beim Feld „%2“")
                                        .arg(stop->index + 1)
                                        .arg(stop->field);
        QString kept = records(result.added);
        // Three records committed up to index 41 read "3 Datensätze (bis Zeile 42)".
        if (result.added > 0)
            kept += QStringLiteral(" (bis Zeile %1)").arg(committedLine + 1);
        throw QuillonError(
            QStringLiteral("Der Import wurde %1 abgebrochen:\n%2\n\nBereits importiert: %3.")
                .arg(where, stop->message, kept));
    }
    result.added = static_cast<int>(committed);
    inserter.reset();
    table.refresh();
    if (committedKey >= 0)
        table.gotoBookmark(committedKey);
    return result;
}

} // namespace TextImport
