#include "core/records/RecordSearch.h"

#include "core/foundations/StoreOperations.h"
#include "core/records/TableWork.h"

#include <QHash>
#include <algorithm>

namespace {

// Rows looked up one by one before the search reads the whole table at once: a common term
// is found among them without a pass over a million records.
constexpr int kNearRows = 256;

struct Hit {
    int row = -1;
    int field = -1;
};

// The matching field of every record among the rows from..to-1 that contains the term.
QHash<qint64, int> matchesAmongRows(const Table& table, const QString& term, int from, int to) {
    std::vector<qint64> keys;
    for (int row = from; row < to; ++row)
        keys.push_back(table.keyAt(row));
    return StoreOperations::firstFieldsContaining(table, term, RecordCondition::keysIn(keys));
}

// Every record passing the filter that contains the term, read in one pass.
QHash<qint64, int> allMatches(const Table& table, const QString& term) {
    return StoreOperations::firstFieldsContaining(table, term,
                                                  RecordCondition::containsText(table, term) &&
                                                      RecordCondition::activeFilter(table));
}

Hit firstHitAmong(const Table& table, const QHash<qint64, int>& matches, int from, int to) {
    for (int row = from; row < to; ++row) {
        const auto it = matches.constFind(table.keyAt(row));
        if (it != matches.constEnd())
            return {row, it.value()};
    }
    return {};
}

// The first row from the given one on, in the cursor's order, that contains the term.
Hit findFrom(Table& table, const QString& term, int from) {
    const int count = table.recordCount();
    const int near = std::min(count, from + kNearRows);
    const Hit hit = firstHitAmong(table, matchesAmongRows(table, term, from, near), from, near);
    if (hit.row >= 0 || near == count)
        return hit;
    return firstHitAmong(table, allMatches(table, term), near, count);
}

} // namespace

void RecordSearch::setTerm(const QString& term, Table* table) {
    m_term = term;
    m_foundBefore = false;
    if (table && table->isOpen())
        table->first();
}

RecordSearch::Result RecordSearch::step(Table& table) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    TableWork::ControlsPause pause(table);
    if (m_foundBefore)
        table.next();
    const int current = table.recNo();
    Result result;
    if (current >= 0 && !m_term.isEmpty()) {
        if (table.eof()) {
            // The last record again, after the previous step ended there.
            const QHash<qint64, int> matches =
                matchesAmongRows(table, m_term, current, current + 1);
            if (!matches.isEmpty()) {
                m_foundBefore = true;
                result.line1 = noFurtherResultText();
                return result;
            }
        } else {
            const Hit hit = findFrom(table, m_term, current);
            if (hit.row >= 0) {
                table.moveTo(hit.row);
                m_foundBefore = true;
                result.hit = true;
                result.field = hit.field;
                result.bookmark = table.bookmark();
                result.line1 = QStringLiteral("ID = ") + table.text(QStringLiteral("ID"));
                result.line2 = QStringLiteral("Name = ") + table.text(QStringLiteral("Name"));
                result.line3 = table.text(hit.field);
                return result;
            }
        }
    }
    table.last();
    table.next();
    result.line1 = m_foundBefore ? noFurtherResultText() : noResultText();
    return result;
}
