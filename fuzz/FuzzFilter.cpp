// The filter parser on any text, over the field kinds a profile can declare; an expression
// the parser accepts must also run in the store.
#include "FuzzSupport.h"
#include "core/foundations/FilterParser.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"

namespace {

// Built once per process by a static initialised lambda, the definition covers every field kind a
// profile can declare, plus a nullable text field, a name with a space and a non-ASCII letter, and
// a two-field index, so the parser meets each case.
const TableDefinition& definition() {
    static const TableDefinition made = [] {
        TableDefinition d;
        d.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        d.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        d.addField(QStringLiteral("Name"), FieldKind::Text, 40, false);
        d.addField(QStringLiteral("Ort"), FieldKind::Text, 30, true);
        d.addField(QStringLiteral("Bild"), FieldKind::Picture, 2, false);
        d.addField(QStringLiteral("Anzahl"), FieldKind::Integer, 0, false);
        d.addField(QStringLiteral("Wert"), FieldKind::Float, 0, false);
        d.addField(QStringLiteral("Betrag"), FieldKind::Currency, 0, false);
        d.addField(QStringLiteral("Geburtstag"), FieldKind::Date, 0, false);
        d.addField(QStringLiteral("Uhrzeit"), FieldKind::Time, 0, false);
        d.addField(QStringLiteral("Notiz"), FieldKind::Memo, 0, false);
        d.addField(QStringLiteral("Straße Nr"), FieldKind::Text, 50, false);
        d.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        d.addIndex(QStringLiteral("NameOrt"), QStringLiteral("Name;Ort"), false);
        return d;
    }();
    return made;
}

// Created and filled only on the first call; the pointer is never deleted, so the same open table
// serves every input and each input changes only its filter.
Table& table() {
    static Table* made = [] {
        const QString path = FuzzSupport::workDir() + QStringLiteral("filter.DB");
        Table::create(path, definition());
        auto* t = new Table;
        t->setTableName(path);
        t->open();
        // Values carry decimal commas, empty strings, a leap day and an apostrophe, so filters
        // meet edge values; ID is left to its AutoInc field.
        const QStringList rows[] = {
            {"Wahr", "Meier", "Köln", "1", "3", "2,5", "10,00", "01.02.1970", "08:30:00", "x"},
            {"Falsch", "O'Brien", "Berlin", "", "-7", "", "0,5", "", "", ""},
            {"Falsch", "", "Ulm", "2", "", "1.000", "", "29.02.2000", "23:59:59", "Zeile"},
        };
        // row[i] is written to names[i], so a row may hold at most these ten values, in this
        // order.
        const char* names[] = {"Selected", "Name",   "Ort",        "Bild",    "Anzahl",
                               "Wert",     "Betrag", "Geburtstag", "Uhrzeit", "Notiz"};
        for (const QStringList& row : rows) {
            t->append();
            for (int i = 0; i < row.size(); ++i)
                t->setText(QString::fromLatin1(names[i]), row[i]);
            t->post();
        }
        return t;
    }();
    return *made;
}

} // namespace

// Only expressions the parser compiles reach the store; a parser refusal ends the input quietly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString expression = QString::fromUtf8(FuzzSupport::bytes(data, size));
    Table& t = table();
    try {
        FilterParser::compile(expression, definition().fields());
    } catch (const QuillonError&) {
        return 0;
    }
    try {
        t.setFilter(expression);
        t.setFiltered(true);
        // The table holds exactly three rows, so a filtered count outside 0 to 3 breaks an
        // invariant.
        if (t.recordCount() < 0 || t.recordCount() > 3)
            FuzzSupport::fail("record count out of range", expression);
    } catch (const QuillonError& error) {
        FuzzSupport::fail("the store refused a filter the parser accepted",
                          expression.left(200) + QStringLiteral(" -> ") + error.message());
    }
    // Filtering is switched off again so the next input starts from the unfiltered table.
    t.setFiltered(false);
    return 0;
}
