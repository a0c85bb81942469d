/*
 * Copies records from a table file into an open target table, following a mapping built from
 * profile positions. run checks the mapping first. When every mapped value would pass unchanged
 * and no required field could refuse a record, it hands the copy to TableCopy in steps. Otherwise
 * it feeds each record's values as text to a BulkInsert, inside transactions committed every 16384
 * records. A stop is reported as a QuillonError naming the record, the total and the kept count,
 * and the target is moved to the last kept record.
 */
#include "core/definitions/Transfer.h"

#include "core/definitions/Descriptors.h"
#include "core/foundations/BulkInsert.h"
#include "core/foundations/FieldValues.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TableCopy.h"
#include "core/foundations/TextHelpers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace Transfer {

namespace {

constexpr int kFirstMappedLine = 9;
constexpr int kLastPositional = 8;
// Committed in steps, so a store that fails midway (a full disk) keeps whole steps.
constexpr qint64 kCommitEvery = 16384;
constexpr qint64 kProgressInterval = 100; // ms

// Uses the singular for exactly one record and the plural for every other count, 0 included.
QString records(qint64 count) {
    return count == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(count);
}

// The filter is set before the opening, so the keys are read once.
void openSource(Table& source, const QString& path, bool markedOnly) {
    source.setObjectName(QStringLiteral("MigrationTable"));
    source.setTableName(path);
    source.setIndexName(QString());
    // Keeps only records whose Selected field is 'True' when markedOnly is set; otherwise there is
    // no filter.
    source.setFilter(markedOnly ? QStringLiteral("Selected='True'") : QString());
    source.setFiltered(markedOnly);
    source.open();
}

// Where and why a transfer stopped.
struct Stop {
    qint64 record;
    QString message;
    bool storeFailed;
};

QString stoppedMessage(qint64 record, qint64 total, const QString& reason, qint64 kept) {
    return QStringLiteral("Der Transfer wurde beim Datensatz %1 von %2 abgebrochen:\n%3\n\n"
                          "Bereits übernommen: %4.")
        .arg(record)
        .arg(total)
        .arg(reason, records(kept));
}

// When every value would come through its text form unchanged and no record can be refused
// for a missing value, the records are copied by the store in steps instead of one by one.
bool copiesAsStored(const Table& target, const Table& source, const QList<FieldPair>& pairs) {
    for (const FieldPair& pair : pairs)
        if (!TableCopy::copiesAsStored(target.fields()[pair.first], source.fields()[pair.second]))
            return false;
    for (const FieldDef& field : target.fields())
        if (field.required && field.kind != FieldKind::AutoInc)
            return false;
    return TableCopy::inKeyOrder(source);
}

// Refreshes first so the appended records are visible; a lastKey of -1 means nothing was appended,
// and the position is left as refresh leaves it.
void goToLastAppended(Table& target, qint64 lastKey) {
    target.refresh();
    if (lastKey >= 0)
        target.gotoBookmark(lastKey);
}

qint64 runAsStored(Table& target, const Table& source, const QList<FieldPair>& pairs, qint64 total,
                   const Progress& progress) {
    // The step below is (total + 99) / 100 clamped to 1..65536: 250 records give steps of 3, 50
    // give steps of 1.
    target.setIndexesAsideFor(total);
    // About a hundred steps, so the progress moves by the percent; one record per step for
    // small transfers, so every record is shown.
    const qint64 step = std::clamp<qint64>((total + 99) / 100, 1, 65536);
    qint64 done = 0;
    qint64 lastKey = -1;
    // appendFrom fills done and lastKey as steps finish, so after a failure they describe what was
    // kept, and record done + 1 is named as the one that stopped.
    try {
        TableCopy::appendFrom(
            target, source, pairs, step,
            [&](qint64 copied) {
                if (progress)
                    progress(copied, total);
            },
            &done, &lastKey);
    } catch (const QuillonError& error) {
        goToLastAppended(target, lastKey);
        throw QuillonError(stoppedMessage(done + 1, total, error.message(), done));
    }
    goToLastAppended(target, lastKey);
    return done;
}

} // namespace

// Falls back to the field name in column 1 when column 9 is empty.
QString caption(const QString& profileLine) {
    const QString display = Column(profileLine, 9);
    return display.isEmpty() ? Column(profileLine, 1) : display;
}

QStringList mappingCaptions(const QStringList& profileLines) {
    QStringList result;
    for (int i = kFirstMappedLine; i < profileLines.size(); ++i)
        result.append(caption(profileLines[i]));
    return result;
}

QStringList mappingFieldNames(const QStringList& profileLines) {
    QStringList result;
    for (int i = kFirstMappedLine; i < profileLines.size(); ++i)
        result.append(Column(profileLines[i], 1));
    return result;
}

