#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads a written workbook back as a spreadsheet program would: the zip's entries through
// the zip library, the first sheet's XML through a stream reader.
QByteArray zipEntry(const QString& path, const char* name);

// What the sheet XML says, read as a spreadsheet program would.
struct Sheet {
    QString name;
    QList<QStringList> rows;
    QStringList cellTypes; // every cell's type, once each
    QStringList headingStyles;
    bool bodyStyled = false;
    QString frozen;     // the pane's state and split
    QString autoFilter; // its range
    int widthColumns = 0;
    bool wellFormed = false;
};

// The first sheet of the workbook; the sheet's name from the workbook's list.
Sheet readSheet(const QString& path);
