/*
 * Import and export commands for the open table. Import builds a field-to-column mapping from the
 * profile and refines it from a sampled header and from --map. It then either imports a table
 * file, prints a dry-run preview, or imports the text file with the read options. Export gathers
 * its options and field list and writes the table from its first record through TextExport. Every
 * flag and option is removed before takePath, which needs the file to be the one argument left.
 */
#include "TransferCommands.h"

#include "CliCommands.h"
#include "core/definitions/DatabaseSession.h"
#include "core/export/TextExport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"
#include "core/import/ImportPreview.h"
#include "core/import/TableFileImport.h"
#include "core/import/TextImport.h"


namespace {

bool takeFlag(QStringList& args, const QString& name) {
    // Removes every copy of the flag, so repeating it is harmless; the result is true when at
    // least one was there.
    return args.removeAll(name) > 0;
}

// The delimiter as typed; "\\t" stands for a tab, which a shell argument cannot show.
QString delimiterText(const QString& text) {
    QString result = text;
    // Only the two characters backslash and t are replaced, and other escapes stay as typed.
    // Example: backslash, t, semicolon becomes a tab followed by a semicolon.
    return result.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
}

// The rules of the text import: classic unless --csv, the header record with --header.
TextImport::ReadOptions readOptions(QStringList& args, bool delimited, const QString& delimiters) {
    TextImport::ReadOptions options;
    // Without --delimiter the delimiter is ";" and no escape is replaced.
    options.delimiters = delimited ? delimiterText(delimiters) : QStringLiteral(";");
    if (takeFlag(args, QStringLiteral("--csv")))
        options.rules = TextImport::Rules::Csv;
    options.header = takeFlag(args, QStringLiteral("--header"));
    return options;
}

// The first records as the import would write them: the mapped fields, then one line per
// record, values between " | ", line breaks shown as "\n".
void printPreview(QTextStream& out, const TextImport::Preview& preview, qint64 lines) {
    // lines is the number of lines the sample counted; the rows shown are at most as many as the
    // caller asked the sample for.
    out << "Vorschau (" << records(int(preview.rows.size())) << " von " << lines
        << " Zeilen, nichts importiert):\n";
    out << preview.fields.join(QStringLiteral(" | ")) << '\n';
    for (const QStringList& row : preview.rows) {
        QStringList shown;
        // value is a copy, so the preview itself is left unchanged. "\r\n" is replaced first so
        // that it becomes one "\n" marker and not two.
        for (QString value : row)
            shown.append(value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
                             .replace(u'\n', QStringLiteral("\\n"))
                             .replace(u'\r', QStringLiteral("\\n")));
        out << shown.join(QStringLiteral(" | ")) << '\n';
    }
}

} // namespace

