/*
 * Pins how FilterParser::compile turns a filter expression into SQL text plus a list of bound
 * values, against a fixed schema of four fields. Each accepted case is rendered as the SQL, a " |
 * " separator and the binds joined by commas. One string comparison therefore checks both the text
 * and the values, and shows that literals appear only as binds. Each refused case expects a
 * QuillonError whose message gives the 1-based character position where parsing stopped and stays
 * under 400 characters.
 */
#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"

#include <QTest>

namespace {

// The schema every case compiles against: an auto-increment ID, a logical, a text of size 40 and a
// date. Field names in expressions are matched to these regardless of case, as the lower-case
// "name" row shows.
QList<FieldDef> fields() {
    return {{QStringLiteral("ID"), FieldKind::AutoInc, 0, false},
            {QStringLiteral("Selected"), FieldKind::Logical, 0, false},
            {QStringLiteral("Name"), FieldKind::Text, 40, false},
            {QStringLiteral("Datum"), FieldKind::Date, 0, false}};
}

QString render(const CompiledFilter& filter) {
    QStringList binds;
    for (const QVariant& value : filter.binds)
        binds.append(value.toString());
    // Only the text form of each bind is compared, whatever its type. No binds leave nothing after
    // the separator, while an empty-string bind adds a comma, as the trailing "1,2," in the
    // precedence row shows.
    return filter.sql + QStringLiteral(" | ") + binds.join(u',');
}

} // namespace

