#include "core/foundations/TableCopy.h"

#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"

#include <limits>
#include <sqlite3.h>

namespace TableCopy {

namespace {

bool isText(FieldKind kind) {
    return kind == FieldKind::Text || kind == FieldKind::Picture || kind == FieldKind::Memo;
}

int textLimit(const FieldDef& field) {
    return field.kind == FieldKind::Picture ? 2 : field.size;
}

QString quoted(const QString& name) {
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

const QString kSchema = QStringLiteral("quillon_source");
// Committed in steps of at least this many records, so a store that fails midway keeps whole
// steps without a commit per progress step.
constexpr qint64 kCommitEvery = 262144;
// Enough for the pages of one commit step of records of usual size.
constexpr int kPageCacheKiB = 32768;

} // namespace

bool copiesAsStored(const FieldDef& target, const FieldDef& source) {
    if (isText(target.kind) && isText(source.kind)) {
        if (target.kind == FieldKind::Memo)
            return true;
        return source.kind != FieldKind::Memo && textLimit(target) >= textLimit(source);
    }
    if (target.kind != source.kind)
        return false;
    switch (target.kind) {
    case FieldKind::Integer:
    case FieldKind::Logical:
    case FieldKind::Date:
    case FieldKind::Time:
        return true;
    default:
        return false;
    }
}

void appendFrom(Table& target, const Table& source, const QList<std::pair<int, int>>& pairs,
                qint64 step, const std::function<void(qint64)>& progress, qint64* done,
                qint64* lastKey) {
    *done = 0;
    *lastKey = -1;
    if (StoreAccess::orderClause(source) != u"rowid")
        throw QuillonError(
            QStringLiteral("Die Quell-Tabelle ist nicht nach ihrem Schlüssel geordnet."));
    const CompiledFilter condition = StoreAccess::activeCondition(source);
    QStringList columns;
    QStringList values;
    for (const auto& [to, from] : pairs) {
        columns.append(quoted(target.fields()[to].name));
        // The store writes an empty text as the empty field, so a stored value is never the
        // empty text and comes through as it is.
        values.append(quoted(source.fields()[from].name));
    }
    // The steps follow the source's keys, which its cursor holds already in order.
    const QString insert =
        QStringLiteral("INSERT INTO main.records (%1) SELECT %2 FROM %3.records WHERE %4rowid > ? "
                       "AND rowid <= ? ORDER BY rowid")
            .arg(columns.join(u','), values.join(u','), kSchema,
                 condition.sql.isEmpty() ? QString()
                                         : QStringLiteral("(%1) AND ").arg(condition.sql));

    StoreAccess::execute(target, QStringLiteral("ATTACH DATABASE ? AS %1").arg(kSchema),
                         {source.tableName()});
    const ScopedPageCache cache(target, kPageCacheKiB);
    const qint64 total = source.recordCount();
    qint64 last = std::numeric_limits<qint64>::min();
    bool open = false;
    qint64 committed = 0;
    qint64 uncommitted = 0;
    qint64 committedKey = -1;
    try {
        while (*done < total) {
            const qint64 count = std::min(step, total - *done);
            const qint64 upper = source.keyAt(static_cast<int>(*done + count - 1));
            QList<QVariant> binds = condition.binds;
            binds << last << upper;
            if (!open) {
                // Deferred, so only the target is locked for writing: a transaction holding
                // write locks on both files commits through a super-journal, with several
                // more syncs each time.
                StoreAccess::execute(target, QStringLiteral("BEGIN"));
                open = true;
            }
            StoreAccess::execute(target, insert, binds);
            StoreAccess::forEachRow(target, QStringLiteral("SELECT last_insert_rowid()"), {},
                                    [&](sqlite3_stmt* row) {
                                        *lastKey = sqlite3_column_int64(row, 0);
                                        return false;
                                    });
            uncommitted += count;
            if (uncommitted >= kCommitEvery) {
                target.commit();
                open = false;
                committed += uncommitted;
                uncommitted = 0;
                committedKey = *lastKey;
            }
            *done += count;
            last = upper;
            if (progress)
                progress(*done);
        }
        if (open)
            target.commit();
    } catch (...) {
        try {
            target.rollback();
        } catch (const QuillonError&) {
        }
        *done = committed;
        *lastKey = committedKey;
        try {
            StoreAccess::execute(target, QStringLiteral("DETACH DATABASE %1").arg(kSchema));
        } catch (const QuillonError&) {
        }
        throw;
    }
    StoreAccess::execute(target, QStringLiteral("DETACH DATABASE %1").arg(kSchema));
}

bool inKeyOrder(const Table& table) {
    return StoreAccess::orderClause(table) == u"rowid";
}

} // namespace TableCopy
