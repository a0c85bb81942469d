/*
 * Tests Backup's progress rounding, its backup and restore of the data folder and catalogue, and
 * its refusals, against a fresh TestInstallation each. Records are written through DatabaseSession
 * and read back by opening a bare Table on a file. This lets the source, the backup and the dated
 * folder a restore keeps all be compared. One test runs a writer thread on its own sqlite
 * connection to prove that each backup is one consistent moment. Others damage a finished backup
 * or fill the disk with DiskFault, and require the data folder, the catalogue and the absence of a
 * kept folder to be unchanged after the refused restore.
 */
#include "DiskFaults.h"
#include "TestSupport.h"
#include "core/definitions/Backup.h"
#include "core/definitions/DatabaseSession.h"
#include "core/foundations/GermanCollation.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StartupChecks.h"
#include "core/foundations/StoreFiles.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/Table.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

// Backup, restore and the helpers below all take their folders from this, so they work on the same
// data folder and catalogue.
Folders foldersOf(const TestInstallation& installation) {
    return Folders::forProgramDir(installation.programDir(), installation.lettersDir());
}

// Opens the base database (creating its table) and appends records with these names.
void addRecords(const TestInstallation& installation, const QStringList& names) {
    RecordingDialogs dialogs;
    DatabaseSession session(foldersOf(installation));
    // Opening Database.ini in a fresh installation creates the table the records are appended to.
    session.open(QStringLiteral("Database.ini"));
    Table& table = *session.activeTable();
    for (const QString& name : names) {
        table.append();
        table.setText(QStringLiteral("Name"), name);
        table.post();
    }
}

// Reads a table file directly, without a session, so backups and kept folders can be inspected as
// well as the live data folder.
QStringList namesIn(const QString& tableFile) {
    Table table;
    table.setTableName(tableFile);
    table.open();
    QStringList names;
    // Names are collected in the table's iteration order, which the comparisons against fixed
    // lists rely on.
    table.forEachRecord([&](const QVector<QVariant>& values) {
        names.append(values[table.fieldIndex(QStringLiteral("Name"))].toString());
        return true;
    });
    return names;
}

