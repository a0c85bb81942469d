#pragma once

#include <QByteArrayView>
#include <QString>

// The code pages old DOS and Windows programs wrote their tables in, named by the marker a
// table file carries; text is decoded at the file boundary, as everywhere else.
namespace CodePages {

enum class CodePage { Windows1252, Dos850, Dos437, Latin1 };

// What a marker names; *known is false for a marker outside the supported ones (and for
// none at all), which falls back to Windows-1252.
CodePage fromDbaseLanguageDriver(unsigned char driver, bool* known);
CodePage fromParadoxCodePage(int codePage, bool* known);

QString decode(QByteArrayView bytes, CodePage codePage);

// The status text's note when a file's marker is not known.
QString unknownNote();

} // namespace CodePages
