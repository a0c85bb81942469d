/*
 * Reads vCards 2.1, 3.0 and 4.0 from a device, one card per next() call, without reading the whole
 * device at once. fill and readPhysical cut 16 KiB chunks into physical lines. nextLogical joins
 * folded lines and quoted-printable soft breaks using one line of lookahead, and parseProperty
 * splits each logical line into group, name, parameters and raw value. next() gathers the
 * properties between BEGIN:VCARD and END:VCARD. decode and unescape turn raw values into text only
 * when a caller asks. Overlong lines and picture, sound and key properties are marked oversize and
 * keep only their name.
 */
#include "core/import/VCardParser.h"

#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"

#include <QIODevice>
#include <QStringDecoder>
#include <cstring>

namespace {

// Bytes asked of the device per read.
constexpr qsizetype kChunk = 16 * 1024;

// A quick case-insensitive test that the line starts with BEGIN, made before the line is parsed.
bool startsWithBegin(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    return trimmed.size() >= 5 && qstrnicmp(trimmed.constData(), "BEGIN", 5) == 0;
}

// True only for a value that reads VCARD in any case, with surrounding whitespace ignored.
bool isVCard(const QByteArray& value) {
    const QByteArrayView trimmed = QByteArrayView(value).trimmed();
    return trimmed.size() == 5 && qstrnicmp(trimmed.data(), "VCARD", 5) == 0;
}

// The parameters of a line (before the first colon outside quotes) name quoted-printable.
bool isQuotedPrintable(const QByteArray& text) {
    static constexpr char kName[] = "QUOTED-PRINTABLE";
    constexpr qsizetype kLength = sizeof kName - 1;
    // A colon inside double quotes belongs to a parameter value and does not end the parameters.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return false;
        else if ((c == 'Q' || c == 'q') && text.size() - i >= kLength &&
                 qstrnicmp(text.constData() + i, kName, kLength) == 0)
            return true;
    }
    return false;
}

// Properties whose values are pictures or sounds: only their name is read, never their value.
bool isLargeProperty(const QByteArray& text) {
    // The name runs to the first semicolon or colon and leaves out its group up to the last dot;
    // e.g. "item1.PHOTO;ENCODING=b:" yields PHOTO.
    qsizetype end = 0;
    while (end < text.size() && text[end] != ';' && text[end] != ':')
        ++end;
    qsizetype start = end;
    while (start > 0 && text[start - 1] != '.')
        --start;
    const auto is = [&](const char* name, qsizetype length) {
        return end - start == length && qstrnicmp(text.constData() + start, name, length) == 0;
    };
    return is("PHOTO", 5) || is("LOGO", 4) || is("SOUND", 5) || is("KEY", 3);
}

