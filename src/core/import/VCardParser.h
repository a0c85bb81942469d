#pragma once

#include "core/import/AddressBook.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

class QIODevice;

// Reads vCards 2.1, 3.0 and 4.0 from a device, one card at a time, in bounded memory: lines
// are unfolded, quoted-printable soft line breaks joined, and a value longer than
// kMaxValueBytes (a photo, say) is read past without being kept.
class VCardParser {
public:
    static constexpr qsizetype kMaxValueBytes = 64 * 1024;

    struct Property {
        QByteArray group;
        QByteArray name;         // upper case
        QList<QByteArray> types; // lower case, from TYPE= lists and bare 2.1 parameters
        int pref = 1000;         // lower is preferred; 1000 when not preferred at all
        QByteArray encoding;     // upper case
        QByteArray charset;
        QByteArray value; // raw, still encoded
        bool oversize = false;
        int line = 0;
    };
    struct Card {
        qint64 offset = 0; // of its BEGIN line
        int line = 0;
        QByteArray version;
        std::vector<Property> properties;
    };

    // sourceName names the file in messages. firstLine numbers the device's first line.
    VCardParser(QIODevice& device, const QString& sourceName, int firstLine = 1);

    // The next card; false at the end. A text that is not a vCard, a card cut short, an
    // unknown version or a binary file is a QuillonError naming the file and the line.
    bool next(Card& card);

    // The decoded text of a value (quoted-printable, charset), not yet unescaped; broken
    // quoted-printable is a QuillonError.
    QString decode(const Property& property) const;

    // A value split at unescaped ';' into its unescaped parts (\, \; \\ \n).
    static QStringList components(const QString& text);
    static QString unescape(QStringView text);

private:
    struct Line {
        QByteArray text;
        qint64 offset = 0;
        int number = 0;
        bool oversize = false;
        char last = 0; // of the physical line read last, line ends left aside
    };
    bool fill();
    bool readPhysical(Line& line);
    bool nextLogical(Line& line);
    void parseProperty(const Line& line, Property& property) const;
    [[noreturn]] void fail(int line, const QString& what) const;

    QIODevice& m_device;
    QString m_sourceName;
    int m_lineNumber;
    Line m_pending;
    bool m_havePending = false;
    bool m_atEnd = false;
    bool m_checkedStart = false;
    // The device is read in blocks; m_bufferStart is the device offset of the block.
    QByteArray m_buffer;
    qsizetype m_bufferPos = 0;
    qint64 m_bufferStart = 0;
};

// The properties of a card under the address-book names, OBJECT_TYPE first; without all,
// only those a list line shows (the kind, the names, the e-mail and the home page).
QList<AddressBookProperty> vCardProperties(const VCardParser& parser, const VCardParser::Card& card,
                                           bool all = true);
// The list line of a card, from its properties.
AddressBookEntry entryFromProperties(const QList<AddressBookProperty>& properties, qint64 id);