// Target fields 1 to 8 take the same source position. choices[i] belongs to target field 8 + i,
// and a choice c above 0 takes source field c + 7, the field of the source's c-th mapped line; 0
// leaves that field out. set overwrites, so each target field appears once. choices[0] therefore
// replaces the positional pair for field 8, and {0, 3} adds (9, 10).
QList<FieldPair> fieldPairs(const QList<int>& choices) {
    QList<FieldPair> pairs;
    const auto set = [&](int target, int source) {
        for (FieldPair& pair : pairs)
            if (pair.first == target) {
                pair.second = source;
                return;
            }
        pairs.append({target, source});
    };
    for (int p = 1; p <= kLastPositional; ++p)
        set(p, p);
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i] > 0)
            set(kFirstMappedLine - 1 + i, choices[i] + 7);
    return pairs;
}

// Maps "Kunden.ini" to dataDir + "Kunden.db", passed through FileNames::resolve.
QString sourceTableFile(const QString& dataDir, const QString& tableListName) {
    FileNames::requirePlainFileName(tableListName, QStringLiteral("Buttons.ini"));
    return FileNames::resolve(DescriptorPaths::tableFileForTableList(dataDir, tableListName));
}

// Rounds to the nearest whole number, with ties going to the even result: 1 of 8 is 12.5 and gives
// 12, 3 of 8 is 37.5 and gives 38. An n of 0 or less gives 0.
int percent(qint64 k, qint64 n) {
    if (n <= 0)
        return 0;
    const qint64 scaled = k * 100;
    qint64 whole = scaled / n;
    const qint64 rest = scaled % n;
    if (2 * rest > n || (2 * rest == n && whole % 2 != 0))
        ++whole;
    return static_cast<int>(whole);
}

QString progressText(qint64 k, qint64 n) {
    return QStringLiteral("%1 Datensäte von %2 (%3 Prozent)").arg(k).arg(n).arg(percent(k, n));
}

QString questionText(qint64 n, const QString& sourceName, const QString& targetName) {
    return QStringLiteral("Es werden %1 Datensätze aus der Datenbank \"%2\" in die Datenbank "
                          "\"%3 \" übernommen.\nWollen Sie den Transfer starten?")
        .arg(n)
        .arg(sourceName, targetName);
}

QString identicalMessage() {
    return QStringLiteral("Quell und Zieldatenbank identisch! Datensätze können nicht in sich "
                          "selbst übernommen werden!");
}

QString noMappingMessage() {
    return QStringLiteral("Bitte treffen Sie zuerst eine Zuordnung für die Felder!");
}

// Opens the source with the same filter that run uses, so the count matches what run would see.
qint64 countSource(const QString& sourceTablePath, bool markedOnly) {
    Table source;
    openSource(source, sourceTablePath, markedOnly);
    return source.recordCount();
}

