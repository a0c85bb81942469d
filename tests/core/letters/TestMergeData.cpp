/*
 * Tests WriteSerienbriefFile, which writes the marked records of a table to
 * MyLetters/Serienbrief.txt as "|"-separated values with CRLF line ends, and turns the salutation
 * field's value into its full formula. OwnTable builds a new table with five fixed leading fields
 * plus the test's text fields and a matching profile. Its write() goes through the local wrapper,
 * which passes any problems to RecordingDialogs, so tests check messages there. The tests cover
 * the exact bytes, how the salutation field is found, the table's filter, position and controls
 * after writing, and failed writes that must leave an existing file unchanged.
 */
#include "DiskFaults.h"
#include "TestSupport.h"
#include "core/definitions/DatabaseSession.h"
#include "core/foundations/ProductConfig.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/letters/MergeData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Core hands the problem back; the callers show it as an error.
bool WriteSerienbriefFile(Table& table, const QStringList& profileLines, const Folders& folders,
                          RecordingDialogs& dialogs, MergeData* written = nullptr) {
    // Same call as the core function without the problems list, so tests use it the way a caller
    // with dialogs would; showErrors is called even when nothing went wrong.
    QStringList problems;
    // The global qualifier reaches the core function instead of recursing into this wrapper.
    const bool ok = ::WriteSerienbriefFile(table, profileLines, folders, problems, written);
    dialogs.showErrors(problems);
    return ok;
}

// A table of its own fields: the first five are ID, Selected and three texts, as in every
// database; the profile names the same fields.
struct OwnTable {
    // Declared before folders and table because members are built in declaration order and folders
    // is built from the installation's folders.
    TestInstallation installation;
    RecordingDialogs dialogs;
    Folders folders;
    Table table;
    QStringList profile;

    explicit OwnTable(const QStringList& extraFields)
        : folders(Folders::forProgramDir(installation.programDir(), installation.lettersDir())) {
        TableDefinition definition;
        definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
        definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("Invalid"), FieldKind::Logical, 0, false);
        definition.addField(QStringLiteral("LetztesMail"), FieldKind::Text, 20, false);
        definition.addField(QStringLiteral("Mail"), FieldKind::Text, 80, false);
        for (const QString& name : extraFields)
            definition.addField(name, FieldKind::Text, 60, false);
        // Unique index named ID on the ID field.
        definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
        const QString path = installation.dataDir() + QStringLiteral("own.DB");
        Table::create(path, definition);
        table.setTableName(path);
        table.open();
        // The header line followed by one "name|ftString" line for every field, the five fixed
        // ones included, so the profile names all fields of the table.
        profile = QStringList{QStringLiteral("FELDNAME|TYP")};
        for (const FieldDef& field : definition.fields())
            profile.append(field.name + QStringLiteral("|ftString"));
    }
    // Field 1 is Selected, set as text "Wahr" or "Falsch"; values fill fields from index 5 on in
    // the order of extraFields, leaving fields 2 to 4 empty.
    void add(bool marked, const QStringList& values) {
        table.append();
        table.setText(1, marked ? QStringLiteral("Wahr") : QStringLiteral("Falsch"));
        for (int i = 0; i < values.size(); ++i)
            table.setText(5 + i, values[i]);
        table.post();
    }
    bool write() { return WriteSerienbriefFile(table, profile, folders, dialogs); }
    QByteArray file() const {
        return installation.readBytes(QStringLiteral("MyLetters/Serienbrief.txt"));
    }
};

} // namespace