// An empty line counts as blank as well.
bool isBlank(const QByteArray& text) {
    for (char c : text)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// Gives -1 for any character that is not a hex digit in either case.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// The counter starts one below firstLine because readPhysical counts up before it numbers a line;
// offsets count from the device's position at construction.
VCardParser::VCardParser(QIODevice& device, const QString& sourceName, int firstLine)
    : m_device(device), m_sourceName(sourceName), m_lineNumber(firstLine - 1),
      m_bufferStart(device.pos()) {}

void VCardParser::fail(int line, const QString& what) const {
    throw QuillonError(QStringLiteral("Die Datei „%1“ ist in Zeile %2 fehlerhaft: %3")
                           .arg(m_sourceName)
                           .arg(line)
                           .arg(what));
}

bool VCardParser::fill() {
    // Called only once the buffer is used up, so its whole size moves the start forward and
    // offsets stay absolute in the device.
    m_bufferStart += m_buffer.size();
    m_buffer.resize(kChunk);
    const qint64 n = m_device.read(m_buffer.data(), kChunk);
    // A read error (-1) is treated like the end of the device.
    m_buffer.resize(n > 0 ? n : 0);
    m_bufferPos = 0;
    return n > 0;
}

bool VCardParser::readPhysical(Line& line) {
    line.text.clear();
    line.oversize = false;
    line.last = 0;
    if (m_atEnd)
        return false;
    // Where the line's first byte sits in the device; next() keeps it as the card's offset.
    line.offset = m_bufferStart + m_bufferPos;
    bool any = false;
    for (;;) {
        // A line may span chunks: running out with nothing read ends the input for good, and
        // running out within a line ends that line.
        if (m_bufferPos >= m_buffer.size() && !fill()) {
            if (!any) {
                m_atEnd = true;
                return false;
            }
            break;
        }
        any = true;
        const char* begin = m_buffer.constData() + m_bufferPos;
        const qsizetype available = m_buffer.size() - m_bufferPos;
        // Only LF ends a physical line; a CR before it is stripped below, and a lone CR stays
        // inside the line.
        const auto* end = static_cast<const char*>(std::memchr(begin, '\n', size_t(available)));
        const qsizetype length = end ? end - begin + 1 : available;
        // A NUL anywhere in a line is taken as binary data.
        if (std::memchr(begin, 0, size_t(length)))
            throw QuillonError(QStringLiteral("Die Datei „%1“ ist keine vCard-Datei: sie enthält "
                                              "Binärdaten (Zeile %2).")
                                   .arg(m_sourceName)
                                   .arg(m_lineNumber + 1));
        // Remembers the last character before the line end in this piece; a piece holding only the
        // line end keeps the earlier piece's character, so a soft break '=' is still seen when its
        // LF came in the next chunk.
        for (qsizetype i = length; i > 0; --i) {
            if (begin[i - 1] != '\n' && begin[i - 1] != '\r') {
                line.last = begin[i - 1];
                break;
            }
        }
        // Text is kept up to twice kMaxValueBytes; a piece that would pass that marks the line
        // oversize and is dropped but still consumed.
        if (2 * kMaxValueBytes - line.text.size() >= length)
            line.text.append(begin, length);
        else
            line.oversize = true;
        m_bufferPos += length;
        if (end)
            break;
    }
    line.number = ++m_lineNumber;
    // Strips every trailing CR and LF, so "\r\r\n" leaves no CR behind.
    while (!line.text.isEmpty() && (line.text.endsWith('\n') || line.text.endsWith('\r')))
        line.text.chop(1);
    // A UTF-8 byte-order mark is removed, only from the line numbered 1.
    if (line.number == 1 && line.text.startsWith("\xEF\xBB\xBF"))
        line.text.remove(0, 3);
    return true;
}

bool VCardParser::nextLogical(Line& line) {
    // Lines of spaces and tabs alone are skipped unless they are oversize.
    do {
        // m_pending may hold a line the previous call read ahead and kept back because it did not
        // continue its logical line.
        if (!m_havePending && !readPhysical(m_pending))
            return false;
        m_havePending = false;
        line = std::move(m_pending);
    } while (isBlank(line.text) && !line.oversize);
    // Both tests look at the first physical line only, where the property's name and parameters
    // stand.
    const bool quotedPrintable = isQuotedPrintable(line.text);
    if (isLargeProperty(line.text))
        line.oversize = true;
    // Whether the physical line read last ends in a soft break; told by its last character,
    // which is known also when the line was too long to keep.
    bool softBreak = quotedPrintable && line.last == '=';
    // Continuations are read even for an oversize line so they are consumed, which is why
    // softBreak follows each line's last character rather than its kept text.
    for (;;) {
        if (!readPhysical(m_pending))
            break;
        const bool folded =
            !m_pending.text.isEmpty() && (m_pending.text[0] == ' ' || m_pending.text[0] == '\t');
        // A line that neither continues a soft break nor starts with space or tab belongs to the
        // next property and is kept back in m_pending.
        if (!softBreak && !folded) {
            m_havePending = true;
            break;
        }
        const bool joined = softBreak;
        softBreak = quotedPrintable && m_pending.last == '=';
        if (line.oversize)
            continue;
        // A soft break drops the '=' and joins the next line whole, while a fold drops only the
        // first space or tab; e.g. "NOTE:a" followed by " b" gives "NOTE:ab".
        if (joined)
            line.text.chop(1);
        const QByteArrayView more =
            joined ? QByteArrayView(m_pending.text) : QByteArrayView(m_pending.text).sliced(1);
        // Joining past kMaxValueBytes, or joining an oversize continuation, makes the whole line
        // oversize; later continuations are then only consumed.
        if (line.text.size() + more.size() > kMaxValueBytes || m_pending.oversize)
            line.oversize = true;
        else
            line.text.append(more);
    }
    if (line.text.size() > kMaxValueBytes)
        line.oversize = true;
    // 256 bytes leave enough of the name for parseProperty, which still reads it so the property
    // can be skipped.
    if (line.oversize) // only its name is needed, to skip it
        line.text.truncate(qMin<qsizetype>(line.text.size(), 256));
    return true;
}

void VCardParser::parseProperty(const Line& line, Property& property) const {
    const QByteArray& text = line.text;
    // A fresh Property leaves no types, group or value from the previous line.
    property = Property();
    property.line = line.number;
    property.oversize = line.oversize;
    qsizetype i = 0;
    while (i < text.size() && text[i] != ';' && text[i] != ':')
        ++i;
    // Finding no semicolon or colon is an error unless the line is oversize, where truncation may
    // have cut them off; such a property keeps an empty name, which next() skips.
    if (i == text.size()) {
        if (line.oversize)
            return;
        fail(line.number, QStringLiteral("die Zeile ist keine vCard-Zeile („%1“).")
                              .arg(QString::fromUtf8(text.left(40))));
    }
    // The name is trimmed and upper-cased before the group is split off at the last dot, so the
    // group is upper-cased too; e.g. "item1.tel" gives group ITEM1 and name TEL.
    QByteArray name = QByteArrayView(text).first(i).trimmed().toByteArray().toUpper();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        property.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    property.name = name;
    while (i < text.size() && text[i] == ';') {
        ++i;
        const qsizetype start = i;
        bool quoted = false;
        // Inside double quotes neither a semicolon nor a colon ends the parameter.
        while (i < text.size() && (quoted || (text[i] != ';' && text[i] != ':'))) {
            if (text[i] == '"')
                quoted = !quoted;
            ++i;
        }
        const QByteArray parameter = text.mid(start, i - start).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0) {
            const QByteArray bare = parameter.toUpper();
            // Bare parameters, as in 2.1's "TEL;HOME;FAX", set the encoding, mark PREF, or else
            // add a lower-case type.
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "B" || bare == "8BIT" ||
                bare == "7BIT")
                property.encoding = bare;
            else if (bare == "PREF")
                property.pref = 1;
            else if (!bare.isEmpty())
                property.types.append(parameter.toLower());
            continue;
        }
        const QByteArray key = parameter.left(equals).trimmed().toUpper();
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // One pair of surrounding double quotes is removed; e.g. TYPE="cell,voice" gives types
        // cell and voice.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        if (key == "TYPE") {
            for (const QByteArray& type : value.split(',')) {
                const QByteArray lower = type.trimmed().toLower();
                // A pref type counts like PREF=1, and the lower value wins.
                if (lower == "pref")
                    property.pref = qMin(property.pref, 1);
                else if (!lower.isEmpty())
                    property.types.append(lower);
            }
        } else if (key == "PREF") {
            bool ok = false;
            const int pref = value.toInt(&ok);
            // PREF values outside 1 to 100, or not numbers, are ignored; the lowest valid value
            // wins.
            if (ok && pref >= 1 && pref <= 100)
                property.pref = qMin(property.pref, pref);
        } else if (key == "ENCODING") {
            property.encoding = value.toUpper();
        } else if (key == "CHARSET") {
            property.charset = value;
        }
    }
    // The loop stops only at the end of the text or at a colon, so anything else means the colon
    // is missing.
    if (i >= text.size() || text[i] != ':') {
        if (line.oversize)
            return;
        fail(line.number,
             QStringLiteral("nach „%1“ fehlt der Doppelpunkt.").arg(QString::fromUtf8(name)));
    }
    // The value is everything after the first unquoted colon, later colons included; an oversize
    // property keeps none.
    if (!line.oversize)
        property.value = text.mid(i + 1);
}

