#include "core/foundations/StoreOperations.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"

#include <QDate>
#include <QTime>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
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

// a to z upper-cased, every other byte as it is.
constexpr std::array<unsigned char, 256> kFolded = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] =
            static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return table;
}();

// Where the first byte of the needle may stand: for a letter either case, else the byte.
struct FirstByte {
    std::uint64_t pattern; // the byte in every lane, lower-cased for a letter
    std::uint64_t fold;    // 0x20 in every lane for a letter, so both cases compare equal
};

constexpr std::uint64_t kLanes = 0x0101010101010101ULL;

FirstByte firstByteOf(unsigned char c) {
    const bool letter = c >= 'A' && c <= 'Z';
    return {kLanes * (letter ? c | 0x20u : c), letter ? kLanes * 0x20u : 0};
}

// The bytes of the haystack with a to z upper-cased compared with an upper-cased needle.
// Both are UTF-8, whose multi-byte sequences never hold ASCII bytes, so this is the same
// test as on the decoded text. A search visits every field of a million records, so the
// first byte is looked for eight bytes at a time and only its places are compared in full.
bool containsFolded(const char* text, int bytes, const char* needle, int needleBytes) {
    if (needleBytes == 0 || bytes < needleBytes)
        return false;
    const auto* hay = reinterpret_cast<const unsigned char*>(text);
    const auto* want = reinterpret_cast<const unsigned char*>(needle);
    const FirstByte first = firstByteOf(want[0]);
    auto matchesAt = [&](int i) {
        int j = 1;
        while (j < needleBytes && kFolded[hay[i + j]] == want[j])
            ++j;
        return j == needleBytes;
    };
    const int last = bytes - needleBytes;
    int i = 0;
    for (; i + 8 <= bytes && i <= last; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, hay + i, sizeof word);
        const std::uint64_t x = (word | first.fold) ^ first.pattern;
        // A lane of x is zero where the first byte may stand (the test can flag a lane
        // above a true one as well: every place is compared in full).
        std::uint64_t zero = (x - kLanes) & ~x & (kLanes * 0x80u);
        while (zero) {
            const int at = i + std::countr_zero(zero) / 8;
            if (at > last)
                return false;
            if (kFolded[hay[at]] == want[0] && matchesAt(at))
                return true;
            zero &= zero - 1;
        }
    }
    for (; i <= last; ++i)
        if (kFolded[hay[i]] == want[0] && matchesAt(i))
            return true;
    return false;
}

// Whether a field of this kind can have a text form that contains the upper-cased needle.
// Fields that cannot are left out of the search, so SQLite does not even read them.
bool mayContain(FieldKind kind, const QByteArray& needle) {
    switch (kind) {
    case FieldKind::Logical:
        return QByteArrayLiteral("WAHR").contains(needle) ||
               QByteArrayLiteral("FALSCH").contains(needle);
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        for (char c : needle)
            if ((c < '0' || c > '9') && c != '-')
                return false;
        return true;
    default:
        return true;
    }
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

// The columns a call looks at: their kinds and field positions, read once per statement
// from the plan text "<kind><position>;..." and kept by SQLite beside the constant argument.
struct MatchPlan {
    std::vector<FieldKind> kinds;
    std::vector<int> positions;
};

MatchPlan parsePlan(sqlite3_value* text) {
    MatchPlan plan;
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(text));
    const QByteArray entries(raw ? raw : "", sqlite3_value_bytes(text));
    for (const QByteArray& entry : entries.split(';')) {
        if (entry.isEmpty())
            continue;
        plan.kinds.push_back(static_cast<FieldKind>(entry[0] - 'A'));
        plan.positions.push_back(entry.mid(1).toInt());
    }
    return plan;
}

const MatchPlan* planOf(sqlite3_context* context, sqlite3_value* text) {
    if (auto* cached = static_cast<MatchPlan*>(sqlite3_get_auxdata(context, 1)))
        return cached;
    sqlite3_set_auxdata(context, 1, new MatchPlan(parsePlan(text)),
                        [](void* plan) { delete static_cast<MatchPlan*>(plan); });
    if (auto* kept = static_cast<MatchPlan*>(sqlite3_get_auxdata(context, 1)))
        return kept;
    // SQLite keeps nothing beside an argument that is not constant.
    thread_local MatchPlan uncached;
    uncached = parsePlan(text);
    return &uncached;
}

// quillon_first_match(needle, plan, value1, value2, ...): 1 plus the field position of the
// first value whose text contains the upper-cased needle, or NULL.
void firstMatch(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* needle = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int needleBytes = sqlite3_value_bytes(argv[0]);
    const MatchPlan* plan = planOf(context, argv[1]);
    if (!needle || needleBytes == 0 || !plan) {
        sqlite3_result_null(context);
        return;
    }
    const int columns = std::min(argc - 2, static_cast<int>(plan->kinds.size()));
    for (int i = 0; i < columns; ++i) {
        sqlite3_value* value = argv[i + 2];
        const FieldKind kind = plan->kinds[static_cast<size_t>(i)];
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
            if (sqlite3_value_type(value) == SQLITE_NULL)
                continue;
            text = sqlite3_value_int64(value) != 0 ? "Wahr" : "Falsch";
            bytes = static_cast<int>(std::strlen(text));
            break;
        case FieldKind::Integer:
        case FieldKind::AutoInc: {
            if (sqlite3_value_type(value) == SQLITE_NULL)
                continue;
            const auto end =
                std::to_chars(number, number + sizeof number, sqlite3_value_int64(value)).ptr;
            text = number;
            bytes = static_cast<int>(end - number);
            break;
        }
        default:
            if (sqlite3_value_type(value) == SQLITE_NULL)
                continue;
            other = otherText(kind, value);
            text = other.constData();
            bytes = static_cast<int>(other.size());
        }
        if (text && containsFolded(text, bytes, needle, needleBytes)) {
            sqlite3_result_int(context, plan->positions[static_cast<size_t>(i)] + 1);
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
    const QByteArray needleBytes = needle.toUtf8();
    std::vector<int> searched;
    for (int i = 0; i < fields.size(); ++i)
        if (!needleBytes.isEmpty() && mayContain(fields[i].kind, needleBytes))
            searched.push_back(i);
    QStringList calls;
    for (size_t first = 0; first < searched.size(); first += kFieldsPerCall) {
        QByteArray plan;
        QStringList columns;
        for (size_t i = first; i < searched.size() && i < first + kFieldsPerCall; ++i) {
            const FieldDef& field = fields[searched[i]];
            plan.append(kindCode(field.kind)).append(QByteArray::number(searched[i])).append(';');
            columns.append(quoteIdentifier(field.name));
        }
        calls.append(
            QStringLiteral("%1(?, ?, %2)")
                .arg(QString::fromLatin1(kFunctionName), columns.join(QStringLiteral(", "))));
        binds.append(needle);
        binds.append(QString::fromLatin1(plan));
    }
    if (calls.isEmpty())
        return QStringLiteral("0");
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
