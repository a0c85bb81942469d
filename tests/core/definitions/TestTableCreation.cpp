/*
 * Qt Test cases for creating a table from its profile Data/<name>.pro. Creation writes a log
 * <name>.log of FieldDefs.Add and IndexDefs.Add lines and then makes the table file <name>.DB. The
 * cases separate three outcomes: success; a refusal returned as problems after the log is written,
 * with no table made; and a QuillonError thrown before anything is written. A local wrapper with
 * the core function's shape passes the problems to a RecordingDialogs, so the cases can check what
 * the user would be shown.
 */
#include "TestSupport.h"
#include "core/definitions/TableCreation.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Core hands the refusal back; the callers show it as an error.
bool CreateTableFromProfile(const QString& dataDir, const QString& name,
                            RecordingDialogs& dialogs) {
    // The core function fills problems instead of showing them; showErrors records them as error
    // dialogs, so a case sees an empty dialogs.shown when there were none.
    QStringList problems;
    const bool created = ::CreateTableFromProfile(dataDir, name, problems);
    dialogs.showErrors(problems);
    return created;
}

// Nine columns: field, type, required, size, index, fields, primary, sort, caption.
const QString kHeader =
    QStringLiteral("FELD|TYP|PFLICHT|GROESSE|INDEX|FELDER|PRIMAER|SORT|ANZEIGENAME");
// The ID line gives the primary index that most later profiles build on.
const QString kId = QStringLiteral("ID|ftAutoInc|False|0|ID|ID|x|TRUE|Nr.");

} // namespace

class TestTableCreation : public QObject {
    Q_OBJECT
private slots:
    void shippedProfileCreatesTheBaseTable() {
        TestInstallation installation;
        RecordingDialogs dialogs;
        QVERIFY(
            CreateTableFromProfile(installation.dataDir(), QStringLiteral("database"), dialogs));
        QVERIFY(dialogs.shown.isEmpty());
        Table table;
        table.setTableName(installation.dataDir() + QStringLiteral("database.DB"));
        table.open();
        // The table has the 17 shipped fields and no records, with Selected stored as a logical
        // field. setIndexName must accept the Name index the profile defines.
        QCOMPARE(table.fieldCount(), 17);
        QCOMPARE(table.recordCount(), 0);
        QCOMPARE(table.fields().at(1).kind, FieldKind::Logical);
        table.setIndexName(QStringLiteral("Name"));
        // Each log line ends in CRLF, and the required flag is upper-cased. Fields come first,
        // then indexes, with [ixPrimary,ixUnique] for a primary index and [] for the others.
        const QByteArray log = installation.readBytes(QStringLiteral("Data/database.log"));
        QVERIFY(log.startsWith("FieldDefs.Add(ID,ftAutoInc,0,FALSE);\r\n"
                               "FieldDefs.Add(Selected,ftBoolean,0,FALSE);\r\n"));
        QVERIFY(log.contains("\r\nIndexDefs.Add(ID,ID,[ixPrimary,ixUnique]);\r\n"
                             "IndexDefs.Add(Mail,Mail,[]);\r\n"));
        QVERIFY(log.endsWith("IndexDefs.Add(Kategorie,Kategorie,[]);\r\n"));
    }

