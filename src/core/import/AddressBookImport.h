#pragma once

#include "core/import/AddressBook.h"

#include <QList>
#include <QString>
#include <functional>

class Table;

// Appending the chosen persons of an address book to the open table.
namespace AddressBookImport {

// The category every imported record gets, when the table has a field Kategorie.
QString category();
QString successMessage();
// Shown when the window closes after an import.
QString closingNote();

// Called with each entry's index before it is looked at.
using Visit = std::function<void(qsizetype index)>;

// Appends one marked record per person among entries, in their order (lists are passed
// over): Selected true, LetztesMail and Anrede empty, Mail the e-mail address, Name the
// display name, and, where the table has these fields, Kategorie, Str, PLZ and Ort (business
// address, else home address, else a single blank). When the person's name has a family name
// and the table has Vorname, Name takes the family name and Vorname the given name. A value
// the table refuses stops the import at that entry with a message naming it; the records
// before it stay. Returns the number of records added; the cursor ends on the last one.
int importEntries(Table& table, AddressBookReader& reader, const QList<AddressBookEntry>& entries,
                  const Visit& visit = {});

} // namespace AddressBookImport
