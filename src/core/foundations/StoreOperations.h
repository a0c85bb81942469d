#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class Table;

// A condition on the records of a table, built from named parts and joined with &&; the
// store turns it into SQL with bound values. The empty condition holds for every record.
class RecordCondition {
public:
    RecordCondition() = default;
    // The table's filter while it is switched on, otherwise the empty condition.
    static RecordCondition activeFilter(const Table& table);
    static RecordCondition keysBetween(qint64 first, qint64 last);
    // Meant for a few hundred keys at a time.
    static RecordCondition keysIn(const std::vector<qint64>& keys);
    // A logical field that is true; empty reads as false.
    static RecordCondition isSet(const Table& table, const QString& field);
    static RecordCondition isNotSet(const Table& table, const QString& field);
    static RecordCondition isEmpty(const Table& table, const QString& field);
    // A whole-number field within first..last; empty reads as 0.
    static RecordCondition numberBetween(const Table& table, const QString& field, qint64 first,
                                         qint64 last);
    // Some field's text form (the table's text: "Wahr"/"Falsch", decimal comma, dd.MM.yyyy),
    // upper-cased from a to z only, contains the term upper-cased the same way. Umlauts
    // therefore match only in the same case, and the empty term is contained in nothing.
    static RecordCondition containsText(const Table& table, const QString& term);

    RecordCondition operator&&(const RecordCondition& other) const;

private:
    friend struct RecordConditionSql;
    RecordCondition(QString sql, QList<QVariant> binds)
        : m_sql(std::move(sql)), m_binds(std::move(binds)) {}

    QString m_sql;
    QList<QVariant> m_binds;
};

// Set-based work on the records beside the cursor: the cursor does not follow, so callers
// call Table::refresh() (or reopen the table) afterwards. Failures are QuillonErrors of the
// form "Fehler der Tabelle: <reason>".
namespace StoreOperations {

// Sets the field to the value in every record where the condition holds; the records changed.
int updateWhere(Table& table, const QString& field, const QVariant& value,
                const RecordCondition& where);
// Deletes the records where the condition holds; the records deleted.
int deleteWhere(Table& table, const RecordCondition& where);
qint64 countWhere(const Table& table, const RecordCondition& where);
// The keys of the records where the condition holds, in no particular order.
std::vector<qint64> keysWhere(const Table& table, const RecordCondition& where);
// The smallest key of a record where the condition holds, or nothing. A reading scan, which
// is cheaper than the writing one of updateWhere when the condition rarely holds.
std::optional<qint64> firstKeyWhere(const Table& table, const RecordCondition& where);
// For every record where the condition holds and some field contains the term (as
// RecordCondition::containsText compares): its key and the first such field, in field order.
QHash<qint64, int> firstFieldsContaining(const Table& table, const QString& term,
                                         const RecordCondition& where);

} // namespace StoreOperations

// A transaction for as long as it lives: begun on construction, rolled back on destruction
// unless it was committed or kept.
class Transaction {
public:
    explicit Transaction(Table& table);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // After a failure midway: commits what was done so far, as record-by-record work keeps
    // the records it had already posted; rolls back when even that fails.
    void keepWhatIsDone();

private:
    Table& m_table;
    bool m_open = true;
};
