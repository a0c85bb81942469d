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

constexpr std::uint64_t kLanes = 0x0101010101010101ULL;
// The lane of a byte is its place in the text.
static_assert(std::endian::native == std::endian::little);

// The n bytes at p (1 to 7 of them) in the low lanes of a word, the others zero. Two or
// three overlapping loads instead of a byte loop: a lane written twice gets the same byte.
inline std::uint64_t loadShort(const unsigned char* p, int n) {
    if (n >= 4) {
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, p, sizeof low);
        std::memcpy(&high, p + n - 4, sizeof high);
        return low | std::uint64_t{high} << (8 * (n - 4));
    }
    return std::uint64_t{p[0]} | std::uint64_t{p[n / 2]} << (8 * (n / 2)) |
           std::uint64_t{p[n - 1]} << (8 * (n - 1));
}

// An upper-cased needle (not empty) with what finding its first byte needs: that byte in
// every lane, lower-cased for a letter, and 0x20 in every lane for a letter, so that both
// cases compare equal.
struct Needle {
    const unsigned char* bytes;
    int size;
    std::uint64_t pattern;
    std::uint64_t fold;

    Needle(const char* text, int textBytes)
        : bytes(reinterpret_cast<const unsigned char*>(text)), size(textBytes) {
        const unsigned char c = bytes[0];
        const bool letter = c >= 'A' && c <= 'Z';
        pattern = kLanes * (letter ? c | 0x20u : c);
        fold = letter ? kLanes * 0x20u : 0;
    }

    // Whether the bytes of the haystack with a to z upper-cased contain the needle. Both are
    // UTF-8, whose multi-byte sequences never hold ASCII bytes, so this is the same test as
    // on the decoded text. A search visits every field of a million records, so the first
    // byte is looked for eight bytes at a time (a short rest in one word as well) and only
    // its places are compared in full.
    bool foundIn(const char* text, int textBytes) const {
        const int last = textBytes - size;
        if (last < 0)
            return false;
        const auto* hay = reinterpret_cast<const unsigned char*>(text);
        for (int i = 0;; i += 8) {
            std::uint64_t word;
            if (textBytes - i >= 8)
                std::memcpy(&word, hay + i, sizeof word);
            else
                word = loadShort(hay + i, textBytes - i);
            // A lane of x is zero where the first byte may stand. The test can flag a lane
            // above a true one as well, and the zero lanes behind a short rest when the
            // needle starts with a zero byte: every place up to last is compared in full.
            const std::uint64_t x = (word | fold) ^ pattern;
            for (std::uint64_t zero = (x - kLanes) & ~x & (kLanes * 0x80u); zero;
                 zero &= zero - 1) {
                const int at = i + std::countr_zero(zero) / 8;
                if (at > last)
                    return false;
                int j = 0;
                while (j < size && kFolded[hay[at + j]] == bytes[j])
                    ++j;
                if (j == size)
                    return true;
            }
            if (i + 8 > last)
                return false;
        }
    }
};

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

// Whether a field of this kind stores its text form as it is.
bool storedAsText(FieldKind kind) {
    return kind == FieldKind::Text || kind == FieldKind::Picture || kind == FieldKind::Memo;
}

// The columns a call looks at, read once per statement from the plan text
// "<kind><position>;..." and kept by SQLite beside the constant argument.
struct MatchColumn {
    FieldKind kind;
    int position;
    bool text; // stored as its text form
};
using MatchPlan = std::vector<MatchColumn>;

MatchPlan parsePlan(sqlite3_value* text) {
    MatchPlan plan;
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(text));
    const QByteArray entries(raw ? raw : "", sqlite3_value_bytes(text));
    for (const QByteArray& entry : entries.split(';')) {
        if (entry.isEmpty())
            continue;
        const auto kind = static_cast<FieldKind>(entry[0] - 'A');
        plan.push_back({kind, entry.mid(1).toInt(), storedAsText(kind)});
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

// Whether the text form of a value of a kind not stored as text contains the needle.
bool otherContains(FieldKind kind, sqlite3_value* value, const Needle& needle) {
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return false;
    switch (kind) {
    case FieldKind::Logical: {
        const char* text = sqlite3_value_int64(value) != 0 ? "Wahr" : "Falsch";
        return needle.foundIn(text, static_cast<int>(std::strlen(text)));
    }
    case FieldKind::Integer:
    case FieldKind::AutoInc: {
        char number[32];
        const auto end =
            std::to_chars(number, number + sizeof number, sqlite3_value_int64(value)).ptr;
        return needle.foundIn(number, static_cast<int>(end - number));
    }
    default: {
        const QByteArray other = otherText(kind, value);
        return needle.foundIn(other.constData(), static_cast<int>(other.size()));
    }
    }
}

// quillon_first_match(needle, plan, value1, value2, ...): 1 plus the field position of the
// first value whose text contains the upper-cased needle, or NULL. It runs for every record
// of a scan, so text values are read as they are stored, without a copy, and a value too
// short for the needle is not even fetched.
void firstMatch(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* needleText = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int needleBytes = sqlite3_value_bytes(argv[0]);
    const MatchPlan* plan = planOf(context, argv[1]);
    if (!needleText || needleBytes == 0 || !plan) {
        sqlite3_result_null(context);
        return;
    }
    const Needle needle(needleText, needleBytes);
    const int columns = std::min(argc - 2, static_cast<int>(plan->size()));
    for (int i = 0; i < columns; ++i) {
        sqlite3_value* value = argv[i + 2];
        const MatchColumn& column = (*plan)[static_cast<size_t>(i)];
        bool found;
        if (column.text) {
            // The byte count first: for UTF-8 it converts just as the text would, so the
            // text read after it is the same.
            const int bytes = sqlite3_value_bytes(value);
            if (bytes < needleBytes)
                continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            found = text && needle.foundIn(text, bytes);
        } else {
            found = otherContains(column.kind, value, needle);
        }
        if (found) {
            sqlite3_result_int(context, column.position + 1);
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
    if (sqlite3_create_function_v2(db, kFunctionName, -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   firstMatch, nullptr, nullptr, nullptr) != SQLITE_OK)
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
    // A call without a match gives NULL, which reads as 0 and is not > 0; coalesce stops at
    // the first group that has a match.
    if (calls.size() == 1)
        return calls.front();
    return QStringLiteral("coalesce(%1)").arg(calls.join(QStringLiteral(", ")));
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

std::optional<qint64> firstKeyWhere(const Table& table, const RecordCondition& where) {
    std::optional<qint64> key;
    StoreAccess::forEachRow(table,
                            QStringLiteral("SELECT rowid FROM %1").arg(Table::recordsTable()) +
                                whereClause(where) + QStringLiteral(" ORDER BY rowid LIMIT 1"),
                            RecordConditionSql::binds(where), [&](sqlite3_stmt* row) {
                                key = sqlite3_column_int64(row, 0);
                                return false;
                            });
    return key;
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