class TestMergeData : public QObject {
    Q_OBJECT
private slots:
    // Uses the shipped Database.ini and its profile, so the header lists the profile's fields
    // rather than Mail. Only the two marked records are written, each value followed by a space.
    // "Herr" becomes "Sehr geehrter Herr " while "Professor" stays as given, and the "|" and CRLF
    // inside the third name are written unchanged.
    void shippedDatabaseByteForByte() {
        TestInstallation installation;
        RecordingDialogs dialogs;
        const Folders folders =
            Folders::forProgramDir(installation.programDir(), installation.lettersDir());
        DatabaseSession session(folders);
        session.open(QStringLiteral("Database.ini"));
        dialogs.showErrors(session.takeNotices());
        Table& table = *session.activeTable();
        const auto add = [&](bool marked, const QString& anrede, const QString& name,
                             const QString& ort) {
            table.append();
            table.setText(QStringLiteral("Selected"), marked ? "Wahr" : "Falsch");
            table.setText(QStringLiteral("Anrede"), anrede);
            table.setText(QStringLiteral("Name"), name);
            table.setText(QStringLiteral("Ort"), ort);
            table.setText(QStringLiteral("Mail"), QStringLiteral("nie@im.file"));
            table.post();
        };
        add(true, "Herr", "Müller", "Köln");
        add(false, "Frau", "Ungewählt", "Bonn");
        add(true, "Professor", "Zeh|Ab\r\nC", "");
        QVERIFY(WriteSerienbriefFile(table, session.profileLines(), folders, dialogs));
        // Each umlaut is expected as a single byte.
        QCOMPARE(installation.readBytes(QStringLiteral("MyLetters/Serienbrief.txt")),
                 QByteArray("Anrede|Betreff|Name|Vorname|Ansprechpartner|Str|PLZ|Ort|Land|Tel|"
                            "Fax|Kategorie|\r\n"
                            "Sehr geehrter Herr | |M\xFCller | | | | |K\xF6ln | | | | |\r\n"
                            "Professor | |Zeh|Ab\r\nC | | | | | | | | | |\r\n"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Rows: the salutation field is found by name in any letter case and at any position, while
    // "Anrede2" is not a match; with no extra fields the file is an empty header line and one
    // empty record line.
    void salutationFieldByName_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Anrede") << QStringList{"Anrede", "Name"} << QStringList{"Frau", "Meier"}
                                << QByteArray("Anrede|Name|\r\nSehr geehrte Frau |Meier |\r\n");
        QTest::newRow("ANREDE") << QStringList{"ANREDE", "Name"} << QStringList{"Frau", "Meier"}
                                << QByteArray("ANREDE|Name|\r\nSehr geehrte Frau |Meier |\r\n");
        QTest::newRow("anrede, not first")
            << QStringList{"Name", "anrede"} << QStringList{"Frau", "Frau"}
            << QByteArray("Name|anrede|\r\nFrau |Sehr geehrte Frau |\r\n");
        QTest::newRow("Anrede2 is not replaced")
            << QStringList{"Anrede2", "Name"} << QStringList{"Frau", "Meier"}
            << QByteArray("Anrede2|Name|\r\nFrau |Meier |\r\n");
        QTest::newRow("five fields: empty header and empty record line")
            << QStringList{} << QStringList{} << QByteArray("\r\n\r\n");
    }
    void salutationFieldByName() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, expected);
        OwnTable own(fields);
        // The same values are added marked and unmarked, and one record line is expected, so only
        // the marked record is written.
        own.add(true, values);
        own.add(false, values);
        QVERIFY(own.write());
        QCOMPARE(own.file(), expected);
    }

    // Before writing, the table is filtered to the unmarked record and on its last row. The file
    // still holds B and A in table order. Afterwards the filter text is "Selected='True'" but
    // filtering is off, all three records are visible, the cursor is on record 0 and the controls
    // are enabled again.
    void tableEndsUnfilteredOnFirstRecordInItsOrder() {
        OwnTable own({QStringLiteral("Anrede"), QStringLiteral("Name")});
        own.add(true, {"", "B"});
        own.add(false, {"", "X"});
        own.add(true, {"", "A"});
        own.table.setFilter(QStringLiteral("Name='X'"));
        own.table.setFiltered(true);
        own.table.last();
        QVERIFY(own.write());
        QCOMPARE(own.file(), QByteArray("Anrede|Name|\r\n |B |\r\n |A |\r\n"));
        QVERIFY(!own.table.filtered());
        QCOMPARE(own.table.filter(), QStringLiteral("Selected='True'"));
        QCOMPARE(own.table.recordCount(), 3);
        QCOMPARE(own.table.recNo(), 0);
        QVERIFY(!own.table.controlsDisabled());
    }

    void fileThatCannotBeWrittenKeepsItsContent() {
        OwnTable own({QStringLiteral("Name")});
        own.add(true, {"Neu"});
        own.add(true, {"Neuer"});
        // The old file is written as the line "alt", which reads back as "alt\r\n".
        own.installation.writeFile(QStringLiteral("MyLetters/Serienbrief.txt"), {"alt"});
        bool written = true;
        {
            DiskFault full(own.installation.lettersDir(), DiskFault::Kind::Full);
            QVERIFY(full.holds());
            // The result is kept and checked after the fault's scope ends, when the disk is usable
            // again.
            written = own.write();
            QCOMPARE(own.file(), QByteArray("alt\r\n"));
        }
        QVERIFY(!written);
        QCOMPARE(own.dialogs.texts(), QStringList{MergeDataFile::cannotWriteMessage()});
        QCOMPARE(own.dialogs.shown.first().kind, UserDialogs::Kind::Error);
        QVERIFY(!own.table.filtered());
    }