qint64 run(Table& target, const QString& sourceTablePath, bool markedOnly,
           const QList<FieldPair>& pairs, const Progress& progress) {
    if (!target.isOpen())
        throw QuillonError(QStringLiteral("Zuerst Datenbank öffnen!"));
    // Canonical paths catch the same file reached through different spellings or links.
    if (QFileInfo(sourceTablePath).canonicalFilePath() ==
        QFileInfo(target.tableName()).canonicalFilePath())
        throw QuillonError(identicalMessage());
    // Posts a pending edit or insert before the transfer opens its own transaction.
    if (target.state() == Table::State::Edit || target.state() == Table::State::Insert)
        target.post();

    Table source;
    openSource(source, sourceTablePath, markedOnly);
    const qint64 total = source.recordCount();

    // Every pair is checked before anything is written: field 0 and positions out of range on
    // either side are refused, and so is an autoincrement target field. firstSourceField, the
    // lowest mapped source position, is passed on to forEachRecord.
    QList<int> targetFields;
    std::vector<int> sourceFields;
    int firstSourceField = source.fieldCount();
    for (const FieldPair& pair : pairs) {
        if (pair.first < 1 || pair.first >= target.fieldCount())
            throw QuillonError(
                QStringLiteral("Die Ziel-Datenbank hat kein Feld an Position %1.").arg(pair.first));
        if (pair.second < 1 || pair.second >= source.fieldCount())
            throw QuillonError(QStringLiteral("Die Quell-Datenbank hat kein Feld an Position %1.")
                                   .arg(pair.second));
        if (target.fields()[pair.first].kind == FieldKind::AutoInc)
            throw QuillonError(QStringLiteral("Das Feld „%1“ der Ziel-Datenbank wird von der "
                                              "Datenbank gezählt und kann nichts übernehmen.")
                                   .arg(target.fields()[pair.first].name));
        targetFields.append(pair.first);
        sourceFields.push_back(pair.second);
        firstSourceField = std::min(firstSourceField, pair.second);
    }
    // Checked after validation, so a bad mapping is reported even when the source is empty.
    if (total == 0 || pairs.isEmpty())
        return 0;

    if (copiesAsStored(target, source, pairs))
        return runAsStored(target, source, pairs, total, progress);

    // Slot i of the inserter is target field targetFields[i], and setText(i, ...) below fills it
    // from sourceFields[i].
    auto inserter = std::make_unique<BulkInsert>(target, targetFields, total);
    qint64 done = 0;
    qint64 committed = 0;
    Table::Bookmark committedKey = -1;
    int reportedPercent = -1;
    QElapsedTimer sinceReport;
    const auto report = [&] {
        if (progress)
            progress(done, total);
        reportedPercent = percent(done, total);
        sinceReport.start();
    };
    // committed counts the rows inserted up to the last commit; committedKey is taken only once
    // something was inserted, so otherwise it stays -1.
    const auto commitNow = [&] {
        target.commit();
        committed = inserter->inserted();
        if (committed > 0)
            committedKey = inserter->lastKey();
    };

    // Stop carries a failure out of the record loop, so the catch below can keep partial work
    // instead of rolling everything back.
    std::optional<Stop> stop;
    const QList<FieldDef>& sourceDefs = source.fields();
    target.beginTransaction();
    try {
        source.forEachRecord(
            [&](const QVector<QVariant>& values) {
                const qint64 record = done + 1;
                for (size_t i = 0; i < sourceFields.size(); ++i) {
                    const int field = sourceFields[i];
                    try {
                        inserter->setText(static_cast<int>(i),
                                          FieldValues::toText(sourceDefs[field], values[field]));
                    } catch (const QuillonError& error) {
                        // A value that cannot be turned into text stops the transfer at this
                        // record without counting as a store failure, so earlier rows can still be
                        // committed.
                        throw Stop{record, error.message(), false};
                    }
                }
                try {
                    inserter->insert(record);
                } catch (const BulkInsert::RowError& refused) {
                    // The record number comes from the refused row's tag, the number passed to
                    // insert, rather than from the current record.
                    throw Stop{refused.tag(), refused.message(), false};
                } catch (const BulkInsert::StoreFailure& failure) {
                    throw Stop{record, failure.message(), true};
                } catch (const QuillonError& error) {
                    throw Stop{record, error.message(), false};
                }
                done = record;
                // Commits only when the inserter reports everything written and at least 16384
                // rows have been inserted since the last commit; a new transaction is opened at
                // once.
                if (inserter->allWritten() && inserter->inserted() - committed >= kCommitEvery) {
                    try {
                        commitNow();
                        target.beginTransaction();
                    } catch (const QuillonError& error) {
                        throw Stop{record, error.message(), true};
                    }
                }
                // Reports on the first and the last record, whenever the rounded percent changes,
                // and when 100 ms have passed since the last report.
                if (done == 1 || done == total || percent(done, total) != reportedPercent ||
                    sinceReport.elapsed() >= kProgressInterval)
                    report();
                return true;
            },
            firstSourceField);
        try {
            // Rows still held by the inserter are finished before the final commit; a refusal here
            // is reported with its row's tag.
            inserter->finish();
        } catch (const BulkInsert::RowError& refused) {
            throw Stop{refused.tag(), refused.message(), false};
        } catch (const BulkInsert::StoreFailure& failure) {
            throw Stop{done, failure.message(), true};
        }
        try {
            commitNow();
        } catch (const QuillonError& error) {
            throw Stop{done, error.message(), true};
        }
    } catch (const Stop& failed) {
        stop = failed;
    } catch (...) {
        target.rollback();
        inserter.reset();
        target.refresh();
        throw;
    }

    if (stop) {
        // A refused record keeps those before it; a failing store keeps what was committed.
        if (!stop->storeFailed) {
            try {
                inserter->finish();
                commitNow();
            } catch (const BulkInsert::RowError& refused) {
                stop = Stop{refused.tag(), refused.message(), false};
                try {
                    commitNow();
                } catch (const QuillonError& error) {
                    stop->message += u'\n' + error.message();
                }
            } catch (const QuillonError& error) {
                stop->message += u'\n' + error.message();
            }
        }
        // Rolls back whatever is still uncommitted, then moves the target to the last committed
        // record.
        target.rollback();
        inserter.reset();
        target.refresh();
        if (committedKey >= 0)
            target.gotoBookmark(committedKey);
        // The kept count reported is committed, not done, since only committed rows survive the
        // rollback.
        throw QuillonError(stoppedMessage(stop->record, total, stop->message, committed));
    }
    inserter.reset();
    target.refresh();
    if (committedKey >= 0)
        target.gotoBookmark(committedKey);
    // Returns only the committed rows, which after a successful final commit are all of them.
    return committed;
}

} // namespace Transfer
