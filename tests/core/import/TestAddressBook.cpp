/*
 * Tests reading address books and importing them into a table. A vCard file, a folder of vCards or
 * one of two SQLite address-book layouts goes through AddressBook::open, which copies the source
 * into a working-copy folder and returns a reader. The reader's entries() lists people and lists,
 * and its properties() gives the named properties of one entry. The helpers here write vCards and
 * build SQLite books through the C API. AddressBookImport::importEntries writes chosen entries
 * into a Table, and the last test covers how SystemInfo picks the book from the settings, the mail
 * client's profiles and the desktop's data folder.
 */
#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/SystemInfo.h"
#include "core/foundations/Table.h"
#include "core/foundations/TableDefinition.h"
#include "core/import/AddressBook.h"
#include "core/import/AddressBookImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

using Entries = QList<AddressBookEntry>;

// "NAME=value" for each property that must be there (the last of its name counts), and
// "NAME=" for one that must not.
using Expected = QStringList;

// The name may contain a subfolder, which must exist beforehand. The returned path is the one to
// hand to AddressBook::open, and the file is closed when it goes out of scope.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// Each body line must end in CRLF itself. card("3.0", "FN:A\r\n") gives four lines: BEGIN,
// VERSION, FN and END.
QByteArray card(const QByteArray& version, const QByteArray& body) {
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + body + "END:VCARD\r\n";
}

// Runs one or more statements at once. On failure, QFAIL marks the test as failed and returns from
// this helper only, so the caller keeps running.
void execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The error text is copied before sqlite3_free releases it.
        const QByteArray text = error;
        sqlite3_free(error);
        QFAIL(text.constData());
    }
}

sqlite3* openDatabase(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    return db;
}

// A small abook.sqlite: an older card kept as single properties, a newer one kept as a
// vCard, and a mailing list.
QString writeThunderbirdBook(const QTemporaryDir& dir, bool wal = false) {
    const QString path = dir.filePath(QStringLiteral("abook.sqlite"));
    sqlite3* db = openDatabase(path);
    // WAL journal mode is stored in the database file, so later connections also write through a
    // -wal file; openLockedAndDamagedDatabases relies on this.
    if (wal)
        execute(db, "PRAGMA journal_mode=WAL");
    // c1 is kept as single named rows and c2 as a _vCard row, and their rows are interleaved. c1's
    // first row comes first, which fixes the entry order. List l1 has c1 as its only member.
    execute(db, R"(
        CREATE TABLE properties (card TEXT, name TEXT, value TEXT);
        CREATE INDEX properties_card ON properties(card);
        CREATE TABLE lists (uid TEXT PRIMARY KEY, name TEXT, nickName TEXT, description TEXT);
        CREATE TABLE list_cards (list TEXT, card TEXT, PRIMARY KEY(list, card));
        INSERT INTO properties VALUES
          ('c1', 'FirstName', 'Anna'), ('c1', 'LastName', 'Alt'),
          ('c2', '_vCard', 'BEGIN:VCARD' || char(13,10) || 'VERSION:4.0' || char(13,10) ||
             'FN:Bernd Berg' || char(13,10) || 'N:Berg;Bernd;;;' || char(13,10) ||
             'EMAIL;PREF=1:bernd@berg.de' || char(13,10) ||
             'ADR;TYPE=work:;;Werkstr. 2;Bonn;;53111;' || char(13,10) || 'END:VCARD'),
          ('c2', 'DisplayName', 'Bernd Berg'),
          ('c1', 'PrimaryEmail', 'anna@alt.de'), ('c1', 'HomeAddress', 'Heimweg 1'),
          ('c1', 'HomeAddress2', 'Hinterhaus'), ('c1', 'HomeCity', 'Ulm'),
          ('c1', 'HomeZipCode', '89073'), ('c1', 'WebPage2', 'https://alt.de');
        INSERT INTO lists VALUES ('l1', 'Verein', '', 'Alle Mitglieder');
        INSERT INTO list_cards VALUES ('l1', 'c1');
    )");
    sqlite3_close(db);
    return path;
}

