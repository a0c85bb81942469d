/*
 * Turns a term, such as a form of address, into a salutation using "term|formula" lines from
 * Grussformel.txt in the program folder. It also reads and writes a fixed number of those lines as
 * rows for editing. Lookup parses the file once and caches each term's answer.
 */
#include "core/letters/Salutations.h"

#include "core/foundations/FileNames.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

namespace Salutations {

namespace {

QStringList readFile(const QString& programDir) {
    return TextFile::readLines(filePath(programDir));
}

// Every non-empty key that begins the term overwrites the result, so the last matching line wins:
// with "Dr" then "Dr. med", the term "Dr. med Roth" gets the second formula. With no match the
// term itself comes back.
QString lookupIn(const QList<QPair<QString, QString>>& pairs, const QString& term) {
    QString result = term;
    for (const auto& [key, formula] : pairs)
        if (!key.isEmpty() && term.startsWith(key, Qt::CaseSensitive))
            result = formula;
    return result;
}

QList<QPair<QString, QString>> pairsOf(const QStringList& lines) {
    QList<QPair<QString, QString>> pairs;
    pairs.reserve(lines.size());
    for (const QString& line : lines)
        pairs.append({Trim(ExtractWord(1, line, QStringLiteral("|"))),
                      Trim(ExtractWord(2, line, QStringLiteral("|")))});
    return pairs;
}

} // namespace

QString filePath(const QString& programDir) {
    return FileNames::resolve(programDir + QStringLiteral("Grussformel.txt"));
}

QString GetGrussformel(const QString& programDir, const QString& term) {
    return lookup(readFile(programDir), term);
}

QString lookup(const QStringList& lines, const QString& term) {
    return lookupIn(pairsOf(lines), term);
}

// Always kRows rows; lines missing from the file give empty rows. Unlike pairsOf, the parts are
// not trimmed here.
QList<Row> readRows(const QString& programDir) {
    const QStringList lines = readFile(programDir);
    QList<Row> rows;
    for (int i = 0; i < kRows; ++i) {
        const QString line = lines.value(i);
        rows.append(
            {ExtractWord(1, line, QStringLiteral("|")), ExtractWord(2, line, QStringLiteral("|"))});
    }
    return rows;
}

// Writes exactly kRows lines; a row missing from the list is written as a lone "|".
void writeRows(const QString& programDir, const QList<Row>& rows) {
    QStringList lines;
    for (int i = 0; i < kRows; ++i) {
        const Row row = rows.value(i);
        lines.append(Trim(row.term) + u'|' + Trim(row.formula));
    }
    TextFile::writeLines(filePath(programDir), lines);
}

Lookup::Lookup(const QString& programDir) : m_pairs(pairsOf(readFile(programDir))) {}

// Each exact term is looked up once; later calls return the cached formula.
const QString& Lookup::formulaFor(const QString& term) {
    auto it = m_known.constFind(term);
    if (it == m_known.constEnd())
        it = m_known.insert(term, lookupIn(m_pairs, term));
    return *it;
}

} // namespace Salutations
