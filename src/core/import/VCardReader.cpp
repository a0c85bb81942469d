/*
 * Reads vCard files as an address book in two passes. entries() scans every file once for the list
 * lines and keys each entry by its file's index and its card's byte offset. properties() later
 * finds that offset again and reads the one card in full. Only one file is open at a time. A
 * parser is kept between calls to properties(), so entries asked for in file order are read
 * forward without seeking again.
 */
#include "core/foundations/QuillonError.h"
#include "core/import/AddressBookReaders.h"
#include "core/import/VCardParser.h"

namespace {

// An entry's key: the file's number above the card's offset in it.
constexpr int kOffsetBits = 40;

} // namespace

VCardReader::VCardReader(const QStringList& copies, const QStringList& names)
    : m_copies(copies), m_names(names) {}

VCardReader::~VCardReader() = default;

// Switching files drops the parser first, because it reads from m_file. m_open stays -1 until the
// open succeeds, so a failed open is tried again on the next call instead of being taken as open.
QFile& VCardReader::file(int index) {
    if (m_open != index) {
        m_parser.reset();
        m_file.close();
        m_open = -1;
        m_file.setFileName(m_copies.value(index));
        if (!m_file.open(QIODevice::ReadOnly))
            throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                                   .arg(m_names.value(index), m_file.errorString()));
        m_open = index;
    }
    return m_file;
}

QList<AddressBookEntry> VCardReader::entries() {
    QList<AddressBookEntry> entries;
    // The scan moves the file's read position, so the parser kept for properties() is dropped and
    // the next properties() call seeks afresh.
    m_parser.reset();
    for (int index = 0; index < m_copies.size(); ++index) {
        QFile& source = file(index);
        if (source.size() == 0)
            throw QuillonError(
                QStringLiteral("Die Datei „%1“ ist leer.").arg(m_names.value(index)));
        source.seek(0);
        VCardParser parser(source, m_names.value(index));
        VCardParser::Card card;
        const qsizetype before = entries.size();
        // Example: a card at byte 1500 of the third file (index 2) gets the id 2 << 40 | 1500.
        // Offsets must stay below 2^40 to keep clear of the index bits.
        while (parser.next(card))
            entries.append(entryFromProperties(vCardProperties(parser, card, false),
                                               (qint64(index) << kOffsetBits) | card.offset));
        if (entries.size() == before)
            throw QuillonError(
                QStringLiteral("Die Datei „%1“ enthält keine Adressen.").arg(m_names.value(index)));
    }
    return entries;
}

QList<AddressBookProperty> VCardReader::properties(const AddressBookEntry& entry) {
    const int index = int(entry.id >> kOffsetBits);
    const qint64 offset = entry.id & ((qint64(1) << kOffsetBits) - 1);
    QFile& source = file(index);
    // A new parser is seeked to the card only when there is none, or when the card lies at or
    // before the last one read. A later card in the same file is reached by reading on.
    if (!m_parser || offset <= m_lastOffset) {
        m_parser.reset();
        if (!source.seek(offset))
            throw QuillonError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                                   .arg(m_names.value(index), source.errorString()));
        m_parser = std::make_unique<VCardParser>(source, m_names.value(index));
    }
    VCardParser::Card card;
    // Cards before the wanted offset are skipped. Running out of cards sets offset -1, which ends
    // the loop and fails the check below.
    do {
        if (!m_parser->next(card))
            card.offset = -1;
    } while (card.offset >= 0 && card.offset < offset);
    // No card begins exactly at the offset the scan found, so the parser is dropped and the next
    // call starts over with a seek.
    if (card.offset != offset) {
        m_parser.reset();
        throw QuillonError(QStringLiteral("Die Datei „%1“ hat sich beim Lesen geändert.")
                               .arg(m_names.value(index)));
    }
    m_lastOffset = offset;
    return vCardProperties(*m_parser, card);
}