    void creationLogByteForByte() {
        TestInstallation installation;
        // Blanks around columns are trimmed in the log, 'Ja' is written upper-cased as JA, and a
        // blank index column adds no index.
        installation.writeFile(
            QStringLiteral("Data/t.pro"),
            {kHeader, kId, QStringLiteral("Kürzel|ftstring|true|10| | | | |Kürzel"),
             QStringLiteral("Bild|ftPicture|Ja|200| | | | | "),
             QStringLiteral("Nr2|ftInteger|TRUE|70000|Nr2|Nr2;ID|FALSE|TRUE|Nummer"),
             QStringLiteral("Ort|ftString|False|40"),
             QStringLiteral("Spalte1| ftString   | False      |60     | Spalte1 | Spalte1    |     "
                            "                | TRUE        | Gewinnspielfrage")});
        RecordingDialogs dialogs;
        // Two primary indexes ("x" and "FALSE" are both non-empty): the store refuses.
        QVERIFY(!CreateTableFromProfile(installation.dataDir(), QStringLiteral("t"), dialogs));
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Database not created!")});
        QCOMPARE(dialogs.shown.first().kind, UserDialogs::Kind::Error);
        QVERIFY(!QFileInfo::exists(installation.dataDir() + QStringLiteral("t.DB")));
        // The log is byte-exact: Kürzel is written with the single byte 0xFC, so it is not UTF-8.
        // Size 70000 appears as 4464, which is 70000 − 65536, and the lower-case 'ftstring' is
        // logged as written.
        QCOMPARE(installation.readBytes(QStringLiteral("Data/t.log")),
                 QByteArray("FieldDefs.Add(ID,ftAutoInc,0,FALSE);\r\n"
                            "FieldDefs.Add(K\xFCrzel,ftstring,10,TRUE);\r\n"
                            "FieldDefs.Add(Bild,ftPicture,200,JA);\r\n"
                            "FieldDefs.Add(Nr2,ftInteger,4464,TRUE);\r\n"
                            "FieldDefs.Add(Ort,ftString,40,FALSE);\r\n"
                            "FieldDefs.Add(Spalte1,ftString,60,FALSE);\r\n"
                            "IndexDefs.Add(ID,ID,[ixPrimary,ixUnique]);\r\n"
                            "IndexDefs.Add(Nr2,Nr2;ID,[ixPrimary,ixUnique]);\r\n"
                            "IndexDefs.Add(Spalte1,Spalte1,[]);\r\n"));
    }

    void definitionsFollowTheProfile() {
        TestInstallation installation;
        installation.writeFile(
            QStringLiteral("Data/t.pro"),
            {kHeader, kId, QStringLiteral("klein|ftstring|False|10"),
             QStringLiteral("Bild|ftPicture|False|200"), QStringLiteral("A|ftString|True|5"),
             QStringLiteral("B|ftString|true|5"), QStringLiteral("C|ftString|Ja|5"),
             QStringLiteral("Anzahl|ftInteger|False|70000|Anzahl|Anzahl| |TRUE"),
             QStringLiteral("Summe|ftCurrency|False|0"), QStringLiteral("Notiz|ftMemo|False|240")});
        RecordingDialogs dialogs;
        QVERIFY(CreateTableFromProfile(installation.dataDir(), QStringLiteral("t"), dialogs));
        Table table;
        table.setTableName(installation.dataDir() + QStringLiteral("t.DB"));
        table.open();
        QStringList names;
        for (const FieldDef& field : table.fields())
            names.append(field.name);
        // 'klein', with the lower-case type 'ftstring', is left out of the table, while the other
        // fields keep the profile's order.
        QCOMPARE(names, (QStringList{"ID", "Bild", "A", "B", "C", "Anzahl", "Summe", "Notiz"}));
        QCOMPARE(table.fields().at(1).kind, FieldKind::Picture);
        // The profile's picture size of 200 is held by the store as 2.
        QCOMPARE(table.fields().at(1).size, 2);
        // 'True' and 'true' make a field required, but 'Ja' does not, although the log writes it
        // as JA.
        QVERIFY(table.fields().at(2).required);
        QVERIFY(table.fields().at(3).required);
        QVERIFY(!table.fields().at(4).required);
        // Only ID and Anzahl have an index column, so there are two indexes, and Anzahl can be
        // chosen.
        QCOMPARE(table.indexes().size(), 2);
        table.setIndexName(QStringLiteral("Anzahl"));
    }

    void emptyColumnShiftsTheLine() {
        TestInstallation installation;
        // The empty required flag lets "20" be read as the flag and the index name as size.
        installation.writeFile(QStringLiteral("Data/t.pro"),
                               {kHeader, kId, QStringLiteral("Feld|ftString||20|Feld|Feld")});
        RecordingDialogs dialogs;
        // The misread size does not parse, which throws instead of returning a refusal.
        QVERIFY_THROWS_EXCEPTION(
            QuillonError,
            CreateTableFromProfile(installation.dataDir(), QStringLiteral("t"), dialogs));
    }