    // Written as the records are read or from the collected records: the same bytes, the
    // same note on replaced characters.
    void streamedFileEqualsTheCollectedOne() {
        // The records hold characters the file cannot hold: Ω in the first, € and the emoji in one
        // value of the fourth. The unmarked second record is not written.
        OwnTable own({QStringLiteral("Anrede"), QStringLiteral("Name")});
        own.add(true, {"Frau", "Ωmega"});
        own.add(false, {"Herr", "Ungewählt"});
        own.add(true, {"", "Grüße € 😀"});
        own.add(true, {"Herr", "Meier"});
        MergeData::Replacements replaced;
        QStringList problems;
        // The first write reports replacements as it goes; the second collects the records into
        // data; both must give the same bytes.
        QVERIFY(::WriteSerienbriefFile(own.table, own.profile, own.folders, problems, nullptr,
                                       &replaced));
        const QByteArray streamed = own.file();
        MergeData data;
        QVERIFY(::WriteSerienbriefFile(own.table, own.profile, own.folders, problems, &data));
        QCOMPARE(streamed, data.fileBytes());
        // The collecting call also writes the file, with the same bytes.
        QCOMPARE(own.file(), streamed);
        // Counted per value and per record, not per character: the € and the emoji share one
        // value, so 2 values in 2 records.
        QCOMPARE(replaced.values, 2);
        QCOMPARE(replaced.records, 2);
        QCOMPARE(MergeDataFile::replacementNote(replaced), MergeDataFile::replacementNote(data));
        QVERIFY(problems.isEmpty());
    }

    // A disk that fills up after part of a long file was written keeps the old file.
    void diskFullMidwayKeepsTheOldFile() {
        OwnTable own({QStringLiteral("Name")});
        // All 20000 appends share one transaction.
        own.table.beginTransaction();
        for (int i = 0; i < 20000; ++i)
            own.add(true, {QStringLiteral("Name mit etwas Text, Nummer %1").arg(i)});
        own.table.commit();
        own.installation.writeFile(QStringLiteral("MyLetters/Serienbrief.txt"), {"alt"});
        const QDir letters(own.installation.lettersDir());
        const QStringList files = letters.entryList(QDir::Files);
        bool written = true;
        {
            DiskFault full(own.installation.lettersDir(), DiskFault::Kind::Full,
                           DiskFault::Means::Mount, 300 * 1024);
            QVERIFY(full.holds());
            written = own.write();
            QCOMPARE(own.file(), QByteArray("alt\r\n"));
            // No extra file, such as a partly written one, is left in the letters folder.
            QCOMPARE(letters.entryList(QDir::Files), files);
        }
        QVERIFY(!written);
        QCOMPARE(own.dialogs.texts(), QStringList{MergeDataFile::cannotWriteMessage()});
        QVERIFY(!own.table.filtered());
        QCOMPARE(own.table.filter(), QStringLiteral("Selected='True'"));
        QCOMPARE(own.table.recNo(), 0);
        QVERIFY(!own.table.controlsDisabled());
    }

    void fileInTheWayIsReported() {
        // A folder of that name stands for a file that cannot be replaced at all.
        OwnTable own({QStringLiteral("Name")});
        own.add(true, {"Neu"});
        // A directory at the file's path.
        QVERIFY(QDir().mkpath(own.installation.lettersDir() + QStringLiteral("Serienbrief.txt")));
        QVERIFY(!own.write());
        QCOMPARE(own.dialogs.texts(), QStringList{MergeDataFile::cannotWriteMessage()});
    }

    void missingSalutationFileStopsBeforeWriting() {
        OwnTable own({QStringLiteral("Anrede")});
        own.add(false, {"Frau"});
        // Removes the salutation file the program directory otherwise provides.
        QFile::remove(own.installation.programDir() + QStringLiteral("Grussformel.txt"));
        // Without a salutation to write the file is not needed.
        QVERIFY(own.write());
        // With no marked record, only the header is written, and the write succeeds without the
        // salutation file.
        QCOMPARE(own.file(), QByteArray("Anrede|\r\n"));
        // Removed so the check below shows that the throwing write created no file.
        QFile::remove(own.installation.lettersDir() + QStringLiteral("Serienbrief.txt"));
        own.add(true, {"Herr"});
        // With a marked record the missing salutation file throws QuillonError before any file is
        // written; the table's filter and controls are still restored.
        QVERIFY_THROWS_EXCEPTION(QuillonError, own.write());
        QVERIFY(own.file().isEmpty());
        QVERIFY(!own.table.filtered());
        QVERIFY(!own.table.controlsDisabled());
    }
};

QTEST_GUILESS_MAIN(TestMergeData)
#include "TestMergeData.moc"
