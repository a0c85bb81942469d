#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file boundary of every descriptor and settings file: Windows-1252 bytes with CR LF on
// disk, QString in memory. Reads go through the case-blind name lookup.
namespace TextFile {

QString decodeWindows1252(QByteArrayView bytes);
// Characters without a Windows-1252 byte become "?"; their number is added to *replaced.
QByteArray encodeWindows1252(QStringView text, qsizetype* replaced = nullptr);
bool isWindows1252Encodable(QStringView text);
// The beginning of the note after values lost characters that way: "3 Werte in
// 2 Datensätzen enthalten Zeichen, die Windows-1252 nicht kennt;".
QString replacementNote(qsizetype values, qsizetype records);

// Splits at CR, LF or CR LF; a line end at the very end adds no empty line; a NUL ends the text.
QStringList splitLines(QStringView text);

// Descriptor and settings files are small; a larger one is refused rather than read.
constexpr qsizetype kMaxReadSize = qsizetype(8) << 20;

// Reads a file whole as Windows-1252 lines; a missing or unreadable file is a QuillonError,
// as is anything but a regular file (a device, a FIFO, a folder) and a file larger than
// kMaxReadSize.
QStringList readLines(const QString& path);
QByteArray readBytes(const QString& path);
// Writes every line followed by CR LF, replacing the file atomically (AtomicFile).
void writeLines(const QString& path, const QStringList& lines);
// Writes bytes atomically: the old file stays when anything fails.
void writeBytes(const QString& path, const QByteArray& bytes);

} // namespace TextFile
