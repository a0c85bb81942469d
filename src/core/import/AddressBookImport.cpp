#include "core/import/AddressBookImport.h"

#include "core/foundations/BulkInsert.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/records/TableWork.h"

#include <memory>
#include <optional>

namespace AddressBookImport {

namespace {

QString records(int count) {
    return count == 1 ? QStringLiteral("1 Datensatz") : QStringLiteral("%1 Datensätze").arg(count);
}

// The first non-empty of the texts, else a single blank.
QString firstOf(const QString& a, const QString& b) {
    if (!a.isEmpty())
        return a;
    if (!b.isEmpty())
        return b;
    return QStringLiteral(" ");
}

struct Stop {
    qsizetype index;
    QString message;
};

} // namespace

QString category() {
    return QStringLiteral("Adressbuch");
}

QString successMessage() {
    return QStringLiteral("Importvorgang war erfolgreich!");
}

QString closingNote() {
    return QStringLiteral("Die Datensätze wurden nur mit den im Adressbuch zur Verfügung "
                          "stehenden Daten importiert. Zusätzliche Informationen wie z.B. die "
                          "Anrede müssen selbst ergänzt werden.");
}

int importEntries(Table& table, AddressBookReader& reader, const QList<AddressBookEntry>& entries,
                  const Visit& visit) {
    TableWork::requireOpen(table);
    TableWork::postPending(table);
    const QString required[] = {QStringLiteral("Selected"), QStringLiteral("LetztesMail"),
                                QStringLiteral("Mail"), QStringLiteral("Anrede"),
                                QStringLiteral("Name")};
    QList<int> fields;
    for (const QString& name : required) {
        const int field = table.findField(name);
        if (field < 0)
            throw QuillonError(
                QStringLiteral("Die Tabelle hat kein Feld „%1“; es wurde nichts importiert.")
                    .arg(name));
        fields.append(field);
    }
    // Optional fields get a slot each, -1 when the table lacks them.
    const auto optional = [&](const QString& name) {
        const int field = table.findField(name);
        if (field < 0)
            return -1;
        fields.append(field);
        return int(fields.size() - 1);
    };
    const int givenSlot = optional(QStringLiteral("Vorname"));
    const int categorySlot = optional(QStringLiteral("Kategorie"));
    const int streetSlot = optional(QStringLiteral("Str"));
    const int postalSlot = optional(QStringLiteral("PLZ"));
    const int citySlot = optional(QStringLiteral("Ort"));

    std::unique_ptr<BulkInsert> inserter;
    std::optional<Stop> stop;
    bool storeFailed = false;
    int added = 0;
    qint64 lastKey = -1;
    table.beginTransaction();
    try {
        inserter = std::make_unique<BulkInsert>(table, fields, entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (visit)
                visit(i);
            if (entries[i].kind != AddressBookEntry::Kind::Person)
                continue;
            const QList<AddressBookProperty> properties = reader.properties(entries[i]);
            const auto value = [&](const char* name) {
                return propertyValue(properties, QString::fromLatin1(name));
            };
            if (value("OBJECT_TYPE") != u"6")
                continue;
            QString name = value("DISPLAY_NAME");
            QString given;
            if (givenSlot >= 0 && !value("SURNAME").isEmpty()) {
                name = value("SURNAME");
                given = value("GIVEN_NAME");
            }
            try {
                inserter->setLogical(0, true);
                inserter->setText(1, {});
                inserter->setText(2, value("EMAIL_ADDRESS"));
                inserter->setText(3, {});
                inserter->setText(4, name);
                if (givenSlot >= 0)
                    inserter->setText(givenSlot, given);
                if (categorySlot >= 0)
                    inserter->setText(categorySlot, category());
                if (streetSlot >= 0)
                    inserter->setText(
                        streetSlot, firstOf(value("STREET_ADDRESS"), value("HOME_ADDRESS_STREET")));
                if (postalSlot >= 0)
                    inserter->setText(postalSlot, firstOf(value("POSTAL_CODE"),
                                                          value("HOME_ADDRESS_POSTAL_CODE")));
                if (citySlot >= 0)
                    inserter->setText(citySlot,
                                      firstOf(value("LOCALITY"), value("HOME_ADDRESS_CITY")));
                inserter->insert(i);
            } catch (const BulkInsert::RowError& refused) {
                throw Stop{qsizetype(refused.tag()), refused.message()};
            } catch (const BulkInsert::StoreFailure&) {
                storeFailed = true;
                throw;
            } catch (const QuillonError& error) {
                throw Stop{i, error.message()};
            }
        }
        try {
            inserter->finish();
        } catch (const BulkInsert::RowError& refused) {
            throw Stop{qsizetype(refused.tag()), refused.message()};
        }
        added = int(inserter->inserted());
        lastKey = inserter->lastKey();
        table.commit();
    } catch (const Stop& failed) {
        stop = failed;
    } catch (...) {
        // A reader or store failure: nothing of this import stays.
        inserter.reset();
        table.rollback();
        table.refresh();
        throw;
    }
    if (stop) {
        // The records before the refused entry stay, as when they are posted one by one.
        try {
            if (!storeFailed) {
                inserter->finish();
                added = int(inserter->inserted());
                lastKey = inserter->lastKey();
                table.commit();
            }
        } catch (const BulkInsert::RowError& refused) {
            stop = Stop{qsizetype(refused.tag()), refused.message()};
            added = int(inserter->inserted());
            lastKey = inserter->lastKey();
            table.commit();
        } catch (...) {
            added = 0;
            lastKey = -1;
        }
        inserter.reset();
        table.rollback();
        table.refresh();
        if (lastKey >= 0)
            table.gotoBookmark(lastKey);
        throw QuillonError(
            QStringLiteral("Der Import wurde beim Eintrag „%1“ abgebrochen:\n%2\n\nBereits "
                           "importiert: %3.")
                .arg(entries[stop->index].displayName, stop->message, records(added)));
    }
    inserter.reset();
    table.refresh();
    if (lastKey >= 0)
        table.gotoBookmark(lastKey);
    return added;
}

} // namespace AddressBookImport