bool VCardParser::next(Card& card) {
    Line line;
    // Starts from an empty Card, so no properties carry over from the previous call.
    card = Card();
    if (!m_checkedStart) {
        // A program or a picture is told apart before any of it is taken for text.
        m_checkedStart = true;
        // Runs only on the first call; peek leaves the bytes unread, so line reading still starts
        // at the device's current position.
        if (m_device.peek(4096).contains('\0'))
            throw QuillonError(
                QStringLiteral("Die Datei „%1“ ist keine vCard-Datei: sie enthält Binärdaten.")
                    .arg(m_sourceName));
    }
    // Running out of lines between cards is the normal end of input.
    if (!nextLogical(line))
        return false;
    if (!startsWithBegin(line.text))
        throw QuillonError(QStringLiteral("Die Datei „%1“ ist keine vCard-Datei: Zeile %2 beginnt "
                                          "nicht mit BEGIN:VCARD.")
                               .arg(m_sourceName)
                               .arg(line.number));
    Property property;
    parseProperty(line, property);
    // Both the quick test and the parsed name and value must hold.
    if (property.name != "BEGIN" || !isVCard(property.value))
        throw QuillonError(QStringLiteral("Die Datei „%1“ ist keine vCard-Datei: Zeile %2 beginnt "
                                          "nicht mit BEGIN:VCARD.")
                               .arg(m_sourceName)
                               .arg(line.number));
    card.offset = line.offset;
    card.line = line.number;
    int depth = 0; // cards embedded in a 2.1 AGENT are passed over
    for (;;) {
        if (!nextLogical(line))
            throw QuillonError(
                QStringLiteral("Die Datei „%1“ ist unvollständig: die Adresse ab Zeile %2 endet "
                               "nicht mit END:VCARD.")
                    .arg(m_sourceName)
                    .arg(card.line));
        parseProperty(line, property);
        // A nested BEGIN:VCARD only deepens the nesting; everything up to its matching END is
        // dropped.
        if (property.name == "BEGIN" && isVCard(property.value)) {
            ++depth;
            continue;
        }
        if (property.name == "END" && isVCard(property.value)) {
            // Post-decrement: an END at depth 0 ends this card, and a deeper one closes one nested
            // card.
            if (depth-- == 0)
                break;
            continue;
        }
        // An empty name comes only from an oversize line without a separator, which has nothing to
        // keep.
        if (depth > 0 || property.name.isEmpty())
            continue;
        if (property.name == "VERSION") {
            // VERSION is checked and stored on the card, not among its properties; a nested card's
            // VERSION is not checked.
            card.version = property.value.trimmed();
            if (card.version != "2.1" && card.version != "3.0" && card.version != "4.0")
                fail(line.number,
                     QStringLiteral("die vCard-Version „%1“ wird nicht unterstützt (gelesen "
                                    "werden 2.1, 3.0 und 4.0).")
                         .arg(QString::fromUtf8(card.version.left(20))));
            continue;
        }
        // Moved, since parseProperty refills property from scratch on the next line.
        card.properties.push_back(std::move(property));
    }
    return true;
}

