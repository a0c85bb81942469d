#include "core/export/WorkbookExport.h"

#include "core/export/FieldTextForm.h"
#include "core/foundations/AtomicFile.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/RecordReader.h"
#include "core/foundations/Table.h"
#include "core/records/GridColumns.h"
#include "core/records/TableWork.h"

#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <xlsxwriter.h>

namespace WorkbookExport {

namespace {

constexpr qint64 kProgressInterval = 100; // ms
// Column widths follow the heading and this many rows; the rest would cost a second pass.
constexpr int kWidthRows = 100;
constexpr double kMaxWidth = 60;
// Above this the sheet's XML may pass the 4 GiB a plain zip entry holds.
constexpr qint64 kZip64From = Q_INT64_C(0xF0000000);

QString number(qint64 value) {
    return QLocale(QLocale::German).toString(value);
}

QString libraryReason(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// The library reports file errors by its own codes; errno still holds the system's reason
// of the failed call when there was one.
[[noreturn]] void fail(const QString& path, lxw_error error, int errnum) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: Der "
                                          "Arbeitsspeicher reicht nicht aus.")
                               .arg(path));
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
        if (errnum != 0)
            throw QuillonError(AtomicFile::failureMessage(path, errnum));
        break;
    default:
        break;
    }
    throw QuillonError(
        QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: Die Arbeitsmappe wurde "
                       "nicht angenommen (%2).")
            .arg(path, libraryReason(error)));
}

void check(const QString& path, lxw_error error) {
    if (error != LXW_NO_ERROR)
        fail(path, error, 0);
}

