#pragma once

#include <QByteArrayView>

struct sqlite3;

// German dictionary order for the sort orders of the store: letters compare by their base
// letter (ä as a, ö as o, ü as u, ß as ss, é as e), letter case is ignored; texts equal in that
// sense are ordered by their exact characters, so the order is total and stable.
namespace GermanCollation {

// The name under which the order is known to SQLite. Table files name it in their indexes, so
// it must never change while files built with it exist.
inline constexpr const char* kName = "quillon_de";

// Negative, zero or positive as a sorts before, with or after b (both UTF-8).
int compare(QByteArrayView a, QByteArrayView b);

// Makes the order known to the connection; a QuillonError when SQLite refuses.
void registerOn(sqlite3* db);

} // namespace GermanCollation
