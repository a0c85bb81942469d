/*
 * Opens a written workbook as a zip and reads its workbook list for the sheet name. It then walks
 * the first worksheet's XML once, collecting into a Sheet the rows of cell texts, the distinct
 * cell types, the heading row's styles, and the pane, filter and column settings.
 */
#include "SheetReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <zip.h>

namespace {

// Control characters travel as "_xHHHH_" (an underscore of such a text as "_x005F_").
QString unescapeControls(const QString& text) {
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype copied = 0;
    // Text between matches is copied unchanged and each match is replaced by the character of its
    // hex code, so "a_x0041_b" becomes "aAb".
    for (const QRegularExpressionMatch& match : escaped.globalMatch(text)) {
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += QChar(match.captured(1).toUShort(nullptr, 16));
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QByteArray zipEntry(const QString& path, const char* name) {
    int error = 0;
    // An archive that cannot be opened, a missing entry or a short read each give an empty array.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray data;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0)
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            data.resize(static_cast<qsizetype>(stat.size));
            if (zip_fread(file, data.data(), stat.size) != zip_int64_t(stat.size))
                data.clear();
            zip_fclose(file);
        }
    zip_close(archive);
    return data;
}

Sheet readSheet(const QString& path) {
    Sheet sheet;
    QXmlStreamReader book(zipEntry(path, "xl/workbook.xml"));
    // readNextStartElement() gives false at an end element, so the atEnd() test keeps the loop
    // going past closing tags until the document ends; every sheet element met sets the name
    // again.
    while (book.readNextStartElement() || !book.atEnd())
        if (book.isStartElement() && book.name() == u"sheet")
            sheet.name = book.attributes().value(QStringLiteral("name")).toString();
    QXmlStreamReader xml(zipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attribute = [&](const char* name) {
            return xml.attributes().value(QLatin1StringView(name)).toString();
        };
        if (xml.name() == u"row") {
            sheet.rows.append(QStringList());
        } else if (xml.name() == u"c") {
            const QString type = attribute("t");
            if (!sheet.cellTypes.contains(type))
                sheet.cellTypes.append(type);
            // Columns are lettered; a skipped (empty) cell leaves its place empty.
            const int col = attribute("r").front().unicode() - 'A';
            // Only the reference's first letter counts: "C3" gives column 2, so the row is padded
            // to two empty entries and the cell's own entry is appended after them.
            while (sheet.rows.last().size() < col)
                sheet.rows.last().append(QString());
            sheet.rows.last().append(QString());
            if (sheet.rows.size() == 1)
                sheet.headingStyles.append(attribute("s"));
            else
                sheet.bodyStyled = sheet.bodyStyled || !attribute("s").isEmpty();
        } else if (xml.name() == u"t") {
            // The text lands in the newest cell of the newest row, the one its enclosing c element
            // appended.
            sheet.rows.last().last() = unescapeControls(xml.readElementText());
        } else if (xml.name() == u"pane") {
            sheet.frozen = attribute("state") + u' ' + attribute("ySplit");
        } else if (xml.name() == u"autoFilter") {
            sheet.autoFilter = attribute("ref");
        } else if (xml.name() == u"col") {
            ++sheet.widthColumns;
        }
    }
    // Only the worksheet reader's errors count here; a faulty workbook list leaves this flag
    // untouched.
    sheet.wellFormed = !xml.hasError();
    return sheet;
}