qsizetype characters(QByteArrayView utf8) {
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Refuses what a sheet cannot hold before anything is written: the user learns it at once
// and the old file stays.
void checkLimits(const Table& table, const QList<int>& fields) {
    if (fields.isEmpty())
        throw QuillonError(
            QStringLiteral("Es ist keine Spalte sichtbar; es gibt nichts zu exportieren."));
    if (fields.size() > LXW_COL_MAX)
        throw QuillonError(QStringLiteral("Es sind %1 Spalten zu exportieren; ein Tabellenblatt "
                                          "fasst höchstens %2 Spalten.")
                               .arg(number(fields.size()), number(LXW_COL_MAX)));
    if (table.recordCount() > kMaxRecords)
        throw QuillonError(QStringLiteral("Es sind %1 Datensätze zu exportieren; ein "
                                          "Tabellenblatt fasst unter der Überschrift höchstens "
                                          "%2 Datensätze. Bitte die Datensätze mit einem Filter "
                                          "aufteilen und in mehrere Dateien exportieren.")
                               .arg(number(table.recordCount()), number(kMaxRecords)));
    // Only memos and very long text fields can hold more than a cell takes.
    QList<int> longFields;
    for (int field : fields) {
        const FieldDef& def = table.fields()[field];
        if ((def.kind == FieldKind::Memo || def.size > kMaxCellText) && !longFields.contains(field))
            longFields.append(field);
    }
    if (longFields.isEmpty())
        return;
    RecordReader row(table, longFields);
    for (int record = 1; row.next(); ++record)
        for (int i = 0; i < longFields.size(); ++i) {
            const QByteArrayView text = row.utf8(i);
            if (text.size() <= kMaxCellText) // UTF-8 never has fewer bytes than characters
                continue;
            const qsizetype length = QString::fromUtf8(text).size();
            if (length > kMaxCellText)
                throw QuillonError(
                    QStringLiteral("Das Feld „%1“ des %2. Datensatzes hat %3 Zeichen; eine Zelle "
                                   "fasst höchstens %4 Zeichen. Es wurde nichts exportiert.")
                        .arg(table.fields()[longFields[i]].name, number(record), number(length),
                             number(kMaxCellText)));
        }
}

// In constant-memory mode the rows go to a temporary file through stdio, and the library
// does not look at the result: a full disk would give a workbook with rows missing.
void checkRowFile(const QString& path, lxw_worksheet* sheet) {
    errno = 0;
    if (std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile))
        throw QuillonError(AtomicFile::failureMessage(path, errno != 0 ? errno : EIO));
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The sheet's XML writes a control character as "_xHHHH_", so a text that reads like that
// would come back as the character; its underscore is written as "_x005F_" in turn.
QByteArrayView keepEscapeLookalikes(QByteArrayView text, QByteArray& scratch) {
    const std::string_view view(text.data(), static_cast<size_t>(text.size()));
    size_t at = view.find("_x");
    if (at == std::string_view::npos)
        return text;
    scratch.clear();
    size_t copied = 0;
    for (; at != std::string_view::npos; at = view.find("_x", at + 1)) {
        if (at + 7 > view.size() || view[at + 6] != '_' ||
            !std::all_of(view.begin() + at + 2, view.begin() + at + 6, isHex))
            continue;
        scratch.append(view.data() + copied, static_cast<qsizetype>(at - copied));
        scratch.append("_x005F");
        copied = at;
    }
    if (scratch.isEmpty())
        return text;
    scratch.append(view.data() + copied, static_cast<qsizetype>(view.size() - copied));
    return scratch;
}

struct WorkbookDeleter {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

} // namespace

QList<GridColumn> fieldColumns(const Table& table, const QStringList& names) {
    const QList<GridColumn> all = GridColumns::defaultColumns(table);
    if (names.isEmpty())
        return all;
    QList<GridColumn> chosen;
    for (const QString& name : names)
        chosen.append(all[table.fieldIndex(name)]);
    return chosen;
}

int ExportGridToWorkbook(Table& table, const QList<GridColumn>& columns, const QString& path,
                         const QString& sheetName, const Progress& progress) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    QList<int> fields;
    QList<FieldDef> defs;
    QList<QByteArray> titles;
    for (const GridColumn& column : columns) {
        if (!column.visible)
            continue;
        fields.append(table.fieldIndex(column.fieldName));
        defs.append(table.fields()[fields.last()]);
        titles.append(column.title.toUtf8());
    }
    checkLimits(table, fields);
    const int total = table.recordCount();
    const auto lastColumn = static_cast<lxw_col_t>(fields.size() - 1);

    AtomicFile file(path);
    QByteArray folder = file.temporaryPath();
    folder.truncate(std::max<qsizetype>(folder.lastIndexOf('/'), 1));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The row data waits in a file beside the target, not in /tmp, which may be memory.
    options.tmpdir = folder.data();
    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(
        workbook_new_opt(file.temporaryPath().constData(), &options));
    if (!workbook)
        fail(path, LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.toUtf8().constData());
    lxw_format* bold = workbook_add_format(workbook.get());
    if (!sheet || !bold)
        throw QuillonError(
            QStringLiteral("Das Tabellenblatt „%1“ kann nicht angelegt werden.").arg(sheetName));
    format_set_bold(bold);

    std::vector<qsizetype> widths(static_cast<size_t>(fields.size()));
    for (lxw_col_t c = 0; c <= lastColumn; ++c) {
        check(path, worksheet_write_string(sheet, 0, c, titles[c].constData(), bold));
        // Bold is wider, and the filter button takes room.
        widths[c] = characters(titles[c]) + 3;
    }
    const auto setWidths = [&] {
        for (lxw_col_t c = 0; c <= lastColumn; ++c)
            check(path, worksheet_set_column(sheet, c, c,
                                             std::min(kMaxWidth, double(widths[c] + 2)), nullptr));
    };

    qint64 xmlBound = 0;
    QByteArray escaped;
    FieldTextForm texts(defs);
    RecordReader row(table, fields);
    QElapsedTimer sinceReport;
    sinceReport.start();
    lxw_row_t written = 0;
    while (row.next()) {
        ++written;
        for (lxw_col_t c = 0; c <= lastColumn; ++c) {
            const QByteArrayView text =
                keepEscapeLookalikes(texts.utf8(row, static_cast<int>(c)), escaped);
            if (text.isEmpty())
                continue;
            check(path, worksheet_write_string(sheet, written, c, text.data(), nullptr));
            // Escaping makes at most six bytes of one; the cell's markup stays under 96.
            xmlBound += 6 * text.size() + 96;
            if (written <= kWidthRows)
                widths[c] = std::max(widths[c], characters(text));
        }
        xmlBound += 64;
        if (written == kWidthRows)
            setWidths();
        if (sinceReport.elapsed() >= kProgressInterval) {
            checkRowFile(path, sheet);
            if (progress)
                progress(QStringLiteral("Export: %1 von %2").arg(written).arg(total));
            sinceReport.start();
        }
    }
    if (written < kWidthRows)
        setWidths();
    checkRowFile(path, sheet);
    worksheet_freeze_panes(sheet, 1, 0);
    check(path, worksheet_autofilter(sheet, 0, 0, written, lastColumn));
    if (xmlBound >= kZip64From)
        workbook->options.use_zip64 = LXW_TRUE;

    errno = 0;
    const lxw_error closed = workbook_close(workbook.release());
    const int errnum = errno;
    if (closed != LXW_NO_ERROR)
        fail(path, closed, errnum);
    file.commit();
    return static_cast<int>(written);
}

} // namespace WorkbookExport
