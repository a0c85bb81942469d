#include "core/records/Marking.h"

#include "core/definitions/Descriptors.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreOperations.h"
#include "core/records/TableWork.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// Below SQLite's smallest limit on bound values per statement.
constexpr int kKeysPerStatement = 500;

const QString kSelected = QStringLiteral("Selected");

// The keys of the cursor from a row on, in ascending order, so that consecutive batches are
// ranges of the table's rowids.
std::vector<qint64> sortedKeys(const Table& table, int from = 0) {
    std::vector<qint64> keys;
    keys.reserve(static_cast<size_t>(std::max(0, table.recordCount() - from)));
    for (int row = std::max(0, from); row < table.recordCount(); ++row)
        keys.push_back(table.keyAt(row));
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::sort(keys.begin(), keys.end());
    return keys;
}

// Runs the work over the keys in batches inside one transaction, handing it each batch as
// the range from its first to its last key; the work gives back the records it changed.
// After every batch afterBatch gets the records visited so far and the changes so far. A
// failure keeps what the finished batches did, as the record-by-record command keeps the
// records it had already posted.
int runInBatches(Table& table, const std::vector<qint64>& keys,
                 const std::function<int(const RecordCondition& batch)>& work,
                 const std::function<void(int visited, int changed)>& afterBatch,
                 const std::function<void()>& first = {}) {
    int changed = 0;
    Transaction transaction(table);
    try {
        if (first)
            first();
        const int count = static_cast<int>(keys.size());
        for (int from = 0; from < count; from += Marking::kBatchSize) {
            const int to = std::min(count, from + Marking::kBatchSize);
            changed += work(RecordCondition::keysBetween(keys[static_cast<size_t>(from)],
                                                         keys[static_cast<size_t>(to - 1)]));
            if (afterBatch)
                afterBatch(to, changed);
        }
    } catch (...) {
        transaction.keepWhatIsDone();
        throw;
    }
    transaction.commit();
    return changed;
}

// The close and open the commands end with; the sort order survives it.
void reopen(Table& table) {
    const QString index = table.indexName();
    table.close();
    table.open();
    if (table.indexName() != index)
        table.setIndexName(index);
    table.first();
}

void toEnd(Table& table) {
    table.last();
    table.next();
}

// Runs the work, which changes the marks only, and brings the cursor's keys up to date
// with what it changed, also when it failed midway.
template <typename Work> auto refreshedAfter(Table& table, Work work) {
    try {
        auto result = work();
        table.refreshAfterChangeOf(kSelected);
        return result;
    } catch (...) {
        table.refreshAfterChangeOf(kSelected);
        throw;
    }
}

template <typename Work> auto reopenedAfter(Table& table, Work work) {
    try {
        auto result = work();
        reopen(table);
        return result;
    } catch (...) {
        reopen(table);
        throw;
    }
}

// The batch callback that reports "<caption>: visited von total".
std::function<void(int, int)> visitedProgress(const Marking::Progress& progress,
                                              const QString& caption, int total) {
    if (!progress)
        return {};
    return [progress, caption, total](int visited, int) {
        progress(QStringLiteral("%1: %2 von %3").arg(caption).arg(visited).arg(total));
    };
}

} // namespace

namespace Marking {

Result markAll(Table& table, const Progress& progress) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    TableWork::ControlsPause pause(table);
    const Result result = refreshedAfter(table, [&] {
        Result done;
        done.visited = table.recordCount();
        const RecordCondition unmarked =
            RecordCondition::isNotSet(table, kSelected) && RecordCondition::activeFilter(table);
        done.changed = runInBatches(
            table, sortedKeys(table),
            [&](const RecordCondition& batch) {
                return StoreOperations::updateWhere(table, kSelected, true, batch && unmarked);
            },
            visitedProgress(progress, QStringLiteral("Markieren"), done.visited));
        return done;
    });
    toEnd(table);
    return result;
}

Result unmarkAll(Table& table, const Progress& progress) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    TableWork::ControlsPause pause(table);
    // Switching an unfiltered table off again would only read every key once more; it
    // stands on its first record all the same.
    if (table.filtered())
        table.setFiltered(false);
    else
        table.first();
    table.setFilter(QString());
    const Result result = refreshedAfter(table, [&] {
        Result done;
        done.visited = table.recordCount();
        const RecordCondition marked = RecordCondition::isSet(table, kSelected);
        const RecordCondition empty = RecordCondition::isEmpty(table, kSelected);
        done.changed = runInBatches(
            table, sortedKeys(table),
            [&](const RecordCondition& batch) {
                const int changed =
                    StoreOperations::updateWhere(table, kSelected, false, batch && marked);
                // Empty marks become false as well, but only records that were marked count.
                StoreOperations::updateWhere(table, kSelected, false, batch && empty);
                return changed;
            },
            visitedProgress(progress, QStringLiteral("Unmarkieren"), done.visited));
        return done;
    });
    toEnd(table);
    return result;
}