    void errorsBeforeCreationWriteNothing_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        // Each message must contain the text given; the bad size is quoted in „“ even when it is
        // empty or the type is unknown.
        QTest::newRow("size not a number")
            << QStringList{kHeader, kId, "Name|ftString|False|lang"} << "„lang“";
        QTest::newRow("size missing") << QStringList{kHeader, kId, "Name|ftString|False"} << "„“";
        QTest::newRow("blank line after the header") << QStringList{kHeader, "", kId} << "Zeile 1";
        QTest::newRow("blank last line") << QStringList{kHeader, kId, ""} << "Zeile 2";
        QTest::newRow("size not a number on an unknown type")
            << QStringList{kHeader, kId, "X|ftBlob|False|x"} << "„x“";
        // Field and index names are compared ignoring case, and the message names the later
        // repeat.
        QTest::newRow("repeated field name ignoring case")
            << QStringList{kHeader, kId, "Name|ftString|False|5", "NAME|ftString|False|5"}
            << "NAME";
        QTest::newRow("repeated index name")
            << QStringList{kHeader, kId, "A|ftString|False|5|ix|A", "B|ftString|False|5|IX|B"}
            << "IX";
    }
    void errorsBeforeCreationWriteNothing() {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        TestInstallation installation;
        installation.writeFile(QStringLiteral("Data/t.pro"), lines);
        RecordingDialogs dialogs;
        // The wrapper must throw; reaching QFAIL means it returned normally.
        try {
            CreateTableFromProfile(installation.dataDir(), QStringLiteral("t"), dialogs);
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // These errors come before any writing, so afterwards there is no dialog, no log and no
        // table.
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(installation.dataDir() + QStringLiteral("t.log")));
        QVERIFY(!QFileInfo::exists(installation.dataDir() + QStringLiteral("t.DB")));
    }

    void refusalsAtCreation_data() {
        QTest::addColumn<QStringList>("lines");
        // Each row passes the profile checks but is refused at creation, so the wrapper returns
        // false instead of throwing.
        QTest::newRow("header only") << QStringList{kHeader};
        // The lower-case 'ftstring' leaves Name out of the table, yet an index over it is still
        // defined.
        QTest::newRow("index over an undefined field")
            << QStringList{kHeader, kId, "Name|ftstring|False|5|Name|Name"};
        QTest::newRow("text of size 0") << QStringList{kHeader, kId, "Name|ftString|False|0"};
        QTest::newRow("secondary index without primary")
            << QStringList{kHeader, "Name|ftString|False|5|Name|Name| |TRUE"};
    }
    void refusalsAtCreation() {
        QFETCH(QStringList, lines);
        TestInstallation installation;
        installation.writeFile(QStringLiteral("Data/t.pro"), lines);
        RecordingDialogs dialogs;
        QVERIFY(!CreateTableFromProfile(installation.dataDir(), QStringLiteral("t"), dialogs));
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Database not created!")});
        // A refusal comes after the log is written, so the log remains while the table file does
        // not exist.
        QVERIFY(QFileInfo::exists(installation.dataDir() + QStringLiteral("t.log")));
        QVERIFY(!QFileInfo::exists(installation.dataDir() + QStringLiteral("t.DB")));
    }

    void missingProfileGoesToTheCaller() {
        TestInstallation installation;
        RecordingDialogs dialogs;
        // A missing profile is thrown to the caller before any log is started.
        QVERIFY_THROWS_EXCEPTION(
            QuillonError,
            CreateTableFromProfile(installation.dataDir(), QStringLiteral("fehlt"), dialogs));
        QVERIFY(!QFileInfo::exists(installation.dataDir() + QStringLiteral("fehlt.log")));
    }

    // A creation log linked to a file elsewhere gets a file of its own; the other file
    // stays as it was.
    void linkedLogIsNotWrittenThrough() {
        TestInstallation installation;
        QTemporaryDir outside;
        const QString foreign = outside.path() + QStringLiteral("/fremd.txt");
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("fremd\n");
        file.close();
        const QString log = installation.dataDir() + QStringLiteral("database.log");
        // Before creation, database.log is made a symbolic link to a file outside the
        // installation.
        QVERIFY(QFile::link(foreign, log));
        RecordingDialogs dialogs;
        QVERIFY(
            CreateTableFromProfile(installation.dataDir(), QStringLiteral("database"), dialogs));
        // The outside file must read back unchanged, and the log path must now be a regular file
        // holding the creation log.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("fremd\n"));
        QVERIFY(!QFileInfo(log).isSymLink());
        QVERIFY(
            installation.readBytes(QStringLiteral("Data/database.log")).startsWith("FieldDefs"));
    }
};

QTEST_GUILESS_MAIN(TestTableCreation)
#include "TestTableCreation.moc"