QString VCardParser::decode(const Property& property) const {
    QByteArray bytes;
    // Quoted-printable "=XY" becomes the byte 16·X + Y; e.g. "=3D" gives 3·16 + 13 = 61, the '='
    // byte.
    if (property.encoding == "QUOTED-PRINTABLE") {
        const QByteArray& raw = property.value;
        bytes.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '=') {
                bytes.append(raw[i]);
                continue;
            }
            // A '=' as the very last byte adds nothing.
            if (i + 1 == raw.size()) // a soft break at the very end
                break;
            const int high = i + 1 < raw.size() ? hexDigit(raw[i + 1]) : -1;
            const int low = i + 2 < raw.size() ? hexDigit(raw[i + 2]) : -1;
            // Also fails when fewer than two characters follow the '='.
            if (high < 0 || low < 0)
                fail(
                    property.line,
                    QStringLiteral("„%1“ ist kein gültiges Quoted-Printable (Eigenschaft %2).")
                        .arg(QString::fromLatin1(raw.mid(i, 3)), QString::fromUtf8(property.name)));
            bytes.append(char(high * 16 + low));
            i += 2;
        }
    } else {
        bytes = property.value;
    }
    // Charset names are matched in lower case; any other name, or none, takes the UTF-8 attempt
    // below.
    const QByteArray charset = property.charset.toLower();
    if (charset == "windows-1252" || charset == "cp1252")
        return TextFile::decodeWindows1252(bytes);
    if (charset == "iso-8859-1" || charset == "iso8859-1" || charset == "latin1" ||
        charset == "us-ascii")
        return QString::fromLatin1(bytes);
    // Stateless, so nothing carries over from another value and an error reflects this value
    // alone.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Without a (known) charset, bytes that are not UTF-8 are taken as Windows-1252, as the
    // text imports do.
    if (utf8.hasError())
        text = TextFile::decodeWindows1252(bytes);
    return text;
}

QString VCardParser::unescape(QStringView text) {
    // Without a backslash the text is copied as it is.
    if (!text.contains(u'\\'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash as the last character is kept as it stands.
        if (c != u'\\' || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        const QChar n = text[++i];
        if (n == u'n' || n == u'N')
            out.append(u'\n');
        else
            out.append(n); // \, \; \\ and anything else escaped stand for themselves
    }
    return out;
}

// Splits on semicolons not escaped by a backslash and unescapes each part; e.g. "Doe;Jane\;Ann;;"
// gives "Doe", "Jane;Ann", "" and "".
QStringList VCardParser::components(const QString& text) {
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after a backslash is passed over, so an escaped semicolon never splits.
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (text[i] == u';') {
            parts.append(unescape(QStringView(text).mid(start, i - start)));
            start = i + 1;
        }
    }
    // The text after the last semicolon is always added, so empty text gives one empty part and a
    // trailing semicolon gives an empty last part.
    parts.append(unescape(QStringView(text).mid(start)));
    return parts;
}
