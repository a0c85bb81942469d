#include "core/foundations/StoreOperations.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"

#include <QDate>
#include <QTime>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>

struct RecordConditionSql {
    static const QString& sql(const RecordCondition& condition) { return condition.m_sql; }
    static const QList<QVariant>& binds(const RecordCondition& condition) {
        return condition.m_binds;
    }
    static RecordCondition make(QString sql, QList<QVariant> binds) {
        return RecordCondition(std::move(sql), std::move(binds));
    }
};

namespace {

const char* const kFunctionName = "quillon_first_match";
// SQLite limits the arguments of a function call; wider tables are split into groups.
constexpr int kFieldsPerCall = 100;

char kindCode(FieldKind kind) {
    return static_cast<char>('A' + static_cast<int>(kind));
}

// The bytes of the haystack with a to z upper-cased compared with an upper-cased needle.
// Both are UTF-8, whose multi-byte sequences never hold ASCII bytes, so this is the same
// test as on the decoded text.
bool containsFolded(const char* text, int bytes, const char* needle, int needleBytes) {
    if (needleBytes == 0 || bytes < needleBytes)
        return false;
    thread_local std::string folded;
    folded.assign(text, static_cast<size_t>(bytes));
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return memmem(folded.data(), folded.size(), needle, static_cast<size_t>(needleBytes)) !=
           nullptr;
}

// The text of a value of the rarer kinds, made by the same conversion the table uses.
QByteArray otherText(FieldKind kind, sqlite3_value* value) {
    FieldDef field;
    field.kind = kind;
    QVariant variant;
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const QString text = QString::fromUtf8(raw, sqlite3_value_bytes(value));
    switch (kind) {
    case FieldKind::Float:
    case FieldKind::Currency:
        variant = sqlite3_value_double(value);
        break;
    case FieldKind::Date:
        variant = QDate::fromString(text, Qt::ISODate);
        break;
    case FieldKind::Time:
        variant = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
        break;
    default:
        variant = text;
    }
    return FieldValues::toText(field, variant).toUtf8();
}

// quillon_first_match(needle, kinds, offset, value1, value2, ...): offset plus the position
// of the first value whose text contains the upper-cased needle, or NULL.
void firstMatch(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* needle = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int needleBytes = sqlite3_value_bytes(argv[0]);
    const auto* kinds = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int kindCount = sqlite3_value_bytes(argv[1]);
    const int offset = sqlite3_value_int(argv[2]);
    if (!needle || needleBytes == 0 || !kinds) {
        sqlite3_result_null(context);
        return;
    }
    for (int i = 3; i < argc && i - 3 < kindCount; ++i) {
        sqlite3_value* value = argv[i];
        if (sqlite3_value_type(value) == SQLITE_NULL)
            continue;
        const auto kind = static_cast<FieldKind>(kinds[i - 3] - 'A');
        char number[32];
        const char* text = nullptr;
        int bytes = 0;
        QByteArray other;
        switch (kind) {
        case FieldKind::Text:
        case FieldKind::Picture:
        case FieldKind::Memo:
            text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            bytes = sqlite3_value_bytes(value);
            break;
        case FieldKind::Logical:
            text = sqlite3_value_int64(value) != 0 ? "Wahr" : "Falsch";
            bytes = static_cast<int>(std::strlen(text));
            break;
        case FieldKind::Integer:
        case FieldKind::AutoInc:
            bytes = std::snprintf(number, sizeof number, "%lld",
                                  static_cast<long long>(sqlite3_value_int64(value)));
            text = number;
            break;
        default:
            other = otherText(kind, value);
            text = other.constData();
            bytes = static_cast<int>(other.size());
        }
        if (text && containsFolded(text, bytes, needle, needleBytes)) {
            sqlite3_result_int(context, offset + i - 2);
            return;
        }
    }
    sqlite3_result_null(context);
}

// An SQL expression over the records table that gives the position (from 1) of the first
// field, in field order, whose text contains the term, or 0 when none does. Its values are
// appended to binds in the order they occur.
QString firstMatchingField(const Table& table, const QString& term, QList<QVariant>& binds) {
    sqlite3* db = StoreAccess::connection(table);
    if (sqlite3_create_function_v2(db, kFunctionName, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, firstMatch, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw StoreAccess::storeError(db);
    const QList<FieldDef>& fields = table.fields();
    const QString needle = AsciiUpper(term);
    QStringList calls;
    for (int first = 0; first < fields.size(); first += kFieldsPerCall) {
        QByteArray kinds;
        QStringList columns;
        for (int i = first; i < fields.size() && i < first + kFieldsPerCall; ++i) {
            kinds.append(kindCode(fields[i].kind));
            columns.append(quoteIdentifier(fields[i].name));
        }
        calls.append(QStringLiteral("%1(?, ?, %2, %3)")
                         .arg(QString::fromLatin1(kFunctionName))
                         .arg(first)
                         .arg(columns.join(QStringLiteral(", "))));
        binds.append(needle);
        binds.append(QString::fromLatin1(kinds));
    }
    // coalesce stops at the first group that has a match.
    return QStringLiteral("coalesce(%1, 0)").arg(calls.join(QStringLiteral(", ")));
}

QString column(const Table& table, const QString& name) {
    return quoteIdentifier(table.fields()[table.fieldIndex(name)].name);
}

QString whereClause(const RecordCondition& where) {
    const QString& sql = RecordConditionSql::sql(where);
    return sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql;
}

int changes(const Table& table) {
    return sqlite3_changes(StoreAccess::connection(table));
}

} // namespace

RecordCondition RecordCondition::activeFilter(const Table& table) {
    const CompiledFilter filter = StoreAccess::activeCondition(table);
    if (filter.sql.isEmpty())
        return {};
    return {QStringLiteral("(%1)").arg(filter.sql), filter.binds};
}

RecordCondition RecordCondition::keysBetween(qint64 first, qint64 last) {
    return {QStringLiteral("rowid BETWEEN ? AND ?"), {first, last}};
}

RecordCondition RecordCondition::keysIn(const std::vector<qint64>& keys) {
    QList<QVariant> binds;
    QStringList marks;
    for (qint64 key : keys) {
        binds.append(key);
        marks.append(QStringLiteral("?"));
    }
    return {QStringLiteral("rowid IN (%1)").arg(marks.join(QStringLiteral(", "))), binds};
}

RecordCondition RecordCondition::isSet(const Table& table, const QString& field) {
    return {QStringLiteral("ifnull(%1, 0) <> 0").arg(column(table, field)), {}};
}

RecordCondition RecordCondition::isNotSet(const Table& table, const QString& field) {
    return {QStringLiteral("ifnull(%1, 0) = 0").arg(column(table, field)), {}};
}

RecordCondition RecordCondition::isEmpty(const Table& table, const QString& field) {
    return {QStringLiteral("%1 IS NULL").arg(column(table, field)), {}};
}

RecordCondition RecordCondition::numberBetween(const Table& table, const QString& field,
                                               qint64 first, qint64 last) {
    return {QStringLiteral("ifnull(%1, 0) BETWEEN ? AND ?").arg(column(table, field)),
            {first, last}};
}

RecordCondition RecordCondition::containsText(const Table& table, const QString& term) {
    QList<QVariant> binds;
    const QString match = firstMatchingField(table, term, binds);
    return {match + QStringLiteral(" > 0"), binds};
}

RecordCondition RecordCondition::operator&&(const RecordCondition& other) const {
    if (m_sql.isEmpty())
        return other;
    if (other.m_sql.isEmpty())
        return *this;
    return {m_sql + QStringLiteral(" AND ") + other.m_sql, m_binds + other.m_binds};
}

namespace StoreOperations {

int updateWhere(Table& table, const QString& field, const QVariant& value,
                const RecordCondition& where) {
    StoreAccess::execute(
        table,
        QStringLiteral("UPDATE %1 SET %2 = ?").arg(Table::recordsTable(), column(table, field)) +
            whereClause(where),
        QList<QVariant>{value} + RecordConditionSql::binds(where));
    return changes(table);
}

int deleteWhere(Table& table, const RecordCondition& where) {
    StoreAccess::execute(
        table, QStringLiteral("DELETE FROM %1").arg(Table::recordsTable()) + whereClause(where),
        RecordConditionSql::binds(where));
    return changes(table);
}

qint64 countWhere(const Table& table, const RecordCondition& where) {
    qint64 count = 0;
    StoreAccess::forEachRow(table,
                            QStringLiteral("SELECT count(*) FROM %1").arg(Table::recordsTable()) +
                                whereClause(where),
                            RecordConditionSql::binds(where), [&](sqlite3_stmt* row) {
                                count = sqlite3_column_int64(row, 0);
                                return false;
                            });
    return count;
}

std::vector<qint64> keysWhere(const Table& table, const RecordCondition& where) {
    std::vector<qint64> keys;
    StoreAccess::forEachRow(table,
                            QStringLiteral("SELECT rowid FROM %1").arg(Table::recordsTable()) +
                                whereClause(where),
                            RecordConditionSql::binds(where), [&](sqlite3_stmt* row) {
                                keys.push_back(sqlite3_column_int64(row, 0));
                                return true;
                            });
    return keys;
}

QHash<qint64, int> firstFieldsContaining(const Table& table, const QString& term,
                                         const RecordCondition& where) {
    QList<QVariant> binds;
    const QString match = firstMatchingField(table, term, binds);
    QHash<qint64, int> matches;
    StoreAccess::forEachRow(
        table,
        QStringLiteral("SELECT rowid, %1 FROM %2").arg(match, Table::recordsTable()) +
            whereClause(where),
        binds + RecordConditionSql::binds(where), [&](sqlite3_stmt* row) {
            const int field = sqlite3_column_int(row, 1);
            if (field > 0)
                matches.insert(sqlite3_column_int64(row, 0), field - 1);
            return true;
        });
    return matches;
}

} // namespace StoreOperations

Transaction::Transaction(Table& table) : m_table(table) {
    m_table.beginTransaction();
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    try {
        m_table.rollback();
    } catch (...) {
    }
}

void Transaction::commit() {
    m_table.commit();
    m_open = false;
}

void Transaction::keepWhatIsDone() {
    if (!m_open)
        return;
    m_open = false;
    try {
        m_table.commit();
    } catch (const QuillonError&) {
        m_table.rollback();
    }
}
