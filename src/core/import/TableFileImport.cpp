/*
 * Imports the records of a table file into the open table through one bulk inserter, inside
 * transactions committed every `kCommitEvery` rows, reporting progress at most every 100 ms. The
 * inserter is built at the first record from the mapping plus the two standard fields. A failure
 * becomes a Stop with the source record and field; the rows before it are kept when the store
 * itself did not fail, the rest is rolled back, and a message states how many records stayed and
 * up to which one.
 */
#include "core/import/TableFileImport.h"

#include "core/foundations/BulkInsert.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"
#include "core/import/TableFileReader.h"
#include "core/records/TableWork.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace TableFileImport {

namespace {

constexpr qint64 kProgressInterval = 100; // ms

// One record is singular, any other count plural, e.g. 0 gives "0 Datensätze".
QString records(qint64 count) {
    return count == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(count);
}

// A path that does not exist is never the same file; canonical paths make two spellings of one
// file compare equal.
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo first(FileNames::resolve(a));
    const QFileInfo second(FileNames::resolve(b));
    return first.exists() && second.exists() &&
           first.canonicalFilePath() == second.canonicalFilePath();
}

// Why and where the import stops; the message is made once it is known what stays.
struct Stop {
    qint64 index; // source record, from 0
    QString field;
    QString message;
};

} // namespace

