#pragma once

#include "core/foundations/TableDefinition.h"

#include <QList>
#include <QString>
#include <QVariant>

// Translates a filter expression such as  Name = 'Mei*' AND Ort <> 'Berlin'  into an SQL
// condition over the records table. Values are always bound, never pasted into the SQL.
// Text comparisons ignore ASCII letter case; a trailing "*" in a literal compared with "="
// or "<>" is a prefix comparison, for every kind of field on its text form as the table
// shows it ("15.03*" finds every 15 March). An empty field counts as the empty text and as
// false. Parentheses nest at most 64 deep; chains of AND and OR of any length give flat SQL.
//
// Grammar: expr := and (OR and)* ; and := not (AND not)* ; not := NOT not | primary ;
// primary := "(" expr ")" | operand op operand | field IS [NOT] NULL ;
// op := = | <> | != | < | > | <= | >= ; an operand is a field name (plain, [bracketed] or
// "quoted"), a 'quoted literal' ('' inside for a quote) or a number; one side is a field.
struct CompiledFilter {
    QString sql; // empty for an empty expression: every record passes
    QList<QVariant> binds;
};

struct sqlite3;

class FilterParser {
public:
    static CompiledFilter compile(const QString& expression, const QList<FieldDef>& fields);
    // The SQL functions the compiled conditions call; for every connection they run on.
    static void registerFunctions(sqlite3* db);
};

QString quoteIdentifier(const QString& name);
