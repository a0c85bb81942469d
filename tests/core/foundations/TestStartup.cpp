/*
 * Covers the start-up pieces: the edition, with its pictures and help pages, chosen from the
 * program's file name; the layout of the program folders; the lock by which one running program
 * claims a data folder; and the check of the settings file. The lock tests run the shell with
 * flock(1) in separate processes to hold or test the same lock file. They also use raw open and
 * flock calls to show that a lock file unlinked on release no longer counts. claimDataFolder and
 * releaseDataFolder are used in pairs, with StoreLock::isHeld checked in between.
 */
#include "TestSupport.h"
#include "core/foundations/ProductConfig.h"
#include "core/foundations/StartupChecks.h"
#include "core/foundations/StoreLock.h"
#include "core/foundations/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void editionFromProgramName_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        // A file name ending in _db, in any letter case, selects the DB edition; any other name
        // selects SB.
        QTest::newRow("serial-letter edition") << "/opt/Quillon/quillon"
                                               << "SB"
                                               << "Quillon Serienbrief";
        QTest::newRow("database edition") << "/opt/Quillon/quillon_db"
                                          << "DB"
                                          << "Quillon Datenbank";
        QTest::newRow("link with underscore") << "./Quillon_DB"
                                              << "DB"
                                              << "Quillon Datenbank";
        // Only the file name counts: an underscore in the folder path does not change the edition.
        QTest::newRow("underscore in folder only") << "/opt/my_apps/quillon"
                                                   << "SB"
                                                   << "Quillon Serienbrief";
    }
    void editionFromProgramName() {
        QFETCH(QString, program);
        QFETCH(QString, code);
        QFETCH(QString, title);
        const ProductConfig config = ProductConfig::fromProgramName(program);
        QCOMPARE(config.editionCode, code);
        QCOMPARE(config.productTitle, title);
        // Every picture and help page named by the chosen edition must exist among the shipped
        // files under QUILLON_SHIPPED_DIR.
        QVERIFY(QFileInfo::exists(QStringLiteral(QUILLON_SHIPPED_DIR "/vovovSB/") +
                                  config.headerPicture));
        QVERIFY(QFileInfo::exists(QStringLiteral(QUILLON_SHIPPED_DIR "/vovovSB/") +
                                  config.wizardPicture));
        for (const QString& page :
             {config.helpPage, config.accessHelpPage, config.textImportHelpPage,
              config.excelHelpPage, config.databasesHelpPage})
            QVERIFY2(QFileInfo::exists(QStringLiteral(QUILLON_SHIPPED_DIR "/helpSB/") + page),
                     qPrintable(page));
    }

    void folders() {
        const Folders folders =
            Folders::forProgramDir(QStringLiteral("/opt/q"), QStringLiteral("/home/u/MyLetters"));
        // Every derived folder ends with a slash, and the subfolders Data, Images, helpSB and
        // vovovSB lie directly under the program folder.
        QCOMPARE(folders.programDir, QStringLiteral("/opt/q/"));
        QCOMPARE(folders.dataDir, QStringLiteral("/opt/q/Data/"));
        QCOMPARE(folders.imagesDir, QStringLiteral("/opt/q/Images/"));
        QCOMPARE(folders.helpDir, QStringLiteral("/opt/q/helpSB/"));
        QCOMPARE(folders.pictureDir, QStringLiteral("/opt/q/vovovSB/"));
        QCOMPARE(folders.lettersDir, QStringLiteral("/home/u/MyLetters/"));
        // The default letters folder ends in MyLetters/ wherever the home folder is.
        QVERIFY(Folders::defaultLettersDir().endsWith(QStringLiteral("/MyLetters/")));
        const SystemInfo info = SystemInfo::read();
        QVERIFY(!info.tempDir().isEmpty());
        QVERIFY(!info.shellFolder(QStringLiteral("Personal")).isEmpty());
    }

    // Stale files nobody holds are cleared away; our own is taken over and held until
    // released, then removed.
    void staleLockFilesAreRemoved() {
        TestInstallation installation;
        // Every known lock file name gets an empty stale file, and nothing holds any of them.
        for (const QString& name : StartupChecks::lockFileNames())
            installation.writeFile(QStringLiteral("Data/") + name, {});
        const QString lock = installation.dataDir() + StoreLock::lockFileName();
        // The claim succeeds because none of the stale files is held. Afterwards only the store's
        // own lock file remains, and it is held.
        QVERIFY(StartupChecks::claimDataFolder(installation.dataDir()));
        for (const QString& name : StartupChecks::lockFileNames())
            QCOMPARE(QFileInfo::exists(installation.dataDir() + name),
                     name == StoreLock::lockFileName());
        QVERIFY(StoreLock::isHeld(lock));
        // Release both unlocks the lock file and deletes it.
        StartupChecks::releaseDataFolder(installation.dataDir());
        QVERIFY(!QFileInfo::exists(lock));
    }

    void lockHeldByAnotherProgramMeansInUse() {
        TestInstallation installation;
        const QString lock = installation.dataDir() + StoreLock::lockFileName();
        // Another process holds the lock as a running program's store does.
        QProcess holder;
        // The shell opens the lock file as descriptor 9 and takes a shared flock. exec then turns
        // it into sleep, which keeps descriptor 9 and so holds the lock for 30 seconds.
        holder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 9>\"$0\"; flock -s 9; exec sleep 30"), lock});
        if (!holder.waitForStarted())
            QSKIP("flock(1) is not available");
        // waitForStarted only means the process runs, so the test waits until the file exists and
        // is actually locked.
        QTRY_VERIFY(QFileInfo::exists(lock) && StoreLock::isHeld(lock));
        // A shared lock held by another process is enough to refuse the claim, and the refused
        // claim leaves the other program's file in place.
        QVERIFY(!StartupChecks::claimDataFolder(installation.dataDir()));
        QVERIFY(QFileInfo::exists(lock));
        // Killing the holder frees its lock, so the same claim then succeeds.
        holder.kill();
        holder.waitForFinished();
        QVERIFY(StartupChecks::claimDataFolder(installation.dataDir()));
        StartupChecks::releaseDataFolder(installation.dataDir());
        QCOMPARE(StartupChecks::inUseMessage(),
                 QStringLiteral(
                     "Datenbank ist in Benutzung durch einen andern Benutzer!\n\nBitte "
                     "warten Sie bis der andere Benutzer die Datenbank wieder geschlossen hat!"));
    }

    // The lock is taken, not tested then taken: a second claim fails while the first holds,
    // whichever way the folder is named, and a lock file removed by its last holder while
    // another process had it open does not count for that process.
    void claimIsExclusive() {
        TestInstallation installation;
        const QString dataDir = installation.dataDir();
        const QString lock = dataDir + StoreLock::lockFileName();
        QVERIFY(StartupChecks::claimDataFolder(dataDir));
        QProcess second;
        // flock -n -x tries for an exclusive lock without waiting, so "busy" shows the claim holds
        // the file against other processes.
        second.start(QStringLiteral("sh"),
                     {"-c", "exec 9>\"$0\"; flock -n -x 9 && echo locked || echo busy", lock});
        QVERIFY(second.waitForFinished());
        QCOMPARE(second.readAllStandardOutput(), QByteArray("busy\n"));
        // Tables of the folder share the program's lock, also by another spelling.
        StoreLock::acquire(dataDir + QStringLiteral("../Data"));
        StoreLock::release(dataDir + QStringLiteral("../Data"));
        QVERIFY(StoreLock::isHeld(lock));

        // Someone opened the name before we let go and locks it afterwards: the file is no
        // longer the named one, so our next claim gets a file of its own.
        const int early = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(early >= 0);
        StartupChecks::releaseDataFolder(dataDir);
        QVERIFY(!QFileInfo::exists(lock));
        // The unlinked file can still be locked exclusively through the early descriptor.
        QCOMPARE(::flock(early, LOCK_EX | LOCK_NB), 0);
        // The new claim creates a fresh file under the name, so the lock on the unlinked file does
        // not block it.
        QVERIFY(StartupChecks::claimDataFolder(dataDir));
        QVERIFY(StoreLock::isHeld(lock));
        ::close(early);
        StartupChecks::releaseDataFolder(dataDir);
    }

    void settingsFileCheck() {
        TestInstallation installation;
        RecordingDialogs dialogs;
        // The fresh installation's settings file passes, so no dialog is shown.
        dialogs.showErrors(StartupChecks::checkSettingsFile(installation.programDir()));
        QVERIFY(dialogs.shown.isEmpty());

        // A settings file with only an [OTHER] section yields two errors.
        installation.writeFile(QStringLiteral("Serienbrief.ini"), {QStringLiteral("[OTHER]")});
        dialogs.showErrors(StartupChecks::checkSettingsFile(installation.programDir()));
        QCOMPARE(dialogs.shown.size(), 2);

        QFile::remove(installation.programDir() + QStringLiteral("Serienbrief.ini"));
        dialogs.shown.clear();
        // Without the file, a single error gives its full path.
        dialogs.showErrors(StartupChecks::checkSettingsFile(installation.programDir()));
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Inifile ") + installation.programDir() +
                             QStringLiteral("Serienbrief.ini not found!")});
        QCOMPARE(dialogs.shown.first().kind, UserDialogs::Kind::Error);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "TestStartup.moc"
