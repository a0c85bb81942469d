/*
 * Compiles a filter expression typed by the user into a SQL condition with ? placeholders and the
 * values to bind to them. advance reads one token ahead. parseOr, parseAnd, parseNot and
 * parsePrimary descend by precedence, carry NOT down to the comparisons and build a tree of atoms
 * and flattened AND/OR chains. parseComparison turns each comparison into an SQL atom with its own
 * bound values. run renders the tree and keeps the expression depth and the value count within
 * SQLite's limits. SQL that compares the text form of a number kept as REAL calls
 * quillon_text_form, so registerFunctions must run on a connection before such SQL is prepared
 * there.
 */
#include "core/foundations/FilterParser.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <span>
#include <sqlite3.h>
#include <vector>

// Doubles inner quotes, so a"b becomes "a""b". Any field name, keywords included, can then stand
// as a column.
QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

namespace {

// The token kinds. AND, OR, NOT, IS and NULL are recognised as keywords; every other word is a
// Name.
enum class Tok { End, Name, String, Number, Op, LParen, RParen, And, Or, Not, Is, Null };

struct Token {
    Tok kind = Tok::End;
    QString text;
    int position = 0; // one-based
};

// Deep enough for any filter a person writes; the parser and the SQL it makes stay well
// inside the stacks (SQLite's parser gives up at some 90 parentheses).
constexpr int kMaxDepth = 64;
// SQLite nests the conditions of one chain one level deeper each; longer chains are cut
// into groups of this many, so hundreds of conditions stay far from its depth limit.
constexpr size_t kChainGroup = 64;
constexpr int kMaxSqlHeight = 900;      // SQLite refuses expressions deeper than 1000
constexpr qsizetype kMaxValues = 30000; // and more than 32766 values in one statement

// Must match the name that registerFunctions registers and that textForm writes into the SQL.
const char* const kTextFormFunction = "quillon_text_form";

// A parsed condition. An atom holds finished SQL with its values in bind order; a chain holds its
// operands.
struct Condition {
    enum Kind { Atom, And, Or };
    Kind kind = Atom;
    QString sql; // of an atom
    QList<QVariant> binds;
    std::vector<Condition> operands; // of a chain, none of its own kind
    int nesting = 0;                 // parentheses its SQL holds inside

    bool isAtom() const { return kind == Atom; }
};

// Writes a condition as SQL with no parentheses but those its structure needs; the
// operands needing the most come first, as SQLite's parser takes a group at the start of
// a chain with the least of its stack. Returns the height of SQLite's expression tree.
int render(const Condition& condition, QString& sql, QList<QVariant>& binds);

// Joins operands with the chain's connector. A chain longer than kChainGroup is cut into
// parenthesized groups, which are joined again, so no flat run grows past kChainGroup.
int renderOperands(Condition::Kind kind, std::span<const Condition* const> operands, QString& sql,
                   QList<QVariant>& binds) {
    const QString joiner =
        kind == Condition::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    int height = 0;
    if (operands.size() <= kChainGroup) {
        for (size_t i = 0; i < operands.size(); ++i) {
            if (i > 0)
                sql += joiner;
            // Only chains need parentheses; a NOT is already inside the atom's SQL.
            const bool group = !operands[i]->isAtom();
            if (group)
                sql += u'(';
            const int below = render(*operands[i], sql, binds);
            if (group)
                sql += u')';
            // A chain is a left-deep tree: its first two operands are the deepest.
            height = std::max(height,
                              below + static_cast<int>(operands.size() - std::max<size_t>(i, 1)));
        }
        return height;
    }
    size_t size = kChainGroup;
    // The group size grows by factors of kChainGroup until there are at most kChainGroup groups.
    // 100 operands make two groups, of 64 and 36. 5000 operands need size 4096 and so two groups,
    // each of which is cut again into groups of 64.
    while ((operands.size() + size - 1) / size > kChainGroup)
        size *= kChainGroup;
    const size_t groups = (operands.size() + size - 1) / size;
    for (size_t g = 0; g < groups; ++g) {
        if (g > 0)
            sql += joiner;
        const auto part = operands.subspan(g * size, std::min(size, operands.size() - g * size));
        // A group of one operand needs no parentheses.
        if (part.size() > 1)
            sql += u'(';
        const int below = renderOperands(kind, part, sql, binds);
        if (part.size() > 1)
            sql += u')';
        height = std::max(height, below + static_cast<int>(groups - std::max<size_t>(g, 1)));
    }
    return height;
}

int render(const Condition& condition, QString& sql, QList<QVariant>& binds) {
    if (condition.isAtom()) {
        sql += condition.sql;
        binds += condition.binds;
        return 4; // a comparison of a function's result, with a collation
    }
    std::vector<const Condition*> operands;
    for (const Condition& operand : condition.operands)
        operands.push_back(&operand);
    // Chains come first, ordered by how many parentheses they hold, deepest first. Atoms sort last
    // (-1). stable_sort keeps the written order among equals, and the bound values are added in
    // the same order as the SQL.
    std::stable_sort(operands.begin(), operands.end(), [](const Condition* a, const Condition* b) {
        return (a->isAtom() ? -1 : a->nesting) > (b->isAtom() ? -1 : b->nesting);
    });
    return renderOperands(condition.kind, operands, sql, binds);
}

// The text form of a number kept as REAL, made by the conversion the table shows.
void textFormFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    // The first argument is the field kind's number and the second the kept value. An empty field
    // stays NULL, so the ifnull in the SQL turns it into ''.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Only the kind is set, which is all that toText reads.
    FieldDef field;
    field.kind = static_cast<FieldKind>(sqlite3_value_int(argv[0]));
    const QString text = FieldValues::toText(field, sqlite3_value_double(argv[1]));
    // The length is in bytes. SQLITE_TRANSIENT makes SQLite copy the text before the QString goes
    // away.
    sqlite3_result_text16(context, text.utf16(), static_cast<int>(text.size() * sizeof(char16_t)),
                          SQLITE_TRANSIENT);
}

