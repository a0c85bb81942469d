#include "core/foundations/GermanCollation.h"

#include "core/foundations/QuillonError.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>

namespace {

// Up to two folded letters for a code point.
struct Folded {
    char32_t first = 0;
    char32_t second = 0;
};

constexpr char32_t kTableEnd = 0x250; // Latin-1 Supplement and Latin Extended-A and B

Folded foldUncached(char32_t cp) {
    switch (cp) {
    case 0xDF:   // ß
    case 0x1E9E: // capital ß
        return {U's', U's'};
    case 0xC6: // Æ
    case 0xE6:
        return {U'a', U'e'};
    case 0x152: // Œ
    case 0x153:
        return {U'o', U'e'};
    case 0xD8: // Ø, which has no decomposition
    case 0xF8:
        return {U'o', 0};
    case 0x141: // Ł
    case 0x142:
        return {U'l', 0};
    case 0x110: // Đ
    case 0x111:
        return {U'd', 0};
    default:
        break;
    }
    char32_t base = cp;
    if (cp <= 0xFFFF) {
        const QChar ch(static_cast<char16_t>(cp));
        if (ch.decompositionTag() == QChar::Canonical) {
            const QString parts = ch.decomposition();
            if (!parts.isEmpty() && !parts.front().isHighSurrogate())
                base = parts.front().unicode();
        }
    }
    return {QChar::toLower(base), 0};
}

const std::array<Folded, kTableEnd>& latinTable() {
    static const std::array<Folded, kTableEnd> table = [] {
        std::array<Folded, kTableEnd> built{};
        for (char32_t cp = 0; cp < kTableEnd; ++cp)
            built[cp] =
                cp < 0x80 ? Folded{cp >= U'A' && cp <= U'Z' ? cp + 32 : cp, 0} : foldUncached(cp);
        return built;
    }();
    return table;
}

// Walks a UTF-8 text as folded letters. Bytes that are not UTF-8 count as themselves, so
// every text has one place in the order.
class FoldedLetters {
public:
    FoldedLetters(QByteArrayView text, const std::array<Folded, kTableEnd>& table)
        : m_p(reinterpret_cast<const unsigned char*>(text.data())), m_end(m_p + text.size()),
          m_table(table) {}

    // The next folded letter, or -1 at the end.
    long long next() {
        if (m_pending) {
            const char32_t letter = m_pending;
            m_pending = 0;
            return letter;
        }
        if (m_p == m_end)
            return -1;
        const unsigned char lead = *m_p;
        if (lead < 0x80) {
            ++m_p;
            return m_table[lead].first;
        }
        const char32_t cp = decode();
        const Folded folded = cp < kTableEnd ? m_table[cp] : foldUncached(cp);
        m_pending = folded.second;
        return folded.first;
    }

private:
    char32_t decode() {
        const unsigned char lead = *m_p;
        int length = 0;
        char32_t cp = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        }
        if (length == 0 || m_end - m_p < length) {
            ++m_p;
            return 0xDC00 + lead; // a stray byte, kept apart from every letter
        }
        for (int i = 1; i < length; ++i) {
            if ((m_p[i] & 0xC0) != 0x80) {
                ++m_p;
                return 0xDC00 + lead;
            }
            cp = (cp << 6) | (m_p[i] & 0x3F);
        }
        m_p += length;
        return cp;
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
    const std::array<Folded, kTableEnd>& m_table;
    char32_t m_pending = 0;
};

int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return GermanCollation::compare(QByteArrayView(static_cast<const char*>(a), lengthA),
                                    QByteArrayView(static_cast<const char*>(b), lengthB));
}

} // namespace

namespace GermanCollation {

int compare(QByteArrayView a, QByteArrayView b) {
    // Building an index over a million names compares many equal ones and many that differ
    // within plain ASCII letters; both are settled here without walking folded letters.
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0)
        return 0;
    const auto& table = latinTable();
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    for (; at < common; ++at) {
        if ((x[at] | y[at]) >= 0x80)
            break;
        if (x[at] != y[at] && table[x[at]].first != table[y[at]].first)
            return table[x[at]].first < table[y[at]].first ? -1 : 1;
    }
    if (at == common && a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // From the first letter beyond ASCII on (the plain letters before it are equal).
    FoldedLetters left(a.sliced(at), table);
    FoldedLetters right(b.sliced(at), table);
    for (;;) {
        const long long x = left.next();
        const long long y = right.next();
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            break;
    }
    // Equal as words: the exact text decides (plain letters before umlauts, capitals first).
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

void registerOn(sqlite3* db) {
    if (sqlite3_create_collation_v2(db, kName, SQLITE_UTF8, nullptr, collate, nullptr) != SQLITE_OK)
        throw QuillonError(QStringLiteral("Die Sortierfolge der Tabelle lässt sich nicht "
                                          "einrichten: %1")
                               .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace GermanCollation