// The stored tables are exercised in TestTable; here the translation itself is pinned,
// above all that values are bound and never become part of the SQL text.
class TestFilterParser : public QObject {
    Q_OBJECT
private slots:
    void compiles_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("compiled");
        QTest::newRow("empty") << "  "
                               << " | ";
        // 'True' binds as 1 against ifnull(...,0), so a logical with no value counts as false.
        QTest::newRow("logical") << "Selected='True'"
                                 << "ifnull(\"Selected\",0) = ? | 1";
        // A doubled quote in the literal reaches the bind as one quote. Text equality treats NULL
        // as empty and ignores case through COLLATE NOCASE.
        QTest::newRow("quote inside literal") << "Name = 'O''Neil'"
                                              << "ifnull(\"Name\",'') = ? COLLATE NOCASE | O'Neil";
        QTest::newRow("injection stays a value")
            << "Name = 'x'' OR 1=1 --'"
            << "ifnull(\"Name\",'') = ? COLLATE NOCASE | x' OR 1=1 --";
        // A trailing star turns = into LIKE. The % and _ in the value get backslash escapes and
        // the star becomes %, so '50%_*' binds as 50\%\_%.
        QTest::newRow("prefix escapes LIKE characters")
            << "name = '50%_*'"
            << "ifnull(\"Name\",'') LIKE ? ESCAPE '\\' | 50\\%\\_%";
        // Only a trailing star means a prefix; a star inside stays literal and the comparison
        // stays =.
        QTest::newRow("star inside is literal") << "Name = 'a*b'"
                                                << "ifnull(\"Name\",'') = ? COLLATE NOCASE | a*b";
        // A literal on the left is moved to the right with the operator mirrored, so < becomes >.
        QTest::newRow("literal first is mirrored") << "'5' < ID"
                                                   << "\"ID\" > ? | 5";
        // <> on a number also lets records without a value through, which = does not.
        QTest::newRow("not equal number keeps empty") << "ID <> 3"
                                                      << "(\"ID\" IS NULL OR \"ID\" <> ?) | 3";
        // Day.month.year literals are bound in ISO form: 1.2.2024 becomes 2024-02-01.
        QTest::newRow("date literal") << "Datum >= '1.2.2024'"
                                      << "\"Datum\" >= ? | 2024-02-01";
        // An empty date literal becomes IS NULL and binds nothing.
        QTest::newRow("empty date") << "Datum = ''"
                                    << "\"Datum\" IS NULL | ";
        // Flat SQL: a NOT goes down to the comparisons, chains take in the chains of the same
        // connector, and only a group under another connector keeps its parentheses (first).
        QTest::newRow("precedence and parentheses")
            << "NOT (ID = 1 or ID = 2) and Name <> ''"
            << "NOT \"ID\" = ? AND NOT \"ID\" = ? AND ifnull(\"Name\",'') <> ? COLLATE NOCASE | "
               "1,2,";
        // The AND pair is emitted ahead of the OR chain, so the binds follow the output order
        // 2,3,1,4 rather than the order of the text.
        QTest::newRow("AND binds tighter than OR")
            << "ID = 1 OR ID = 2 AND ID = 3 OR (ID = 4)"
            << "(\"ID\" = ? AND \"ID\" = ?) OR \"ID\" = ? OR \"ID\" = ? | 2,3,1,4";
        // The inner NOT over an AND spreads into two negated comparisons, and these join the
        // enclosing OR chain.
        QTest::newRow("group under AND")
            << "ID = 1 AND (ID = 2 OR NOT (ID = 3 AND ID = 4))"
            << "(\"ID\" = ? OR NOT \"ID\" = ? OR NOT \"ID\" = ?) AND \"ID\" = ? | 2,3,4,1";
        QTest::newRow("chains of one connector are one level")
            << "((ID = 1 OR (ID = 2)) OR ((ID = 3 OR ID = 4)))"
            << "\"ID\" = ? OR \"ID\" = ? OR \"ID\" = ? OR \"ID\" = ? | 1,2,3,4";
        QTest::newRow("NOT NOT") << "NOT NOT NOT (NOT ID = 1)"
                                 << "\"ID\" = ? | 1";
        // An even number of NOTs cancels at any length. Unlike parentheses, NOT chains are not
        // capped at 64 levels.
        QTest::newRow("6000 NOT") << QString(QStringLiteral("NOT ").repeated(6000)) + "ID = 1"
                                  << "\"ID\" = ? | 1";
        // A trailing star compares the text form of any kind of field.
        QTest::newRow("number prefix")
            << "ID = '14*'"
            << "ifnull(CAST(\"ID\" AS TEXT),'') LIKE ? ESCAPE '\\' | 14%";
        // Day.month becomes a pattern over the ISO text: 15.03 gives ____-03-15, with one _ for
        // each year digit. ifnull makes empty dates pass the NOT LIKE.
        QTest::newRow("date prefix") << "Datum <> '15.03*'"
                                     << "ifnull(\"Datum\",'') NOT LIKE ? | ____-03-15";
        // A date prefix no stored date can match compiles to the constant 0 with no bind, so it
        // selects nothing instead of being refused.
        QTest::newRow("date prefix that no date has") << "Datum = '15-03*'"
                                                      << "0 | ";
        // The logical is spelled out as Wahr or Falsch before LIKE, so the prefix is tested
        // against that text.
        QTest::newRow("logical prefix")
            << "Selected = 'Wahr*'"
            << "CASE WHEN ifnull(\"Selected\",0) THEN 'Wahr' ELSE 'Falsch' END LIKE ? ESCAPE "
               "'\\' | Wahr%";
        // A bracketed field name is accepted. IS NOT NULL on text compares against the empty
        // string and binds nothing.
        QTest::newRow("bracketed name") << "[Name] IS NOT NULL"
                                        << "ifnull(\"Name\",'') <> '' | ";
    }
    void compiles() {
        QFETCH(QString, expression);
        QFETCH(QString, compiled);
        QCOMPARE(render(FilterParser::compile(expression, fields())), compiled);
    }

    void refuses_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("where");
        // Positions count characters from 1; an unknown field is reported at its first character.
        QTest::newRow("unknown field") << "Nachname = 'x'"
                                       << "(Zeichen 1)";
        // The unclosed quote is character 8.
        QTest::newRow("open quote") << "Name = 'x"
                                    << "(Zeichen 8)";
        // Position 7 is one past the end of the six-character input.
        QTest::newRow("missing value") << "Name ="
                                       << "(Zeichen 7)";
        QTest::newRow("missing operator") << "Name 'x'"
                                          << "(Zeichen 6)";
        QTest::newRow("dangling AND") << "Name = 'x' AND"
                                      << "(Zeichen 15)";
        // Input of 11 characters: the missing ")" is reported at 12, one past the end.
        QTest::newRow("unbalanced") << "(Name = 'x'"
                                    << "(Zeichen 12)";
        QTest::newRow("trailing text") << "Name = 'x' y"
                                       << "(Zeichen 12)";
        QTest::newRow("number expected") << "ID = 'zwei'"
                                         << "(Zeichen 6)";
        // Position 12 is the opening quote of the literal that is not a logical value.
        QTest::newRow("bad logical") << "Selected = 'vielleicht'"
                                     << "(Zeichen 12)";
        QTest::newRow("two literals") << "'a' = 'b'"
                                      << "(Zeichen 1)";
        QTest::newRow("stray character") << "Name = 'x' ; drop"
                                         << "(Zeichen 12)";
        // The 65th "(" is the first one over the limit of 64 nested levels.
        QTest::newRow("65 parentheses")
            << QStringLiteral("(").repeated(65) + "ID = 1" + QStringLiteral(")").repeated(65)
            << "(Zeichen 65): mehr als 64 Klammern ineinander";
        // 6000 parentheses stop at the same place as 65, so deeper input is cut off at position 65
        // rather than parsed further.
        QTest::newRow("6000 parentheses")
            << QStringLiteral("(").repeated(6000) + "ID = 1" + QStringLiteral(")").repeated(6000)
            << "(Zeichen 65)";
        // Too many conditions are reported at position 1, not at the condition that crossed the
        // limit.
        QTest::newRow("30001 conditions") << QStringLiteral("ID = 1 OR ").repeated(30000) + "ID = 1"
                                          << "(Zeichen 1): zu viele Bedingungen";
        // A trailing star is accepted only with = and <>, so with < the literal at 6 is refused.
        QTest::newRow("prefix only with = and <>") << "ID < '14*'"
                                                   << "(Zeichen 6)";
    }
    void refuses() {
        QFETCH(QString, expression);
        QFETCH(QString, where);
        try {
            FilterParser::compile(expression, fields());
            // Reaching this line means compile returned instead of throwing.
            QFAIL("accepted");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(where), qPrintable(error.message()));
            // A long expression is quoted by its beginning only.
            QVERIFY(error.message().size() < 400);
        }
    }
};

QTEST_GUILESS_MAIN(TestFilterParser)
#include "TestFilterParser.moc"