int cliImport(CliContext& context) {
    Table& table = openTable(context);
    bool mapped = false;
    bool delimited = false;
    const QString map = takeOption(context.args, QStringLiteral("--map"), &mapped);
    const QString delimiters = takeOption(context.args, QStringLiteral("--delimiter"), &delimited);
    const TextImport::ReadOptions read = readOptions(context.args, delimited, delimiters);
    const bool dryRun = takeFlag(context.args, QStringLiteral("--dry-run"));
    const QString path = takePath(context.args, QStringLiteral("DATEI"));

    // As in the import window: every field of the profile from the fifth on, "0" unless mapped
    // (or, with a header, named there).
    QList<TextImport::MappingEntry> mapping =
        TextImport::mappingFromProfile(context.session.profileLines());
    TextImport::Sample sample;
    // A sample of up to 5 records is read only for a text file, and only when a header or a
    // preview needs it. Otherwise sample stays default-constructed and mapByHeader gets its empty
    // header.
    if ((read.header || dryRun) && !TextImport::isTableFile(path))
        sample = TextImport::readSample(path, read, 5);
    TextImport::mapByHeader(mapping, sample.header);
    for (const QString& item : map.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals <= 0)
            throw CliUsageError{QStringLiteral("„%1“ ist kein FELD=SPALTE").arg(item)};
        const QString field = item.left(equals).trimmed();
        QString column = item.mid(equals + 1).trimmed();
        // Surrounding quotes are dropped, so Name="Last name" maps to Last name. A lone quote
        // character is kept, since the size check needs two.
        if (column.size() >= 2 && column.startsWith(u'"') && column.endsWith(u'"'))
            column = column.mid(1, column.size() - 2);
        bool found = false;
        // Every entry whose field name matches while ignoring case is updated, not only the first.
        // A field the profile lacks is appended with the field name as both its first and third
        // member.
        for (TextImport::MappingEntry& entry : mapping) {
            if (SameTextIgnoringCase(entry.fieldName, field)) {
                entry.column = column;
                found = true;
            }
        }
        if (!found)
            mapping.append({field, column, field});
    }
    if (TextImport::isTableFile(path)) {
        // The dry-run check comes after the map is parsed, so a malformed --map is reported first
        // even for a table file.
        if (dryRun)
            throw CliUsageError{QStringLiteral("--dry-run gilt nur für Textdateien")};
        const TableFileImport::Result result =
            TableFileImport::ImportDataBase(table, path, mapping);
        if (!result.note.isEmpty())
            context.err << result.note << '\n';
        context.out << records(result.added) << " importiert\n";
        return 0;
    }
    if (dryRun) {
        // The preview is built from the sample already read; nothing is written to the table.
        printPreview(context.out, TextImport::preview(sample, mapping), sample.lines);
        return 0;
    }
    const TextImport::Result result = TextImport::ImportCVS(table, path, mapping, read);
    context.out << records(result.added) << " importiert\n";
    return 0;
}

int cliExportCsv(CliContext& context) {
    Table& table = openTable(context);
    TextExport::Options options;
    bool fieldsGiven = false;
    bool delimited = false;
    const QString fields = takeOption(context.args, QStringLiteral("--fields"), &fieldsGiven);
    const QString delimiter = takeOption(context.args, QStringLiteral("--delimiter"), &delimited);
    options.header = !takeFlag(context.args, QStringLiteral("--no-header"));
    options.trim = takeFlag(context.args, QStringLiteral("--trim"));
    options.onlyMarked = takeFlag(context.args, QStringLiteral("--marked"));
    options.csv = takeFlag(context.args, QStringLiteral("--csv"));
    bool encodingGiven = false;
    const QString encoding =
        takeOption(context.args, QStringLiteral("--encoding"), &encodingGiven).toLower();
    // The name is compared in lower case, so "UTF-8" is accepted as well. An explicit windows-1252
    // keeps the default in options.encoding, and any other name is a usage error.
    if (encoding == u"utf-8")
        options.encoding = TextExport::Encoding::Utf8;
    else if (encodingGiven && encoding != u"windows-1252")
        throw CliUsageError{
            QStringLiteral("unbekannte Kodierung „%1“ (utf-8 oder windows-1252)").arg(encoding)};
    // With --csv, naming windows-1252 is refused, while giving no --encoding at all is accepted.
    if (options.csv && encodingGiven && encoding != u"utf-8")
        throw CliUsageError{QStringLiteral("--csv schreibt immer UTF-8")};
    // The tab escape applies only with --csv; in the classic format the delimiter is passed
    // exactly as typed.
    if (delimited)
        options.delimiter = options.csv ? delimiterText(delimiter) : delimiter;
    const QString path = takePath(context.args, QStringLiteral("AUSGABEDATEI"));
    if (fieldsGiven) {
        for (const QString& name : fields.split(u',', Qt::SkipEmptyParts))
            options.fields.append(name.trimmed());
    } else {
        for (const FieldDef& field : table.fields())
            options.fields.append(field.name);
    }
    table.first();
    // The path callback always returns the path given. A replacement note goes to err after the
    // count and leaves the exit code at 0.
    const TextExport::Result result = TextExport::ExportText(table, options, [&] { return path; });
    context.out << records(result.records) << " exportiert\n";
    if (const QString note = TextExport::replacementNote(result); !note.isEmpty())
        context.err << note << '\n';
    return 0;
}