QString writeEvolutionBook(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("contacts.db"));
    sqlite3* db = openDatabase(path);
    execute(db, R"(
        CREATE TABLE folders (folder_id TEXT PRIMARY KEY, version INTEGER, multivalues TEXT);
        INSERT INTO folders VALUES ('folder_id', 12, 'email');
        CREATE TABLE folder_id (uid TEXT PRIMARY KEY, Rev TEXT, file_as TEXT, vcard TEXT,
                                bdata TEXT);
        INSERT INTO folder_id (uid, vcard) VALUES
          ('e1', 'BEGIN:VCARD' || char(13,10) || 'VERSION:3.0' || char(13,10) ||
             'N:Cäsar;Clara;;;' || char(13,10) ||
             'EMAIL;TYPE=HOME:clara@example.org' || char(13,10) || 'END:VCARD'),
          ('e2', 'BEGIN:VCARD' || char(13,10) || 'VERSION:3.0' || char(13,10) ||
             'FN:Team' || char(13,10) || 'X-EVOLUTION-LIST:TRUE' || char(13,10) ||
             'EMAIL;X-EVOLUTION-DEST-NAME=Clara:clara@example.org' || char(13,10) ||
             'END:VCARD');
    )");
    sqlite3_close(db);
    return path;
}

// A table with the fields the address-book import sets; Vorname and Kategorie only when
// asked for, PLZ short enough to refuse a value.
TableDefinition importDefinition(bool withGivenName) {
    TableDefinition definition;
    definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
    definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
    definition.addField(QStringLiteral("LetztesMail"), FieldKind::Text, 20, false);
    definition.addField(QStringLiteral("Mail"), FieldKind::Text, 80, false);
    definition.addField(QStringLiteral("Anrede"), FieldKind::Text, 30, false);
    definition.addField(QStringLiteral("Name"), FieldKind::Text, 60, false);
    if (withGivenName) {
        definition.addField(QStringLiteral("Vorname"), FieldKind::Text, 40, false);
        definition.addField(QStringLiteral("Kategorie"), FieldKind::Text, 40, false);
    }
    definition.addField(QStringLiteral("Str"), FieldKind::Text, 60, false);
    definition.addField(QStringLiteral("PLZ"), FieldKind::Text, 5, false);
    definition.addField(QStringLiteral("Ort"), FieldKind::Text, 40, false);
    definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
    return definition;
}

// Every record as "Field=value|..." over the fields given.
QStringList records(Table& table, const QStringList& fields) {
    QStringList rows;
    // The table is refreshed first, then read from first to eof. Each row joins "field=value"
    // pairs with '|' in the order of the given fields.
    table.refresh();
    for (table.first(); !table.eof(); table.next()) {
        QStringList values;
        for (const QString& field : fields)
            values.append(field + u'=' + table.text(field));
        rows.append(values.join(u'|'));
    }
    return rows;
}

} // namespace