class Parser {
public:
    Parser(const QString& expression, const QList<FieldDef>& fields)
        : m_text(expression), m_fields(fields) {
        // The first token is read at once, so run can test m_token.
        advance();
    }

    CompiledFilter run() {
        CompiledFilter result;
        // An expression of nothing but blanks gives an empty result with no SQL.
        if (m_token.kind == Tok::End)
            return result;
        const Condition condition = parseOr(false);
        if (m_token.kind != Tok::End)
            fail(m_token.position, QStringLiteral("unerwartet: „%1“").arg(m_token.text));
        // Rendering happens only after the whole text has parsed. Both limits are checked on the
        // finished SQL and report position 1, as no single place is to blame.
        if (render(condition, result.sql, result.binds) > kMaxSqlHeight ||
            result.binds.size() > kMaxValues)
            fail(1, QStringLiteral("zu viele Bedingungen (höchstens %L1 Vergleiche, nicht zu "
                                   "tief geschachtelt)")
                        .arg(kMaxValues));
        return result;
    }

private:
    // A long expression is quoted by its beginning: the position says where the fault is.
    [[noreturn]] void fail(int position, const QString& what) const {
        // At most 200 characters of the expression are quoted, followed by an ellipsis.
        constexpr qsizetype kQuoted = 200;
        const QString quoted =
            m_text.size() > kQuoted ? m_text.left(kQuoted) + QStringLiteral(" …") : m_text;
        throw QuillonError(
            QStringLiteral("Der Filterausdruck „%1“ kann nicht gelesen werden (Zeichen %2): %3")
                .arg(quoted)
                .arg(position)
                .arg(what));
    }

