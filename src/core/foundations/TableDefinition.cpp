/*
 * Maps each field kind to a stored name and a display caption through one shared table, and builds
 * table definitions whose field and index names must be unique, ignoring case. An index names its
 * fields in one text separated by semicolons, and fieldNames splits that text into trimmed names.
 * Adding a duplicate name throws a QuillonError before anything is appended, so the definition
 * stays as it was.
 */
#include "core/foundations/TableDefinition.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"

namespace {

struct KindNames {
    FieldKind kind;
    const char* name;
    const char* caption;
};

// All three lookups below scan this array in order; a kind left out of it gets an empty name and
// caption, and its name is never read back.
constexpr KindNames kKinds[] = {
    {FieldKind::Text, "text", "Text"},           {FieldKind::Picture, "picture", "Kurztext"},
    {FieldKind::Integer, "integer", "Ganzzahl"}, {FieldKind::Logical, "logical", "Wahr/Falsch"},
    {FieldKind::Float, "float", "Zahl"},         {FieldKind::Currency, "currency", "Währung"},
    {FieldKind::Date, "date", "Datum"},          {FieldKind::Time, "time", "Uhrzeit"},
    {FieldKind::AutoInc, "autoinc", "Zähler"},   {FieldKind::Memo, "memo", "Memo"},
};

} // namespace

QStringList IndexDef::fieldNames() const {
    QStringList names;
    const int count = CountWords(fields, QStringLiteral(";"));
    // Words are numbered from 1, as ExtractWord takes them; a part that is empty after trimming is
    // not returned.
    for (int i = 1; i <= count; ++i) {
        const QString name = Trim(ExtractWord(i, fields, QStringLiteral(";")));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// Size and required are stored as given; only the name is checked here.
void TableDefinition::addField(const QString& name, FieldKind kind, int size, bool required) {
    for (const FieldDef& field : m_fields)
        if (SameTextIgnoringCase(field.name, name))
            throw QuillonError(QStringLiteral("Doppelter Feldname: „%1“").arg(name));
    m_fields.append({name, kind, size, required});
}

void TableDefinition::addIndex(const QString& name, const QString& fields, bool primary) {
    for (const IndexDef& index : m_indexes)
        if (SameTextIgnoringCase(index.name, name))
            throw QuillonError(QStringLiteral("Doppelter Indexname: „%1“").arg(name));
    m_indexes.append({name, fields, primary});
}

QString fieldKindName(FieldKind kind) {
    for (const KindNames& k : kKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return {};
}

// The name must match exactly, case included; on no match *kind is left untouched and the result
// is false.
bool fieldKindFromName(const QString& name, FieldKind* kind) {
    for (const KindNames& k : kKinds)
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    return false;
}

QString fieldKindCaption(FieldKind kind) {
    for (const KindNames& k : kKinds)
        if (k.kind == kind)
            return QString::fromUtf8(k.caption);
    return {};
}
