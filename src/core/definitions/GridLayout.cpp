/*
 * Saves and loads a grid's column layout as a small text file: a header, an explanation line, and
 * one "Column=field;width;visible;title" line per column in display order. read rejects the whole
 * file on any malformed line. It changes the caller's list only when at least one column was read,
 * so on false the caller still has its previous layout.
 */
#include "core/definitions/GridLayout.h"

#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"

#include <QFileInfo>

namespace {

// Together these two lines are 98 bytes with their line ends, so a file without columns
// stays below the size from which a layout is loaded.
const QString kHeader = QStringLiteral("[Quillon Rasterlayout]");
const QString kExplanation =
    QStringLiteral("; Eine Zeile je Spalte in Anzeigereihenfolge: Feld;Breite;Sichtbar;Titel");
const QString kColumn = QStringLiteral("Column=");

} // namespace

namespace GridLayout {

// The title is written last and unescaped, so it may contain ";"; read takes everything after the
// third separator as the title.
void write(const QString& path, const QList<GridColumn>& columns) {
    QStringList lines{kHeader, kExplanation};
    for (const GridColumn& column : columns)
        lines.append(kColumn + column.fieldName + u';' + QString::number(column.width) + u';' +
                     (column.visible ? u'1' : u'0') + u';' + column.title);
    TextFile::writeLines(path, lines);
}

// Files of 100 bytes or less are turned away before reading, which covers a column-less file of
// the two fixed lines.
bool read(const QString& path, QList<GridColumn>* columns) {
    const QString actual = FileNames::resolve(path);
    const QFileInfo info(actual);
    if (!info.exists() || info.size() <= 100)
        return false;
    QStringList lines;
    try {
        lines = TextFile::readLines(actual);
    } catch (const QuillonError&) {
        return false;
    }
    if (lines.isEmpty() || lines.first() != kHeader)
        return false;
    QList<GridColumn> result;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Comment lines starting with ";" and blank lines may appear anywhere after the header.
        if (line.startsWith(u';') || line.trimmed().isEmpty())
            continue;
        if (!line.startsWith(kColumn))
            return false;
        const QString rest = line.mid(kColumn.size());
        const QStringList parts = rest.split(u';');
        if (parts.size() < 4 || parts[0].isEmpty())
            return false;
        bool widthOk = false;
        const int width = parts[1].toInt(&widthOk);
        // "Column=Name;120;1;Nach;name" gives width 120, visible, and the title "Nach;name"; a
        // negative width or a visibility other than "0" or "1" rejects the file.
        if (!widthOk || width < 0 || (parts[2] != u"0" && parts[2] != u"1"))
            return false;
        GridColumn column;
        column.fieldName = parts[0];
        column.width = width;
        column.visible = parts[2] == u"1";
        column.title = rest.section(u';', 3);
        result.append(column);
    }
    if (result.isEmpty())
        return false;
    *columns = result;
    return true;
}

} // namespace GridLayout
