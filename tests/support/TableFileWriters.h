#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Writes small dBase and Paradox tables with shapelib and pxlib, the fixtures of the
// table-file import. Values are given as the file stores them: text as bytes already in the
// table's code page.
namespace TableFileWriters {

struct DbaseField {
    QByteArray name;
    char type; // 'C', 'N', 'L', 'D', 'M'
    int length;
    int decimals = 0;
};

// Every value is written as its bytes, padded with blanks; an empty value stays blank. The
// language driver ("LDID/2") is the table's code-page marker; the rows listed in deleted are
// marked as deleted.
void writeDbase(const QString& path, const QList<DbaseField>& fields,
                const QList<QList<QByteArray>>& rows, const char* languageDriver = "LDID/87",
                const QList<int>& deleted = {});

struct ParadoxField {
    QByteArray name;
    int type; // pxlib's pxf kinds
    int length;
};

// Values: QByteArray for text, integers, double, bool, QDate, QTime; a null QVariant
// leaves the field empty.
void writeParadox(const QString& path, const QList<ParadoxField>& fields,
                  const QList<QVariantList>& rows, int codePage = 1252);

} // namespace TableFileWriters