    void advance() {
        const int length = m_text.size();
        // Every character up to code 32, which covers the space and control characters, counts as
        // blank. The recorded position is one-based and points at the token's first character.
        while (m_pos < length && m_text[m_pos].unicode() <= 32)
            ++m_pos;
        m_token = Token{};
        m_token.position = m_pos + 1;
        if (m_pos >= length)
            return;
        const QChar c = m_text[m_pos];
        if (c == u'(' || c == u')') {
            m_token.kind = c == u'(' ? Tok::LParen : Tok::RParen;
            m_token.text = c;
            ++m_pos;
            return;
        }
        if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            QString op = c;
            ++m_pos;
            if (m_pos < length) {
                const QChar d = m_text[m_pos];
                // The two-character operators are <>, <=, >= and !=. "=<" and "==" are read as two
                // tokens and then fail in the parser.
                if ((c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=') ||
                    (c == u'!' && d == u'=')) {
                    op += d;
                    ++m_pos;
                }
            }
            if (op == u"!")
                fail(m_token.position, QStringLiteral("unbekannter Vergleich „!“"));
            m_token.kind = Tok::Op;
            // != is written as SQL's <>, so later code sees one spelling for inequality.
            m_token.text = op == u"!=" ? QStringLiteral("<>") : op;
            return;
        }
        if (c == u'\'') {
            QString value;
            ++m_pos;
            while (true) {
                if (m_pos >= length)
                    fail(m_token.position, QStringLiteral("das schließende ' fehlt"));
                // A doubled quote stands for one quote: 'O''Neil' reads as O'Neil.
                if (m_text[m_pos] == u'\'') {
                    if (m_pos + 1 < length && m_text[m_pos + 1] == u'\'') {
                        value += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                value += m_text[m_pos++];
            }
            m_token.kind = Tok::String;
            m_token.text = value;
            return;
        }
        // A name in brackets or double quotes may hold blanks. It runs to the next closing
        // character and has no escape for that character.
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const int end = m_text.indexOf(close, m_pos + 1);
            if (end < 0)
                fail(m_token.position, QStringLiteral("das schließende %1 fehlt").arg(close));
            m_token.kind = Tok::Name;
            m_token.text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return;
        }
        // A sign starts a number only when a digit follows. The number runs over digits, dots and
        // commas without checking their order; that is left to parseNumber and the other readers.
        if (c.isDigit() ||
            ((c == u'-' || c == u'+') && m_pos + 1 < length && m_text[m_pos + 1].isDigit())) {
            const int start = m_pos++;
            while (m_pos < length &&
                   (m_text[m_pos].isDigit() || m_text[m_pos] == u'.' || m_text[m_pos] == u','))
                ++m_pos;
            m_token.kind = Tok::Number;
            m_token.text = m_text.mid(start, m_pos - start);
            return;
        }
        if (c.isLetter() || c == u'_') {
            const int start = m_pos;
            while (m_pos < length && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                ++m_pos;
            m_token.text = m_text.mid(start, m_pos - start);
            const QString upper = AsciiUpper(m_token.text);
            // Keywords match case-blind. Any other word is a Name, which becomes a field, or a
            // literal value such as Wahr when no field has that name.
            m_token.kind = upper == u"AND"    ? Tok::And
                           : upper == u"OR"   ? Tok::Or
                           : upper == u"NOT"  ? Tok::Not
                           : upper == u"IS"   ? Tok::Is
                           : upper == u"NULL" ? Tok::Null
                                              : Tok::Name;
            return;
        }
        fail(m_token.position, QStringLiteral("unerwartetes Zeichen „%1“").arg(c));
    }

    // The conditions joined by one connector at a level; those joined by the same connector
    // one level down are taken in, so a chain of any length stays one flat level of SQL.
    static Condition chain(Condition::Kind kind, std::vector<Condition> parts) {
        // A single part is returned unchanged, atom or chain.
        if (parts.size() == 1)
            return std::move(parts.front());
        Condition joined;
        joined.kind = kind;
        for (Condition& part : parts) {
            // An operand with the same connector gives up its operands, so ((a AND b) AND c)
            // becomes one chain a, b, c, and no operand has its chain's kind.
            if (part.kind == kind) {
                for (Condition& operand : part.operands)
                    joined.operands.push_back(std::move(operand));
            } else {
                joined.operands.push_back(std::move(part));
            }
        }
        for (const Condition& operand : joined.operands)
            joined.nesting = std::max(joined.nesting, operand.nesting + (operand.isAtom() ? 0 : 1));
        return joined;
    }

    // A NOT in front of a group is carried down to its comparisons (NOT (a AND b) is NOT a
    // OR NOT b, in SQL's three-valued logic too), so the SQL needs no parentheses for it.
    Condition parseOr(bool negated) {
        std::vector<Condition> parts;
        parts.push_back(parseAnd(negated));
        while (m_token.kind == Tok::Or) {
            advance();
            parts.push_back(parseAnd(negated));
        }
        // Under negation OR becomes AND and each part is parsed negated, so NOT (a OR b) is built
        // as NOT a AND NOT b.
        return chain(negated ? Condition::And : Condition::Or, std::move(parts));
    }

    Condition parseAnd(bool negated) {
        std::vector<Condition> parts;
        parts.push_back(parseNot(negated));
        while (m_token.kind == Tok::And) {
            advance();
            parts.push_back(parseNot(negated));
        }
        return chain(negated ? Condition::Or : Condition::And, std::move(parts));
    }

    Condition parseNot(bool negated) {
        // Each NOT flips the state, so NOT NOT a is plain a.
        while (m_token.kind == Tok::Not) {
            negated = !negated;
            advance();
        }
        return parsePrimary(negated);
    }

    const FieldDef* findField(const QString& name) const {
        for (const FieldDef& field : m_fields)
            if (SameTextIgnoringCase(field.name, name))
                return &field;
        return nullptr;
    }

    const FieldDef& requireField(const Token& token) const {
        const FieldDef* field = findField(token.text);
        if (!field)
            fail(token.position,
                 QStringLiteral("das Feld „%1“ gibt es in dieser Tabelle nicht").arg(token.text));
        return *field;
    }

    Condition parsePrimary(bool negated) {
        if (m_token.kind == Tok::LParen) {
            // Only the parentheses currently open count; m_depth drops again once a group closes.
            if (m_depth == kMaxDepth)
                fail(m_token.position,
                     QStringLiteral("mehr als %1 Klammern ineinander").arg(kMaxDepth));
            ++m_depth;
            advance();
            // The group's negation is handed into it rather than wrapped around it.
            Condition inner = parseOr(negated);
            if (m_token.kind != Tok::RParen)
                fail(m_token.position, QStringLiteral("„)“ erwartet"));
            --m_depth;
            advance();
            return inner;
        }
        QList<QVariant> binds;
        // A comparison ends the descent as an atom that carries its own bound values.
        QString sql = parseComparison(binds);
        if (negated)
            sql.prepend(QStringLiteral("NOT "));
        return Condition{Condition::Atom, sql, binds, {}, 0};
    }

    QString parseComparison(QList<QVariant>& binds) {
        // bind() appends to this list while the comparison is parsed.
        m_atomBinds = &binds;
        Token left = m_token;
        if (left.kind != Tok::Name && left.kind != Tok::String && left.kind != Tok::Number)
            fail(left.position, left.kind == Tok::End ? QStringLiteral("Bedingung fehlt am Ende")
                                                      : QStringLiteral("Bedingung erwartet"));
        advance();
        // IS [NOT] NULL is allowed only with a field on the left.
        if (m_token.kind == Tok::Is && left.kind == Tok::Name) {
            const FieldDef& field = requireField(left);
            advance();
            bool negate = false;
            if (m_token.kind == Tok::Not) {
                negate = true;
                advance();
            }
            if (m_token.kind != Tok::Null)
                fail(m_token.position, QStringLiteral("NULL erwartet"));
            advance();
            return emptyTest(field, negate);
        }
        if (m_token.kind != Tok::Op)
            fail(m_token.position, QStringLiteral("Vergleich (=, <>, <, >) erwartet"));
        QString op = m_token.text;
        advance();
        Token right = m_token;
        if (right.kind != Tok::Name && right.kind != Tok::String && right.kind != Tok::Number)
            fail(right.position, QStringLiteral("Wert erwartet"));
        advance();
        // A value on the left is swapped to the right and the operator is mirrored: 5 < Preis
        // becomes Preis > 5. Two values with no field fail.
        if (left.kind != Tok::Name) {
            if (right.kind != Tok::Name)
                fail(left.position, QStringLiteral("ein Vergleich braucht ein Feld"));
            std::swap(left, right);
            op = mirrored(op);
        }
        const FieldDef& field = requireField(left);
        // A name on the right that is a field compares two columns; otherwise the name is taken as
        // a literal.
        if (right.kind == Tok::Name) {
            if (const FieldDef* other = findField(right.text))
                return compareFields(field, op, *other);
        }
        return compare(field, op, right);
    }

    // = and <> are symmetric and come back unchanged.
    static QString mirrored(const QString& op) {
        if (op == u"<")
            return QStringLiteral(">");
        if (op == u">")
            return QStringLiteral("<");
        if (op == u"<=")
            return QStringLiteral(">=");
        if (op == u">=")
            return QStringLiteral("<=");
        return op;
    }

    static bool isText(const FieldDef& field) {
        return field.kind == FieldKind::Text || field.kind == FieldKind::Picture ||
               field.kind == FieldKind::Memo;
    }

    // Empty text and NULL compare alike as '', and an empty logical field compares as false (0).
    // Other kinds stay NULL.
    static QString column(const FieldDef& field) {
        if (isText(field))
            return QStringLiteral("ifnull(%1,'')").arg(quoteIdentifier(field.name));
        if (field.kind == FieldKind::Logical)
            return QStringLiteral("ifnull(%1,0)").arg(quoteIdentifier(field.name));
        return quoteIdentifier(field.name);
    }

    // For text kinds, NULL and '' both count as empty; other kinds test only for NULL.
    static QString emptyTest(const FieldDef& field, bool negate) {
        const QString name = quoteIdentifier(field.name);
        if (isText(field))
            return negate ? QStringLiteral("ifnull(%1,'') <> ''").arg(name)
                          : QStringLiteral("ifnull(%1,'') = ''").arg(name);
        return negate ? QStringLiteral("%1 IS NOT NULL").arg(name)
                      : QStringLiteral("%1 IS NULL").arg(name);
    }

    QString compareFields(const FieldDef& a, const QString& op, const FieldDef& b) {
        // The comparison is case-blind only when both sides are text; otherwise SQLite's own
        // comparison applies.
        const QString collate =
            isText(a) && isText(b) ? QStringLiteral(" COLLATE NOCASE") : QString();
        return QStringLiteral("%1 %2 %3%4").arg(column(a), op, column(b), collate);
    }

    // Each call adds one value to the current atom and returns its placeholder, so placeholders
    // and values stay in the same order.
    QString bind(const QVariant& value) {
        m_atomBinds->append(value);
        return QStringLiteral("?");
    }

    // The field as the table shows it as text ("Wahr", "1,5", "08:05:00"), empty for an
    // empty field; an empty logical field reads as false, as in every other comparison.
    // Dates have a quicker way of their own.
    static QString textForm(const FieldDef& field) {
        const QString name = quoteIdentifier(field.name);
        switch (field.kind) {
        case FieldKind::Text:
        case FieldKind::Picture:
        case FieldKind::Memo:
            return column(field);
        case FieldKind::Integer:
        case FieldKind::AutoInc:
            // Integers are cast so that a prefix matches their plain digits: "14*" matches 140 and
            // 1499.
            return QStringLiteral("ifnull(CAST(%1 AS TEXT),'')").arg(name);
        case FieldKind::Logical:
            return QStringLiteral("CASE WHEN ifnull(%1,0) THEN 'Wahr' ELSE 'Falsch' END").arg(name);
        case FieldKind::Time:
            // The time is used as kept, with NULL read as ''.
            return QStringLiteral("ifnull(%1,'')").arg(name);
        default:
            // Float, Currency and any other kind go through quillon_text_form with the kind's
            // number, so the text matches what toText shows. For example, 1234.5 in a Currency
            // field is "1234,50".
            return QStringLiteral("ifnull(%1(%2,%3),'')")
                .arg(QString::fromLatin1(kTextFormFunction))
                .arg(static_cast<int>(field.kind))
                .arg(name);
        }
    }

    // A date is kept as yyyy-MM-dd and shown as dd.MM.yyyy: the shown text's beginning
    // fixes some characters of the kept one, a pattern the store matches far quicker than
    // it turns every date into text.
    QString datePrefix(const FieldDef& field, const QString& op, const QString& prefix) {
        // For each character of the shown form dd.MM.yyyy, gives its index in the kept yyyy-MM-dd,
        // or -1 where the shown text must have a dot.
        static constexpr int kKeptAt[10] = {8, 9, -1, 5, 6, -1, 0, 1, 2, 3};
        QString pattern = QStringLiteral("____-__-__");
        bool possible = prefix.size() <= 10;
        // Trace "15.03": "1" and "5" go to indexes 8 and 9, the dot is checked, and "0" and "3" go
        // to 5 and 6. The pattern is "____-03-15", where each _ matches any one character.
        for (qsizetype i = 0; possible && i < prefix.size(); ++i) {
            const QChar c = prefix[i];
            if (kKeptAt[i] < 0)
                possible = c == u'.';
            else if ((possible = c >= u'0' && c <= u'9'))
                pattern[kKeptAt[i]] = c;
        }
        // With no prefix, every date matches, so = gives the constant 1 and <> gives 0. A prefix
        // that cannot begin a shown date gives the reverse.
        if (prefix.isEmpty() || !possible)
            return (op == u"=") == prefix.isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
        return QStringLiteral("ifnull(%1,'')%2 LIKE %3")
            .arg(quoteIdentifier(field.name), op == u"=" ? QString() : QStringLiteral(" NOT"),
                 bind(pattern));
    }

    QString compare(const FieldDef& field, const QString& op, const Token& literal) {
        const QString value = literal.text;
        // "Mei*", "14*", "15.03*", "Wahr*": the text form begins with what stands before it.
        if ((op == u"=" || op == u"<>") && value.endsWith(u'*')) {
            QString prefix = value.left(value.size() - 1);
            if (field.kind == FieldKind::Date)
                return datePrefix(field, op, prefix);
            // Backslash, % and _ are escaped so they match themselves. The backslash goes first so
            // the added escapes are not doubled, so "50%*" binds "50\%%".
            prefix.replace(u'\\', QStringLiteral("\\\\"))
                .replace(u'%', QStringLiteral("\\%"))
                .replace(u'_', QStringLiteral("\\_"));
            return QStringLiteral("%1%2 LIKE %3 ESCAPE '\\'")
                .arg(textForm(field), op == u"=" ? QString() : QStringLiteral(" NOT"),
                     bind(prefix + u'%'));
        }
        // Text kinds compare case-blind, with NULL read as ''. The value is bound as written,
        // blanks included.
        if (isText(field))
            return QStringLiteral("%1 %2 %3 COLLATE NOCASE").arg(column(field), op, bind(value));
        // A blank value means an empty field: = and <> become empty tests, and the other operators
        // fail.
        if (Trim(value).isEmpty()) {
            if (op == u"=")
                return emptyTest(field, false);
            if (op == u"<>")
                return emptyTest(field, true);
            fail(literal.position, QStringLiteral("ein leerer Wert lässt sich nur mit = oder <> "
                                                  "vergleichen"));
        }
        QVariant bound;
        bool ok = false;
        switch (field.kind) {
        case FieldKind::Logical: {
            bool v = false;
            ok = FieldValues::parseLogical(value, &v);
            // Besides Wahr and Falsch, "1" and "0" are accepted. The bound value is the integer 1
            // or 0 that the ifnull column is compared with.
            if (!ok) {
                ok = value == u"1" || value == u"0";
                v = value == u"1";
            }
            bound = qint64(v ? 1 : 0);
            break;
        }
        case FieldKind::Date: {
            QDate v;
            ok = FieldValues::parseDate(value, &v);
            // The date is bound as yyyy-MM-dd text, the form datePrefix assumes for the kept
            // value.
            bound = v.toString(Qt::ISODate);
            break;
        }
        case FieldKind::Time: {
            QTime v;
            ok = FieldValues::parseTime(value, &v);
            bound = v.toString(QStringLiteral("hh:mm:ss"));
            break;
        }
        // Every number kind goes through parseNumber, so "1.500" and "2,5" both work. An integer
        // field is therefore compared with a double.
        default: {
            double v = 0;
            ok = FieldValues::parseNumber(value, &v);
            bound = v;
            break;
        }
        }
        if (!ok)
            fail(literal.position,
                 QStringLiteral("„%1“ ist kein gültiger Wert für das Feld „%2“ (%3)")
                     .arg(value, field.name, fieldKindCaption(field.kind)));
        // NULL <> x is NULL and would drop empty fields, so those are let in explicitly. A logical
        // column is never NULL after ifnull.
        if (op == u"<>" && field.kind != FieldKind::Logical)
            return QStringLiteral("(%1 IS NULL OR %1 <> %2)").arg(column(field), bind(bound));
        return QStringLiteral("%1 %2 %3").arg(column(field), op, bind(bound));
    }

    QString m_text;
    // A reference: the Parser lives only inside compile, while the caller's field list exists.
    const QList<FieldDef>& m_fields;
    int m_pos = 0;
    Token m_token;
    int m_depth = 0;
    // Points at the bind list of the atom being parsed; parseComparison sets it.
    QList<QVariant>* m_atomBinds = nullptr;
};

} // namespace

// Each call builds a fresh Parser, so no state is shared between expressions.
CompiledFilter FilterParser::compile(const QString& expression, const QList<FieldDef>& fields) {
    return Parser(expression, fields).run();
}

void FilterParser::registerFunctions(sqlite3* db) {
    // Registered with two arguments as deterministic and innocuous. A failure throws with SQLite's
    // message.
    if (sqlite3_create_function_v2(db, kTextFormFunction, 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   textFormFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw QuillonError(
            QStringLiteral("Fehler der Tabelle: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}
