/*
 * Writes n generated addresses as vCard 3.0 cards into one file with CRLF line ends. Each value is
 * looked up by its column name in the generator's row, so the order of the columns does not
 * matter. The folded photo is built once and appended to every tenth card. Output is collected in
 * a buffer that is written out past 1 MiB, and any failed open, write or flush throws
 * std::runtime_error.
 */
#include "VCardData.h"

#include "AddressGenerator.h"

#include <QFile>
#include <stdexcept>

namespace VCardData {

void writeFile(const QString& path, std::int64_t n) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the vCard file");
    const QStringList columns = AddressGenerator::columns();
    // A column name the generator lacks yields an empty value rather than an error.
    const auto column = [&](const QStringList& values, const char* name) {
        const qsizetype at = columns.indexOf(QLatin1String(name));
        return at >= 0 ? values.value(at) : QString();
    };
    QByteArray photo = "PHOTO;ENCODING=b;TYPE=JPEG:";
    const QByteArray data = QByteArray(4500, '\x5a').toBase64();
    // The 4500 bytes become 6000 base64 characters, which fill 82 pieces of at most 74 characters,
    // each followed by CRLF and a space as its continuation. The chop then removes the last
    // trailing space, so the photo ends with a plain CRLF.
    for (qsizetype i = 0; i < data.size(); i += 74)
        photo += data.mid(i, 74) + "\r\n ";
    photo.chop(1);
    const AddressGenerator generator;
    QByteArray out;
    for (std::int64_t k = 1; k <= n; ++k) {
        const QStringList a = generator.address(k);
        const QString name = column(a, "Name");
        const QString given = column(a, "Vorname");
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        out += "N:" + name.toUtf8() + ';' + given.toUtf8() + ";;;\r\n";
        out += "FN:" + given.toUtf8() + ' ' + name.toUtf8() + "\r\n";
        out += "EMAIL;TYPE=INTERNET,PREF:" + column(a, "Mail").toUtf8() + "\r\n";
        out += "TEL;TYPE=WORK,VOICE:" + column(a, "Tel").toUtf8() + "\r\n";
        out += "ADR;TYPE=WORK:;;" + column(a, "Str").toUtf8() + ';' + column(a, "Ort").toUtf8() +
               ";;" + column(a, "PLZ").toUtf8() + ';' + column(a, "Land").toUtf8() + "\r\n";
        // k runs from 1, so cards 10, 20, 30 and so on carry the photo.
        if (k % 10 == 0)
            out += photo;
        out += "END:VCARD\r\n";
        // Writing out the buffer past 1 MiB keeps memory bounded for millions of cards, and a
        // short write is treated as a failure.
        if (out.size() > (1 << 20)) {
            if (file.write(out) != out.size())
                throw std::runtime_error("cannot write the vCard file");
            out.clear();
        }
    }
    // The remaining tail is written and flushed here; with n of 0 the file is left empty.
    if (file.write(out) != out.size() || !file.flush())
        throw std::runtime_error("cannot write the vCard file");
}

} // namespace VCardData