Result ImportDataBase(Table& table, const QString& path,
                      const QList<TextImport::MappingEntry>& mapping,
                      const TextImport::Progress& progress) {
    TableWork::requireOpen(table);
    // Its own connection would hold the file while the import writes into it.
    if (sameFile(path, table.tableName()))
        throw QuillonError(
            QStringLiteral("Die geöffnete Tabelle kann nicht in sich selbst importiert werden."));
    const std::unique_ptr<TableFileReader> source = TableFiles::open(path);
    TableWork::postPending(table);

    Result result;
    // The source's own count is the total for progress and the inserter's expected size.
    result.records = source->recordCount();
    result.note = source->note();
    // A reader's note, such as an unknown code page, is appended to every progress line.
    const QString suffix =
        result.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.note);

    // Built lazily by `prepare` at the first record, so an empty source never creates one.
    std::unique_ptr<BulkInsert> inserter;
    // Rows inserted as of the last successful commit; only these count as added on failure.
    qint64 committed = 0;
    // Source index and bookmark of the last committed row, used for the message and to place the
    // cursor.
    qint64 committedIndex = -1;
    Table::Bookmark committedKey = -1;
    // Set when commit, transaction start or the store's writing fails; then nothing beyond the
    // last commit is kept.
    bool storeFailed = false;
    const auto storeFailure = [&](qint64 index, const QString& message) {
        storeFailed = true;
        return Stop{index, QString(), message};
    };

    int selectedSlot = -1;
    int lastMailSlot = -1;
    std::vector<int> entrySlots;
    std::vector<int> entryColumns;
    // Runs once, with the first record's index, so a failure here is reported at that record.
    const auto prepare = [&](qint64 index) {
        QList<int> fields;
        // Gives each table field one slot in the inserter's field list, reusing it when a field
        // appears twice.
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
        for (const TextImport::MappingEntry& entry : mapping) {
            qint64 column = 0;
            // Column 0 (leave empty) up to the source's field count is valid; with 5 source
            // fields, "6" or "-1" stops the import.
            if (!FieldValues::parseInteger(entry.column, &column) || column < 0 ||
                column > source->fieldCount())
                throw Stop{index, entry.fieldName,
                           QStringLiteral("„%1“ ist keine gültige Spaltennummer; die Quelltabelle "
                                          "hat %2 Felder.")
                               .arg(entry.column)
                               .arg(source->fieldCount())};
            const int field = table.findField(entry.fieldName);
            if (field < 0)
                throw Stop{index, entry.fieldName,
                           QStringLiteral("Die Tabelle hat kein solches Feld.")};
            entryColumns.push_back(static_cast<int>(column));
            entrySlots.push_back(slotOf(field));
        }
        try {
            // Expects the records still to come, e.g. 100 records with the first at index 0 gives
            // 100.
            inserter = std::make_unique<BulkInsert>(table, fields, result.records - index);
        } catch (const QuillonError& error) {
            throw Stop{index, QString(), error.message()};
        }
    };
    const auto commitNow = [&](qint64 index) {
        try {
            table.commit();
        } catch (const QuillonError& error) {
            throw storeFailure(index, error.message());
        }
        // The inserter's count is taken only after the commit succeeded, so it matches what is
        // stored.
        committed = inserter ? inserter->inserted() : 0;
        if (inserter && committed > 0) {
            committedIndex = inserter->lastTag();
            committedKey = inserter->lastKey();
        }
    };
    const auto finishWriting = [&](qint64 index) {
        try {
            inserter->finish();
        } catch (const BulkInsert::RowError& refused) {
            // A refused row names its own source record through its tag, which may lie before the
            // current one.
            throw Stop{refused.tag(), QString(), refused.message()};
        } catch (const BulkInsert::StoreFailure& failure) {
            throw storeFailure(index, failure.message());
        }
    };

    QElapsedTimer sinceReport;
    qint64 lastIndex = -1;
    qint64 lastReported = -1;
    const auto report = [&](qint64 index) {
        if (progress)
            progress(QStringLiteral("Import: %1 von %2").arg(index).arg(result.records) + suffix);
        // Remembering the reported index lets the loop's end tell whether the last record was
        // shown.
        lastReported = index;
        sinceReport.start();
    };

    std::optional<Stop> stop;
    table.beginTransaction();
    try {
        for (;;) {
            try {
                if (!source->next())
                    break;
            } catch (const QuillonError& error) {
                // A read error is placed at the reader's position, the record it failed on.
                throw Stop{source->position(), QString(), error.message()};
            }
            const qint64 index = source->position();
            if (!inserter)
                prepare(index);
            // Every imported record is marked selected and has its last-mail field cleared.
            inserter->setLogical(selectedSlot, true);
            inserter->setText(lastMailSlot, {});
            for (size_t i = 0; i < entrySlots.size(); ++i) {
                try {
                    const int column = entryColumns[i];
                    // Mapping columns count from 1 and reader fields from 0; column 0 writes an
                    // empty value, others are trimmed.
                    inserter->setText(entrySlots[i],
                                      column == 0 ? QString() : Trim(source->text(column - 1)));
                } catch (const QuillonError& error) {
                    throw Stop{index, mapping[static_cast<qsizetype>(i)].fieldName,
                               error.message()};
                }
            }
            try {
                // The source index is the row's tag, so a later refusal can name it.
                inserter->insert(index);
            } catch (const BulkInsert::RowError& refused) {
                throw Stop{refused.tag(), QString(), refused.message()};
            } catch (const BulkInsert::StoreFailure& failure) {
                throw storeFailure(index, failure.message());
            } catch (const QuillonError& error) {
                throw Stop{index, QString(), error.message()};
            }
            lastIndex = index;
            // Commits only when the inserter has nothing pending and at least `kCommitEvery` rows
            // came since the last commit, then opens the next transaction.
            if (inserter->allWritten() &&
                inserter->inserted() - committed >= TextImport::kCommitEvery) {
                commitNow(index);
                try {
                    table.beginTransaction();
                } catch (const QuillonError& error) {
                    throw storeFailure(index, error.message());
                }
            }
            // The first record is reported at once, later ones when 100 ms have passed.
            if (lastReported < 0 || sinceReport.elapsed() >= kProgressInterval)
                report(index);
        }
        // Ensures the final progress line shows the last record.
        if (lastIndex >= 0 && lastReported != lastIndex)
            report(lastIndex);
        if (inserter)
            finishWriting(lastIndex);
        // With no records this commits an empty transaction and `lastIndex` stays -1.
        commitNow(lastIndex);
    } catch (const Stop& failed) {
        stop = failed;
    } catch (...) {
        table.rollback();
        table.refresh();
        throw;
    }

    if (stop) {
        // The records before the failing one stay, unless the store itself failed: then only
        // what was committed stays.
        if (!storeFailed && table.inTransaction()) {
            try {
                if (inserter)
                    finishWriting(stop->index);
            } catch (const Stop& failed) {
                if (storeFailed)
                    stop->message += u'\n' + failed.message;
                else
                    stop = failed;
            }
            if (!storeFailed) {
                try {
                    commitNow(stop->index);
                } catch (const Stop& failed) {
                    stop->message += u'\n' + failed.message;
                }
            }
        }
        // Drops whatever stayed uncommitted, either the rows after the stop or, after a store
        // failure, everything since the last commit.
        table.rollback();
        inserter.reset();
        result.added = static_cast<int>(committed);
        table.refresh();
        // The cursor goes to the last committed record when there is one.
        if (committedKey >= 0)
            table.gotoBookmark(committedKey);
        const QString where = stop->field.isEmpty()
                                  ? QStringLiteral("bei Datensatz %1").arg(stop->index + 1)
                                  : QStringLiteral("bei Datensatz %1 beim Feld „%2“")
                                        .arg(stop->index + 1)
                                        .arg(stop->field);
        QString kept = records(result.added);
        if (result.added > 0)
            kept += QStringLiteral(" (bis Datensatz %1)").arg(committedIndex + 1);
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

} // namespace TableFileImport