// The wildcard stands for the date part of the kept folder's name. An empty result means that no
// restore has kept anything.
QString safetyFolderOf(const TestInstallation& installation) {
    const QStringList found =
        QDir(installation.programDir())
            .entryList({Backup::safetyFolderName(QStringLiteral("*"))}, QDir::Dirs);
    return found.isEmpty() ? QString() : installation.programDir() + found.first();
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // Ties go to the even neighbour: 1/8 = 12.5 gives 12 and 3/8 = 37.5 gives 38. Values that are
    // not ties round normally, so 2/3 = 66.7 gives 67.
    void progressRoundsHalvesToEven_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("start") << 0 << 8 << 0;
        QTest::newRow("12.5 goes down to 12") << 1 << 8 << 12;
        QTest::newRow("37.5 goes up to 38") << 3 << 8 << 38;
        QTest::newRow("33.3") << 1 << 3 << 33;
        QTest::newRow("66.7") << 2 << 3 << 67;
        QTest::newRow("0.5 goes down to 0") << 1 << 200 << 0;
        QTest::newRow("1.5 goes up to 2") << 3 << 200 << 2;
        QTest::newRow("all") << 7 << 7 << 100;
    }
    void progressRoundsHalvesToEven() {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(Backup::progressPercent(done, total), percent);
    }

    // The round trip: a backup holds the data folder and catalogue with a two-line marker;
    // a restore brings them back while this process holds the data folder's lock, keeps what
    // was there before in the dated folder, and removes no file.
    void backupAndRestoreRoundTrip() {
        TestInstallation installation;
        addRecords(installation, {QStringLiteral("Meier"), QStringLiteral("Schulz")});
        const Folders folders = foldersOf(installation);
        // The lock is claimed first so the check near the end can prove that the restore leaves
        // this process's lock in place.
        QVERIFY(StartupChecks::claimDataFolder(folders.dataDir));
        QTemporaryDir target;

        // An empty target holds no backup to overwrite; after the backup, the same target does.
        QVERIFY(!Backup::wouldOverwrite(folders, target.path()));
        QList<int> progress;
        const Backup::Outcome saved =
            Backup::backup(folders, target.path(), [&](int p) { progress.append(p); });
        QVERIFY2(saved.complete(), qPrintable(saved.failures.join(u'\n')));
        QCOMPARE(Backup::backupMessage(saved), QStringLiteral("Backup wurde durchgeführt!"));
        QCOMPARE(progress.last(), 100);
        QVERIFY(Backup::wouldOverwrite(folders, target.path()));
        const QMap<QString, QByteArray> backedUp = folderContents(target.path());
        // The marker is two CRLF-ended lines, the title and today's date, written as Latin-1
        // bytes.
        QCOMPARE(backedUp.value(QStringLiteral("Serienbrief_Backup.bup")),
                 "Serienbrief Backup\r\n" + Backup::today().toLatin1() + "\r\n");
        QVERIFY(backedUp.contains(QStringLiteral("Buttons.ini")));
        QVERIFY(backedUp.contains(QStringLiteral("database.pro")));
        QVERIFY(!backedUp.contains(StoreLock::lockFileName()));
        QCOMPARE(namesIn(target.filePath(QStringLiteral("database.DB"))),
                 (QStringList{QStringLiteral("Meier"), QStringLiteral("Schulz")}));
        QCOMPARE(Backup::describe(target.path()),
                 (QStringList{QStringLiteral("Serienbrief Backup"), Backup::today()}));

        // Changes made after the backup (a new record, a new file and a changed catalogue) show
        // below what restore replaces and what it keeps.
        addRecords(installation, {QStringLiteral("Neu")});
        installation.writeFile(QStringLiteral("Data/spaeter.ini"), {QStringLiteral("x")});
        installation.writeFile(QStringLiteral("Buttons.ini"), {QStringLiteral("geändert")});
        const QMap<QString, QByteArray> before = folderContents(folders.dataDir);

        const Backup::Outcome restored = Backup::restore(folders, target.path());
        QVERIFY2(restored.complete(), qPrintable(restored.failures.join(u'\n')));
        QCOMPARE(namesIn(folders.dataDir + QStringLiteral("database.DB")),
                 (QStringList{QStringLiteral("Meier"), QStringLiteral("Schulz")}));
        QCOMPARE(installation.readBytes(QStringLiteral("Buttons.ini")),
                 backedUp.value(QStringLiteral("Buttons.ini")));
        // spaeter.ini did not exist at backup time, yet it survives, because restore removes no
        // file.
        QVERIFY(QFile::exists(folders.dataDir + QStringLiteral("spaeter.ini")));
        QVERIFY(StoreLock::isHeld(folders.dataDir + StoreLock::lockFileName()));

        const QString safety = safetyFolderOf(installation);
        QCOMPARE(QDir(safety).dirName(),
                 QStringLiteral("Data-vor-Wiederherstellung-") + Backup::today());
        QVERIFY(Backup::restoreMessage(restored).contains(QDir::cleanPath(safety)));
        QCOMPARE(namesIn(safety + QStringLiteral("/database.DB")),
                 (QStringList{QStringLiteral("Meier"), QStringLiteral("Schulz"),
                              QStringLiteral("Neu")}));
        QCOMPARE(folderContents(safety).value(QStringLiteral("spaeter.ini")),
                 before.value(QStringLiteral("spaeter.ini")));
        // The kept catalogue has the size of the changed version written just before the restore,
        // not of the backed-up one.
        QCOMPARE(QFile(safety + QStringLiteral("/Buttons.ini")).size(), qint64(10));
        // The kept folder is a backup itself, so a wrong restore can be undone.
        QCOMPARE(Backup::describe(safety).value(0), QStringLiteral("Serienbrief Backup"));
        // Releases the lock claimed at the start so later tests can claim the folder.
        StartupChecks::releaseDataFolder(folders.dataDir);
    }

    // Backups while another connection keeps committing: each copy is of one moment, whole,
    // and holds every transaction committed before it began. Each transaction changes the
    // first and the last record of a table several megabytes large and adds one record, so a
    // copy taken in the middle of a commit shows the two records apart.
    void backupWhileAnotherConnectionWrites() {
        TestInstallation installation;
        const Folders folders = foldersOf(installation);
        {
            RecordingDialogs dialogs;
            DatabaseSession session(folders);
            session.open(QStringLiteral("Database.ini"));
            Table& table = *session.activeTable();
            table.beginTransaction();
            // 20000 records in one transaction put records 1 and 20000 at the two ends of a table
            // several megabytes large. Every Ort starts at "0", which matches zero commits.
            for (int i = 0; i < 20000; ++i) {
                table.append();
                table.setText(QStringLiteral("Name"), QStringLiteral("Adresse %1").arg(i));
                table.setText(QStringLiteral("Ort"), QStringLiteral("0"));
                table.post();
            }
            table.commit();
        }
        // Each commit writes committed+1 into both end records and inserts one Schreiber row. So
        // in any whole snapshot, both Ort values equal the number of Schreiber rows; after 3
        // commits, for example, both are "3" and there are 3 Schreiber rows.
        std::atomic<int> committed{0};
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            sqlite3* db = nullptr;
            // A separate raw connection writes, so the commits come from outside Backup's own
            // access to the store.
            sqlite3_open(QFile::encodeName(folders.dataDir + QStringLiteral("database.DB")), &db);
            // The 60-second busy timeout makes the writer wait for locks a backup holds instead of
            // failing at once.
            sqlite3_busy_timeout(db, 60000);
            GermanCollation::registerOn(db);
            // synchronous=OFF makes commits cheap, so many land during each backup.
            sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
            while (!stop) {
                const QByteArray sql =
                    QStringLiteral("BEGIN IMMEDIATE; UPDATE records SET Ort = '%1' WHERE ID = 1; "
                                   "UPDATE records SET Ort = '%1' WHERE ID = 20000; INSERT INTO "
                                   "records(Name, Ort) VALUES ('Schreiber', '%1'); COMMIT;")
                        .arg(committed + 1)
                        .toUtf8();
                // Any failed transaction stops the writer; the checks on stop then fail the test
                // instead of letting it measure an idle store.
                if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                    ++committed;
                else
                    stop = true;
            }
            sqlite3_close(db);
        });
        // The first backup starts only after 50 commits, so every copy is taken under load.
        while (committed < 50 && !stop)
            std::this_thread::yield();
        QVERIFY(!stop);
        QTemporaryDir target;
        struct Copy {
            QString folder;
            int before, after;
        };
        QList<Copy> copies;
        for (int i = 0; i < 16 && !stop; ++i) {
            const QString folder = target.filePath(QString::number(i));
            QDir().mkpath(folder);
            // before and after bracket the commits a copy may contain: all that finished before it
            // began, and none beyond those finished when it ended.
            const int before = committed;
            const Backup::Outcome saved = Backup::backup(folders, folder);
            QVERIFY2(saved.complete(), qPrintable(saved.failures.join(u'\n')));
            copies.append({folder, before, committed});
        }
        stop = true;
        writer.join();

        for (const Copy& copy : copies) {
            const QString file = copy.folder + QStringLiteral("/database.DB");
            // An empty string from checkIntegrity means the copied store passed its check.
            QCOMPARE(StoreFiles::checkIntegrity(file), QString());
            Table table;
            table.setTableName(file);
            table.open();
            QStringList places;
            int added = 0;
            table.forEachRecord([&](const QVector<QVariant>& values) {
                const QString name = values[table.fieldIndex(QStringLiteral("Name"))].toString();
                const qint64 id = values[table.fieldIndex(QStringLiteral("ID"))].toLongLong();
                if (name == u"Schreiber")
                    ++added;
                else if (id == 1 || id == 20000)
                    places.append(values[table.fieldIndex(QStringLiteral("Ort"))].toString());
                return true;
            });
            // Equal Ort values on both end records rule out a copy taken in the middle of a
            // commit. Their matching the Schreiber count ties the copy to one moment, and the
            // range check places that moment within the backup: with before 60 and after 75, 68
            // passes.
            QCOMPARE(places.size(), 2);
            QCOMPARE(places[0], places[1]);
            QCOMPARE(places[0].toInt(), added);
            QVERIFY2(added >= copy.before && added <= copy.after,
                     qPrintable(QStringLiteral("%1 not in [%2, %3]")
                                    .arg(added)
                                    .arg(copy.before)
                                    .arg(copy.after)));
        }

        // Restoring the last copy must bring back exactly the names it holds.
        const Backup::Outcome restored = Backup::restore(folders, copies.last().folder);
        QVERIFY(restored.complete());
        QCOMPARE(namesIn(folders.dataDir + QStringLiteral("database.DB")),
                 namesIn(copies.last().folder + QStringLiteral("/database.DB")));
    }

    // Folders that are no good backup are refused before anything changes.
    void badBackupFolderChangesNothing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Database.db") << "remove table" << Backup::noBackupMessage();
        QTest::newRow("marker of one line") << "short marker"
                                            << "ihr fehlt die Zeile mit dem Datum";
        QTest::newRow("garbage table") << "garbage"
                                       << "im Backup ist beschädigt";
        QTest::newRow("truncated table") << "truncate"
                                         << "im Backup ist beschädigt";
        // Without the checksums the backup recorded, the store's own check finds the damage.
        QTest::newRow("garbage table, no checksums") << "garbage unchecked"
                                                     << "im Backup ist beschädigt";
        // A changed record the store's structure check cannot see; the checksum can.
        QTest::newRow("changed record") << "changed"
                                        << "hat sich seit dem Backup verändert";
    }
    // 3000 extra records make the table file large enough to cut or overwrite in its middle
    // without touching the file's header.
    void badBackupFolderChangesNothing() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestInstallation installation;
        addRecords(installation, {QStringLiteral("Meier")});
        const Folders folders = foldersOf(installation);
        QTemporaryDir target;
        {
            RecordingDialogs dialogs;
            DatabaseSession session(folders);
            session.open(QStringLiteral("Database.ini"));
            Table& table = *session.activeTable();
            table.beginTransaction();
            for (int i = 0; i < 3000; ++i) {
                table.append();
                table.setText(QStringLiteral("Name"), QStringLiteral("Name %1").arg(i));
                table.post();
            }
            table.commit();
        }
        QVERIFY(Backup::backup(folders, target.path()).complete());
        const QString table = target.filePath(QStringLiteral("database.DB"));
        if (damage == u"remove table") {
            QFile::remove(table);
        } else if (damage == u"short marker") {
            QFile marker(target.filePath(QStringLiteral("Serienbrief_Backup.bup")));
            QVERIFY(marker.open(QIODevice::WriteOnly));
            // The marker is rewritten with only its first line, so the date line is missing.
            marker.write("Serienbrief Backup\r\n");
        } else {
            if (damage == u"garbage unchecked")
                QVERIFY(QFile::remove(target.filePath(QStringLiteral(".Serienbrief_Backup.xxh3"))));
            QFile file(table);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage == u"changed") {
                QByteArray bytes = file.readAll();
                const qsizetype at = bytes.indexOf("Name 1500");
                QVERIFY(at > 0);
                // Changing one letter inside "Name 1500" keeps the file's structure valid, so only
                // the recorded checksum can notice the change.
                bytes[at + 3] = 'a';
                file.seek(0);
                file.write(bytes);
            } else if (damage.startsWith(u"garbage")) {
                file.seek(file.size() / 2);
                // 8192 filler bytes are written over the middle of the file.
                file.write(QByteArray(8192, '\x5a'));
            } else {
                // Truncating the file to just over half its size cuts the table.
                file.resize(file.size() / 2 + 100);
            }
        }
        // A record added after the backup makes the data folder differ from it, so any restore
        // that went ahead would show.
        addRecords(installation, {QStringLiteral("Heute")});
        const QMap<QString, QByteArray> before = folderContents(folders.dataDir);
        const QByteArray catalogue = installation.readBytes(QStringLiteral("Buttons.ini"));
        try {
            Backup::restore(folders, target.path());
            QFAIL("restored a damaged backup");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QCOMPARE(folderContents(folders.dataDir), before);
        QCOMPARE(installation.readBytes(QStringLiteral("Buttons.ini")), catalogue);
        // No kept folder may appear, because the refusal comes before anything is moved aside.
        QCOMPARE(safetyFolderOf(installation), QString());
    }

    // The data folder is neither a target nor a source: copies renamed over its own tables
    // would cut the open database off its files.
    void dataFolderItselfIsRefused() {
        TestInstallation installation;
        addRecords(installation, {QStringLiteral("Meier")});
        const Folders folders = foldersOf(installation);
        const QMap<QString, QByteArray> before = folderContents(folders.dataDir);
        QVERIFY_THROWS_EXCEPTION(QuillonError, Backup::backup(folders, folders.dataDir));
        // "Data/../Data" names the data folder through another spelling, so the refusal must
        // compare the resolved paths.
        QVERIFY_THROWS_EXCEPTION(
            QuillonError,
            Backup::restore(folders, installation.programDir() + QStringLiteral("Data/../Data")));
        QCOMPARE(folderContents(folders.dataDir), before);
        QCOMPARE(safetyFolderOf(installation), QString());
    }

    void newSubfolderErrors_data() {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("message");
        // "alt" is created below before the call, so asking for it again must fail.
        QTest::newRow("exists") << "alt"
                                << "Er existiert bereits";
        QTest::newRow("not a name") << "a/b"
                                    << "kein gültiger Ordnername";
        QTest::newRow("dot dot") << ".."
                                 << "kein gültiger Ordnername";
        // A name with a slash is refused even when its first part does not exist, so prepareTarget
        // makes one folder level only.
        QTest::newRow("nested") << "fehlt/neu"
                                << "kein gültiger Ordnername";
    }
    void newSubfolderErrors() {
        QFETCH(QString, sub);
        QFETCH(QString, message);
        QTemporaryDir base;
        QDir(base.path()).mkdir(QStringLiteral("alt"));
        try {
            Backup::prepareTarget(base.path(), sub);
            QFAIL("accepted");
        } catch (const QuillonError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // A parent that is gone.
        QVERIFY_THROWS_EXCEPTION(
            QuillonError,
            Backup::prepareTarget(base.filePath(QStringLiteral("weg")), QStringLiteral("neu")));
        // A valid new name yields the folder's path with a trailing slash.
        QCOMPARE(Backup::prepareTarget(base.path(), QStringLiteral("neu")),
                 base.filePath(QStringLiteral("neu")) + u'/');
    }

    // A full disk: the backup names what failed and is not marked; the restore refuses
    // before anything is replaced, whether the disk is full from the start or fills up midway.
    void fullDisk() {
        TestInstallation installation;
        addRecords(installation, {QStringLiteral("Meier")});
        const Folders folders = foldersOf(installation);
        QTemporaryDir target;
        {
            DiskFault full(target.path(), DiskFault::Kind::Full);
            // holds() confirms that the fault is in effect; without it, the test would pass on a
            // disk that simply has room.
            QVERIFY(full.holds());
            const Backup::Outcome saved = Backup::backup(folders, target.path());
            QVERIFY(!saved.complete());
            const QString message = Backup::backupMessage(saved);
            QVERIFY2(message.startsWith(QStringLiteral("Backup wurde nicht vollständig")),
                     qPrintable(message));
            QVERIFY2(message.contains(full.reason()), qPrintable(message));
            // The marker is written only after a complete backup, so a partial one is never taken
            // for a backup.
            QVERIFY(!QFile::exists(target.filePath(QStringLiteral("Serienbrief_Backup.bup"))));
        }
        // Once the fault's scope has ended, a full backup succeeds and serves as the restore
        // source below.
        QVERIFY(Backup::backup(folders, target.path()).complete());
        addRecords(installation, {QStringLiteral("Heute")});
        const QMap<QString, QByteArray> before = folderContents(folders.dataDir);
        // A disk full from the start refuses before anything changes; one with room for
        // the small files stops at the table, which is larger.
        for (const auto& [means, room] : {std::pair{DiskFault::Means::Mount, qint64(0)},
                                          std::pair{DiskFault::Means::Inject, qint64(4096)}}) {
            const QMap<QString, QByteArray> backedUp = folderContents(target.path());
            DiskFault full(installation.programDir(), DiskFault::Kind::Full, means, room);
            QVERIFY(full.holds());
            try {
                Backup::restore(folders, target.path());
                QFAIL("a restore onto a full disk reported success");
            } catch (const QuillonError& error) {
                QVERIFY2(error.message().contains(full.reason()), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QStringLiteral("unverändert")),
                         qPrintable(error.message()));
            }
            // Every copy is made before anything is replaced: nothing changed, nothing left.
            QCOMPARE(folderContents(folders.dataDir), before);
            // No hidden files remain in the data folder, so the partial copies were removed.
            QCOMPARE(QDir(folders.dataDir)
                         .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                         .size(),
                     0);
            QCOMPARE(safetyFolderOf(installation), QString());
            // The live store still passes its integrity check after the failed restore.
            QCOMPARE(StoreFiles::checkIntegrity(folders.dataDir + QStringLiteral("database.DB")),
                     QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "TestBackup.moc"