Result markIdRange(Table& table, int start, int end, const Progress& progress) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    TableWork::ControlsPause pause(table);
    table.setFilter(QString());
    table.setFiltered(false);
    return reopenedAfter(table, [&] {
        Result done;
        done.visited = table.recordCount();
        // An empty ID reads as the whole number 0.
        const RecordCondition inRange =
            RecordCondition::numberBetween(table, QStringLiteral("ID"), start, end) &&
            RecordCondition::isNotSet(table, kSelected);
        done.changed = runInBatches(
            table, sortedKeys(table),
            [&](const RecordCondition& batch) {
                return StoreOperations::updateWhere(table, kSelected, true, batch && inRange);
            },
            visitedProgress(progress, QStringLiteral("Record"), done.visited));
        return done;
    });
}

Result deleteMarked(Table& table, const Progress& progress) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    TableWork::ControlsPause pause(table);
    table.setFiltered(false);
    return reopenedAfter(table, [&] {
        Result done;
        done.visited = table.recordCount();
        const RecordCondition marked = RecordCondition::isSet(table, kSelected);
        const qint64 toDelete = StoreOperations::countWhere(table, marked);
        int reported = 0;
        done.changed = runInBatches(
            table, sortedKeys(table),
            [&](const RecordCondition& batch) {
                return StoreOperations::deleteWhere(table, batch && marked);
            },
            [&](int, int deleted) {
                if (progress && deleted > reported) {
                    reported = deleted;
                    progress(QStringLiteral("Delete: %1").arg(deleted));
                }
            },
            [&] { table.setIndexesAsideFor(toDelete); });
        return done;
    });
}

int markByText(Table& table, const QString& text) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    TableWork::ControlsPause pause(table);
    const int from = table.recNo();
    const int changed = refreshedAfter(table, [&] {
        if (text.isEmpty() || from < 0)
            return 0;
        const RecordCondition unmarkedMatches = RecordCondition::isNotSet(table, kSelected) &&
                                                RecordCondition::containsText(table, text) &&
                                                RecordCondition::activeFilter(table);
        if (from == 0) {
            // Reading up to the first match is much cheaper than a writing scan, and a term
            // that matches nothing needs no more.
            const std::optional<qint64> first =
                StoreOperations::firstKeyWhere(table, unmarkedMatches);
            if (!first)
                return 0;
            return StoreOperations::updateWhere(
                table, kSelected, true,
                RecordCondition::keysBetween(*first, std::numeric_limits<qint64>::max()) &&
                    unmarkedMatches);
        }
        // From a later record on only the rest of the cursor's order counts.
        std::unordered_set<qint64> matching;
        for (qint64 key : StoreOperations::keysWhere(table, unmarkedMatches))
            matching.insert(key);
        std::vector<qint64> keys;
        for (qint64 key : sortedKeys(table, from))
            if (matching.count(key))
                keys.push_back(key);
        int marked = 0;
        Transaction transaction(table);
        try {
            for (size_t first = 0; first < keys.size(); first += kKeysPerStatement) {
                const size_t last = std::min(keys.size(), first + kKeysPerStatement);
                marked +=
                    StoreOperations::updateWhere(table, kSelected, true,
                                                 RecordCondition::keysIn(std::vector<qint64>(
                                                     keys.begin() + first, keys.begin() + last)));
            }
        } catch (...) {
            transaction.keepWhatIsDone();
            throw;
        }
        transaction.commit();
        return marked;
    });
    toEnd(table);
    return changed;
}

QString emptyDatabase(Table& table) {
    TableWork::requireOpen(table);
    const QString tableFile = table.tableName();
    table.close();
    try {
        FileNames::removeFile(tableFile);
    } catch (const QuillonError&) {
        // Nothing was emptied: the table stays open as it was.
        table.open();
        throw;
    }
    FileNames::remove(DescriptorPaths::layoutForTableFile(tableFile));
    return DescriptorPaths::tableListForTableFile(tableFile);
}

} // namespace Marking