class TestAddressBook : public QObject {
    Q_OBJECT
    QTemporaryDir m_cache;

private slots:
    // The cache home points at a temporary folder for the whole test case, so anything written
    // below it is removed together with m_cache.
    void initTestCase() { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path())); }

    // One small card per dialect; the properties the import looks for come out right.
    void vCardDialects_data() {
        // Each expected item is "NAME=value"; an empty value asserts that the property is absent.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Expected>("expected");
        QTest::newRow("3.0 folded line, TYPE list, preferred e-mail first")
            << card("3.0", "FN:Erika Muster\r\n mann\r\nEMAIL;TYPE=INTERNET:b@x.de\r\n"
                           "EMAIL;TYPE=INTERNET,PREF:a@x.de\r\nURL:https://x.de\r\n")
            << Expected{"DISPLAY_NAME=Erika Mustermann", "EMAIL_ADDRESS=a@x.de",
                        "CONTACT_EMAIL_ADDRESSES=b@x.de", "PERSONAL_HOME_PAGE=https://x.de",
                        "OBJECT_TYPE=6"};
        // A trailing '=' joins the next line into the value. N splits into surname and given name,
        // and the display name puts the given name first. Parameters stand bare, without "TYPE=".
        // HOME goes to the HOME_ADDRESS_* properties, while WORK with PREF fills the main address.
        QTest::newRow("2.1 quoted-printable soft break, ISO 8859-1, bare parameters")
            << card("2.1", "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=\r\n"
                           "=FCrgen\r\nADR;HOME:;;Am Hof 1;Ulm;;89073\r\n"
                           "ADR;WORK;PREF;QUOTED-PRINTABLE:;;Stra=DFe 2;K=F6ln;;50667\r\n")
            << Expected{"DISPLAY_NAME=Jürgen Müller",   "SURNAME=Müller",       "GIVEN_NAME=Jürgen",
                        "STREET_ADDRESS=Straße 2",      "LOCALITY=Köln",        "POSTAL_CODE=50667",
                        "HOME_ADDRESS_STREET=Am Hof 1", "HOME_ADDRESS_CITY=Ulm"};
        // A value that declares no charset and is not valid UTF-8 must still come out as the
        // expected text, not as replacement characters.
        QTest::newRow("2.1 Windows-1252, and undeclared bytes that are not UTF-8")
            << card("2.1", "FN;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Preis =80\r\n"
                           "NOTE:Gr\xFC\xDF"
                           "e\r\n")
            << Expected{"DISPLAY_NAME=Preis €", "COMMENT=Grüße"};
        // PREF=1 wins over PREF=2 whatever their order. The "item1." group prefix still lets ADR
        // match. Within a value, "\n" becomes ", ", and "\," and "\;" lose their backslash.
        QTest::newRow("4.0 PREF numbers, grouped properties, escapes")
            << card("4.0", "FN:Kunz\\, Karl\r\nEMAIL;PREF=2:zwei@x.de\r\n"
                           "EMAIL;PREF=1:eins@x.de\r\nitem1.ADR;TYPE=work:;;Weg 1\\nHinterhaus;"
                           "Bad\\; Ort;;12345;\r\nitem1.X-ABLABEL:Büro\r\n")
            << Expected{"DISPLAY_NAME=Kunz, Karl",
                        "EMAIL_ADDRESS=eins@x.de",
                        "STREET_ADDRESS=Weg 1, Hinterhaus",
                        "LOCALITY=Bad; Ort",
                        "POSTAL_CODE=12345",
                        "[X-ABLABEL]=Büro"};
        // Without FN, the display name is built from N as prefix, given name, additional name and
        // surname, giving "Dr. Eva Maria Schmidt". An ADR without TYPE fills the business fields,
        // so no home street may appear.
        QTest::newRow("name built from N when FN is missing; untyped address is business")
            << card("3.0", "N:Schmidt;Eva;Maria;Dr.;\r\nADR:;;Ring 5;Kiel;;24103;\r\n")
            << Expected{"DISPLAY_NAME=Dr. Eva Maria Schmidt", "STREET_ADDRESS=Ring 5",
                        "HOME_ADDRESS_STREET="};
        // The photo holds 300000 bytes, and the note is folded over 20000 lines of 60 characters,
        // about 1.2 MB. Both must be dropped, while FN before them and EMAIL after them are still
        // read, so the reader must find where the folded value ends.
        const QByteArray photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + QByteArray(300000, 'A') + "\r\n";
        QByteArray folded = "NOTE:";
        for (int i = 0; i < 20000; ++i)
            folded += QByteArray(60, 'n') + "\r\n ";
        QTest::newRow("photo and a megabyte-long note are passed over")
            << card("3.0", photo + "FN:Foto\r\n" + folded + "x\r\nEMAIL:f@x.de\r\n")
            << Expected{"DISPLAY_NAME=Foto", "EMAIL_ADDRESS=f@x.de", "COMMENT=", "[PHOTO]="};
        // 2000 soft-broken lines of 60 characters make 120000 characters, over 64 KB. The note is
        // dropped, but the FN after it is still read.
        QByteArray longNote = "NOTE;ENCODING=QUOTED-PRINTABLE:";
        for (int i = 0; i < 2000; ++i)
            longNote += QByteArray(60, 'q') + "=\r\n";
        QTest::newRow("2.1 quoted-printable note over 64 KB is passed over to its end")
            << card("2.1", longNote + "q\r\nFN:Nach der Notiz\r\n")
            << Expected{"DISPLAY_NAME=Nach der Notiz", "COMMENT="};
        // A group is recorded as OBJECT_TYPE 8, where the first row shows 6 for a person.
        QTest::newRow("4.0 KIND:group is a list")
            << card("4.0", "KIND:group\r\nFN:Familie\r\nMEMBER:urn:uuid:1\r\n")
            << Expected{"OBJECT_TYPE=8", "DISPLAY_NAME=Familie"};
        QTest::newRow("X-ADDRESSBOOKSERVER-KIND:group is a list")
            << card("3.0", "X-ADDRESSBOOKSERVER-KIND:group\r\nFN:Chor\r\n")
            << Expected{"OBJECT_TYPE=8"};
        // In such a list, EMAIL lines become [MEMBER] entries instead of the list's own e-mail
        // address.
        QTest::newRow("X-EVOLUTION-LIST:TRUE is a list, its e-mails are members")
            << card("3.0", "FN:Team\r\nX-EVOLUTION-LIST:TRUE\r\nEMAIL:m@x.de\r\n")
            << Expected{"OBJECT_TYPE=8", "EMAIL_ADDRESS=", "[MEMBER]=m@x.de"};
    }
    void vCardDialects() {
        QFETCH(QByteArray, bytes);
        QFETCH(Expected, expected);
        QTemporaryDir dir;
        const auto reader = AddressBook::open(write(dir, QStringLiteral("a.vcf"), bytes),
                                              AddressBook::workingCopyFolder());
        const Entries entries = reader->entries();
        QCOMPARE(entries.size(), 1);
        const QList<AddressBookProperty> properties = reader->properties(entries.first());
        // OBJECT_TYPE must come first among the properties of every card.
        QCOMPARE(properties.first().name, QStringLiteral("OBJECT_TYPE"));
        for (const QString& item : expected) {
            const qsizetype equals = item.indexOf(u'=');
            // The text before the first '=' is the property name, and the rest is the value
            // expected from propertyValue.
            QCOMPARE(propertyValue(properties, item.left(equals)), item.mid(equals + 1));
        }
        // The summary fields of the entry must agree with its own properties.
        QCOMPARE(entries.first().displayName,
                 propertyValue(properties, QStringLiteral("DISPLAY_NAME")));
        QCOMPARE(entries.first().email, propertyValue(properties, QStringLiteral("EMAIL_ADDRESS")));
    }

    // Input that cannot be trusted is refused with a message naming the file and the cause.
    void badVCards_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "ist leer";
        QTest::newRow("only blank lines") << QByteArray("\r\n\r\n") << "enthält keine Adressen";
        QTest::newRow("truncated")
            << QByteArray(card("3.0", "FN:A\r\n") + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B")
            << "ab Zeile 5 endet nicht mit END:VCARD";
        // The length is given explicitly because the bytes contain NULs that would otherwise end
        // the literal early.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "Binärdaten";
        QTest::newRow("not a vCard")
            << QByteArray("Name;Ort\r\nMeier;Köln\r\n") << "Zeile 1 beginnt nicht mit BEGIN:VCARD";
        QTest::newRow("unknown version")
            << card("5.0", "FN:A\r\n") << "Version „5.0“ wird nicht unterstützt";
        QTest::newRow("broken quoted-printable")
            << card("2.1", "FN;ENCODING=QUOTED-PRINTABLE:A=ZZb\r\n")
            << "„=ZZ“ ist kein gültiges Quoted-Printable";
        QTest::newRow("line without colon") << card("3.0", "FN\r\n") << "keine vCard-Zeile";
    }
    void badVCards() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Both open and entries() are inside the try, so a refusal from either one counts. QFAIL
        // is reached only if neither throws.
        try {
            AddressBook::open(write(dir, QStringLiteral("bad.vcf"), bytes),
                              AddressBook::workingCopyFolder())
                ->entries();
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("bad.vcf")),
                     qPrintable(error.message()));
        }
    }

    // A folder is read file by file in name order, other files left aside; the source itself
    // is never read after the copy, and an empty folder or a missing book is said so.
    void folderAndCopy() {
        // The extension is matched regardless of case, so "b.VCF" is read and notes.txt is left
        // aside. The cards of one file keep their order, so the result is Erste and Dritte from
        // a.vcf, then Zweite.
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("book"));
        write(dir, QStringLiteral("book/b.VCF"), card("3.0", "FN:Zweite\r\n"));
        write(dir, QStringLiteral("book/a.vcf"),
              card("3.0", "FN:Erste\r\n") + "\r\n" + card("4.0", "FN:Dritte\r\n"));
        write(dir, QStringLiteral("book/notes.txt"), "x");
        const auto reader = AddressBook::open(dir.filePath(QStringLiteral("book")),
                                              dir.filePath(QStringLiteral("copies")));
        // The copy goes below the given folder as "CopyOf" plus the source name. It is made during
        // open, so deleting the source before entries() proves that only the copy is read.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("copies/CopyOfbook/a.vcf"))));
        QDir(dir.filePath(QStringLiteral("book"))).removeRecursively();
        const Entries entries = reader->entries();
        QStringList names;
        for (const AddressBookEntry& entry : entries)
            names.append(propertyValue(reader->properties(entry), QStringLiteral("DISPLAY_NAME")));
        QCOMPARE(names, (QStringList{"Erste", "Dritte", "Zweite"}));

        QDir(dir.path()).mkdir(QStringLiteral("empty"));
        // Three cases: an empty folder, a missing file and an empty path. The last two share the
        // not-found message.
        const QString messages[] = {QStringLiteral("enthält keine vCard-Dateien"),
                                    AddressBook::notFoundMessage(), AddressBook::notFoundMessage()};
        const QString sources[] = {dir.filePath(QStringLiteral("empty")),
                                   dir.filePath(QStringLiteral("missing.vcf")), QString()};
        for (int i = 0; i < 3; ++i) {
            try {
                AddressBook::open(sources[i], AddressBook::workingCopyFolder());
                QFAIL("no error");
            } catch (const QuillonError& error) {
                QVERIFY2(error.message().contains(messages[i]), qPrintable(error.message()));
            }
        }
    }

    // The mail client's book: cards in the order written, the older kind mapped by name, the
    // newer read from its vCard, lists in grey after them; only the copy is read.
    void thunderbirdBook() {
        QTemporaryDir dir;
        const auto reader =
            AddressBook::open(writeThunderbirdBook(dir), dir.filePath(QStringLiteral("copies")));
        // The copy is named "CopyOf" plus the database file name.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("copies/CopyOfabook.sqlite"))));
        const Entries entries = reader->entries();
        QCOMPARE(entries.size(), 3);
        // Anna's name is built from FirstName and LastName. HomeAddress and HomeAddress2 are
        // joined with ", ", as the street check below shows.
        QCOMPARE(entries[0].displayName, QStringLiteral("Anna Alt"));
        QCOMPARE(entries[0].email, QStringLiteral("anna@alt.de"));
        QCOMPARE(entries[0].homePage, QStringLiteral("https://alt.de"));
        QCOMPARE(entries[1].displayName, QStringLiteral("Bernd Berg"));
        // Bernd's address comes from the PREF=1 e-mail of his stored vCard, and his city from its
        // ADR line.
        QCOMPARE(entries[1].email, QStringLiteral("bernd@berg.de"));
        QCOMPARE(entries[2].displayName, QStringLiteral("Verein"));
        QCOMPARE(entries[2].kind, AddressBookEntry::Kind::List);
        const auto anna = reader->properties(entries[0]);
        QCOMPARE(propertyValue(anna, QStringLiteral("HOME_ADDRESS_STREET")),
                 QStringLiteral("Heimweg 1, Hinterhaus"));
        QCOMPARE(propertyValue(anna, QStringLiteral("SURNAME")), QStringLiteral("Alt"));
        QCOMPARE(propertyValue(reader->properties(entries[1]), QStringLiteral("LOCALITY")),
                 QStringLiteral("Bonn"));
        QCOMPARE(propertyValue(reader->properties(entries[2]), QStringLiteral("OBJECT_TYPE")),
                 QStringLiteral("8"));
    }

    // A book its mail client holds open with changes still in the write-ahead log is copied
    // as it stands; one the client locks outright, or a damaged one, is refused with a message.
    void openLockedAndDamagedDatabases() {
        QTemporaryDir dir;
        const QString path = writeThunderbirdBook(dir, true);
        // A second connection turns off automatic checkpoints before inserting c3, so that row
        // lives only in the -wal file. Open must still see it: three cards and the list make 4
        // entries.
        sqlite3* client = openDatabase(path);
        execute(client, "PRAGMA wal_autocheckpoint=0; INSERT INTO properties VALUES "
                        "('c3', 'DisplayName', 'Carla Neu')");
        QCOMPARE(AddressBook::open(path, AddressBook::workingCopyFolder())->entries().size(), 4);
        sqlite3_close(client);

        QTemporaryDir lockedDir;
        const QString locked = writeThunderbirdBook(lockedDir);
        client = openDatabase(locked);
        // Exclusive locking mode plus an open exclusive transaction with a write keeps the file
        // locked until this connection closes, so open must be refused.
        execute(client, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                        "UPDATE lists SET name = 'x'");
        try {
            AddressBook::open(locked, AddressBook::workingCopyFolder());
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("gesperrt")),
                     qPrintable(error.message()));
        }
        sqlite3_close(client);

        // The untouched file is read back after the client has closed it. Every seventh byte from
        // offset 1024 onward is then overwritten with one fixed value.
        QFile lockedFile(locked);
        QVERIFY(lockedFile.open(QIODevice::ReadOnly));
        QByteArray bytes = lockedFile.readAll();
        for (qsizetype i = 1024; i < bytes.size(); i += 7)
            bytes[i] = char(0xA5);
        const QString damaged = write(dir, QStringLiteral("damaged.sqlite"), bytes);
        try {
            AddressBook::open(damaged, AddressBook::workingCopyFolder())->entries();
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("„damaged.sqlite“ ist beschädigt")),
                     qPrintable(error.message()));
        }
    }

    void evolutionBook() {
        QTemporaryDir dir;
        // Contacts are stored as vCard text in the table that the folders row names.
        // "N:Cäsar;Clara" yields the display name "Clara Cäsar", given name first.
        const auto reader =
            AddressBook::open(writeEvolutionBook(dir), AddressBook::workingCopyFolder());
        const Entries entries = reader->entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].displayName, QStringLiteral("Clara Cäsar"));
        QCOMPARE(entries[0].email, QStringLiteral("clara@example.org"));
        QCOMPARE(entries[1].kind, AddressBookEntry::Kind::List);
        QCOMPARE(propertyValue(reader->properties(entries[0]), QStringLiteral("GIVEN_NAME")),
                 QStringLiteral("Clara"));
    }

    // Checked persons become marked records; lists add nothing; the address falls back from
    // business to home to a single blank; N splits into Name and Vorname where the table
    // has Vorname; the same person twice gives two records.
    void importIntoTable() {
        QTemporaryDir dir;
        const QByteArray bytes =
            card("3.0",
                 "FN:Hans Heim\r\nN:Heim;Hans;;;\r\nADR;TYPE=home:;;Heimweg 1;Ulm;;89073;\r\n") +
            card("3.0", "FN:Ohne Ort\r\nEMAIL:o@x.de\r\n") +
            card("4.0", "KIND:group\r\nFN:Liste\r\n") +
            card("3.0", "FN:Firma GmbH\r\nADR;TYPE=work:;;Werkstr. 2;Bonn;;53111;\r\n"
                        "ADR;TYPE=home:;;Heim 3;Ulm;;89073;\r\n");
        const auto reader = AddressBook::open(write(dir, QStringLiteral("a.vcf"), bytes),
                                              AddressBook::workingCopyFolder());
        Entries entries = reader->entries();
        // The first entry is appended again, making five entries. The list adds nothing, so 4
        // records are written, and the repeated person gives a second identical record.
        entries.append(entries.first());
        const QStringList fields = {"Selected",  "Mail", "Name", "Vorname",
                                    "Kategorie", "Str",  "PLZ",  "Ort"};

        Table table;
        createAndOpen(table, dir.filePath(QStringLiteral("t.DB")), importDefinition(true));
        // Hans uses his home address because he has no business one. Ohne Ort has no address, so
        // Str, PLZ and Ort hold a single blank. Firma GmbH takes the business address over the
        // home one. Mail stays empty when a card has no e-mail.
        QCOMPARE(AddressBookImport::importEntries(table, *reader, entries), 4);
        QCOMPARE(
            records(table, fields),
            (QStringList{"Selected=Wahr|Mail=|Name=Heim|Vorname=Hans|Kategorie=Adressbuch|"
                         "Str=Heimweg 1|PLZ=89073|Ort=Ulm",
                         "Selected=Wahr|Mail=o@x.de|Name=Ohne Ort|Vorname=|Kategorie=Adressbuch|"
                         "Str= |PLZ= |Ort= ",
                         "Selected=Wahr|Mail=|Name=Firma GmbH|Vorname=|Kategorie=Adressbuch|"
                         "Str=Werkstr. 2|PLZ=53111|Ort=Bonn",
                         "Selected=Wahr|Mail=|Name=Heim|Vorname=Hans|Kategorie=Adressbuch|"
                         "Str=Heimweg 1|PLZ=89073|Ort=Ulm"}));
        table.close();

        // Without Vorname the display name stays whole.
        Table plain;
        createAndOpen(plain, dir.filePath(QStringLiteral("p.DB")), importDefinition(false));
        // Without a Vorname field, N is not split and the display name goes into Name whole.
        QCOMPARE(AddressBookImport::importEntries(plain, *reader, entries.mid(0, 1)), 1);
        QCOMPARE(records(plain, {"Name"}), QStringList{"Name=Hans Heim"});
    }

    // A value the table refuses stops the import at that entry; the records before it stay
    // and none is half-written. A table without Mail takes nothing.
    void importStopsAtRefusedEntry() {
        QTemporaryDir dir;
        // The third card's PLZ has 7 characters against a field of 5, so that entry is refused.
        const QByteArray bytes = card("3.0", "FN:Eins\r\n") + card("3.0", "FN:Zwei\r\n") +
                                 card("3.0", "FN:Lang\r\nADR:;;Weg;Ort;;1234567;\r\n") +
                                 card("3.0", "FN:Vier\r\n");
        const auto reader = AddressBook::open(write(dir, QStringLiteral("a.vcf"), bytes),
                                              AddressBook::workingCopyFolder());
        const Entries entries = reader->entries();
        Table table;
        createAndOpen(table, dir.filePath(QStringLiteral("t.DB")), importDefinition(true));
        QList<qsizetype> visited;
        try {
            AddressBookImport::importEntries(table, *reader, entries,
                                             [&](qsizetype i) { visited.append(i); });
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("beim Eintrag „Lang“")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("Bereits importiert: 2 Datensätze")),
                     qPrintable(error.message()));
        }
        QCOMPARE(visited, (QList<qsizetype>{0, 1, 2}));
        QCOMPARE(records(table, {"Name", "PLZ"}),
                 (QStringList{"Name=Eins|PLZ= ", "Name=Zwei|PLZ= "}));
        table.close();

        // This table lacks a Mail field, so the import throws before writing any record.
        TableDefinition noMail;
        noMail.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        noMail.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        noMail.addField(QStringLiteral("Name"), FieldKind::Text, 60, false);
        noMail.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        Table other;
        createAndOpen(other, dir.filePath(QStringLiteral("o.DB")), noMail);
        QVERIFY_THROWS_EXCEPTION(QuillonError,
                                 AddressBookImport::importEntries(other, *reader, entries));
        QCOMPARE(other.recordCount(), 0);
    }

    // The book is the one the settings name, else the mail client's default profile, else the
    // desktop's system address book, else none.
    void findAddressBook() {
        QTemporaryDir home;
        // HOME and XDG_DATA_HOME point into the temporary folder, so the lookup sees only what
        // this test creates.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        const QString settings = home.filePath(QStringLiteral("Serienbrief.ini"));
        // The settings file exists but is empty, so it names no book.
        QFile(settings).open(QIODevice::WriteOnly);
        QCOMPARE(SystemInfo::findAddressBook(settings), QString());

        const QString evolution =
            home.filePath(QStringLiteral("data/evolution/addressbook/system/contacts.db"));
        QDir().mkpath(QFileInfo(evolution).path());
        QFile(evolution).open(QIODevice::WriteOnly);
        QCOMPARE(SystemInfo::findAddressBook(settings), evolution);

        QDir().mkpath(home.filePath(QStringLiteral(".thunderbird/abc.default")));
        QDir().mkpath(home.filePath(QStringLiteral(".thunderbird/xyz.default-release")));
        write(home, QStringLiteral(".thunderbird/profiles.ini"),
              "[Profile1]\nName=default\nIsRelative=1\nPath=abc.default\nDefault=1\n\n"
              "[Install4F96D1932A9F858E]\nDefault=xyz.default-release\nLocked=1\n\n"
              "[Profile0]\nName=default-release\nIsRelative=1\nPath=xyz.default-release\n");
        // The book files are empty; their existence is enough for the lookup.
        write(home, QStringLiteral(".thunderbird/abc.default/abook.sqlite"), "");
        QCOMPARE(SystemInfo::findAddressBook(settings), evolution); // the default has none
        // Only the profile named by the Install section's Default is used. The Default=1 profile's
        // book is passed over, and this one now wins over the system book.
        write(home, QStringLiteral(".thunderbird/xyz.default-release/abook.sqlite"), "");
        QCOMPARE(SystemInfo::findAddressBook(settings),
                 home.filePath(QStringLiteral(".thunderbird/xyz.default-release/abook.sqlite")));

        TestInstallation installation;
        installation.writeFile(QStringLiteral("Serienbrief.ini"),
                               {"[FIRSTSETTINGS]", "FirstSettingsDone=Done", "[ADRESSBUCH]",
                                "Datei=~/Kontakte/alle.vcf"});
        // A "~" at the start of the Datei entry is expanded to HOME.
        QCOMPARE(SystemInfo::read(installation.programDir() + QStringLiteral("Serienbrief.ini"))
                     .addressBookFile(),
                 home.filePath(QStringLiteral("Kontakte/alle.vcf")));
    }
};

// The test class is declared in this .cpp, so the moc output is included after the main function,
// which runs without a GUI.
QTEST_GUILESS_MAIN(TestAddressBook)
#include "TestAddressBook.moc"
