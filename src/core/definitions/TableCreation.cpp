/*
 * Turns a profile into a table. Each line after the header becomes a field when its type is one of
 * the known ftXxx names, and each line with an index name adds an index. Every line, known type or
 * not, is written to a log of FieldDefs.Add and IndexDefs.Add texts before Table::create runs. A
 * QuillonError thrown by Table::create becomes a warning and an entry in the problems list; errors
 * raised before that propagate.
 */
#include "core/definitions/TableCreation.h"

#include "core/definitions/Descriptors.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

#include <limits>

namespace {

struct TypeEntry {
    const char* typeName;
    FieldKind kind;
};

constexpr TypeEntry kTypes[] = {
    {"ftString", FieldKind::Text},     {"ftPicture", FieldKind::Picture},
    {"ftInteger", FieldKind::Integer}, {"ftBoolean", FieldKind::Logical},
    {"ftFloat", FieldKind::Float},     {"ftCurrency", FieldKind::Currency},
    {"ftDate", FieldKind::Date},       {"ftTime", FieldKind::Time},
    {"ftAutoInc", FieldKind::AutoInc}, {"ftMemo", FieldKind::Memo},
};

// The match is exact and case-sensitive; an unknown type leaves *kind unchanged and returns false,
// so the line is logged but not added as a field.
bool kindOfTypeName(const QString& typeName, FieldKind* kind) {
    for (const TypeEntry& entry : kTypes)
        if (typeName == QLatin1String(entry.typeName)) {
            *kind = entry.kind;
            return true;
        }
    return false;
}

// A whole number as the size column must hold it, taken modulo 65536.
int sizeOf(const QString& text, int line, const QString& profilePath) {
    QStringView digits(text);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.mid(1);
    // Only an optional sign followed by ASCII digits passes; an empty column, or any other
    // character including blanks around the digits, throws.
    bool ok = !digits.isEmpty();
    for (QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    qint64 value = ok ? digits.toLongLong(&ok) : 0;
    if (negative)
        value = -value;
    if (!ok || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        throw QuillonError(QStringLiteral("„%1“ ist kein gültiger ganzzahliger Wert (Größe in "
                                          "Zeile %2 von „%3“).")
                               .arg(text)
                               .arg(line)
                               .arg(profilePath));
    // Keeps the low 16 bits as an unsigned number: 60 stays 60, 65600 becomes 64, and -1 becomes
    // 65535.
    return static_cast<int>(static_cast<quint16>(value & 0xFFFF));
}

} // namespace

// The size is parsed for every line, even one with an unknown type, so a bad size throws before
// the log is written.
bool CreateTableFromProfile(const QString& dataDir, const QString& name, QStringList& problems) {
    const QString profilePath = DescriptorPaths::profileFile(dataDir, name);
    const QStringList lines = TextFile::readLines(profilePath);

    TableDefinition definition;
    QStringList log;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString fieldName = Column(line, 1);
        const QString typeName = Column(line, 2);
        const QString required = AsciiUpper(Column(line, 3));
        const int size = sizeOf(Column(line, 4), i, profilePath);
        FieldKind kind;
        if (kindOfTypeName(typeName, &kind))
            definition.addField(fieldName, kind, kind == FieldKind::Picture ? 2 : size,
                                required == u"TRUE");
        log.append(QStringLiteral("FieldDefs.Add(%1,%2,%3,%4);")
                       .arg(fieldName, typeName, QString::number(size), required));
    }
    // Indexes are added in a second pass, after all fields are defined.
    for (int i = 1; i < lines.size(); ++i) {
        const QString indexName = Column(lines[i], 5);
        if (indexName.isEmpty())
            continue;
        const QString indexFields = Column(lines[i], 6);
        // Any non-empty column 7 makes the index primary, and the log shows it as
        // [ixPrimary,ixUnique].
        const bool primary = !Column(lines[i], 7).isEmpty();
        definition.addIndex(indexName, indexFields, primary);
        log.append(
            QStringLiteral("IndexDefs.Add(%1,%2,%3);")
                .arg(indexName, indexFields,
                     primary ? QStringLiteral("[ixPrimary,ixUnique]") : QStringLiteral("[]")));
    }
    // The log is written before the table is created, so it stays even when creation is refused.
    TextFile::writeLines(DescriptorPaths::logFile(dataDir, name), log);

    try {
        Table::create(DescriptorPaths::tableFile(dataDir, name), definition);
    } catch (const QuillonError& refusal) {
        // The refusal's text goes only to the Qt warning output; the caller gets the fixed
        // message.
        qWarning("%s: %s", qPrintable(name), refusal.what());
        problems.append(QStringLiteral("Database not created!"));
        return false;
    }
    return true;
}
