/*
 * Checks the command-line backup and restore against a temporary installation. The first test runs
 * a full round: a backup into a subfolder, an overwrite, a restore from the wrong folder and from
 * the right one, a refused second subfolder backup, and a restore without a folder. The second
 * test starts a restore as its own process and kills it with SIGKILL while it copies a large file.
 * It then checks that the data folder is unchanged apart from an empty lock file and hidden
 * partial copies, and that the data still passes the integrity check and can be counted. A second
 * restore must then finish and clear the copies.
 */
#include "TestSupport.h"
#include "core/foundations/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

class TestBackupCli : public QObject {
    Q_OBJECT
private slots:
    void backupAndRestore() {
        TestInstallation installation;
        QTemporaryDir base;
        runCli(installation, {QStringLiteral("add"), QStringLiteral("Name=Meier")});
        CliRun run =
            runCli(installation, {QStringLiteral("backup"), base.path(),
                                  QStringLiteral("--subfolder"), QStringLiteral("Montag")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("Backup wurde durchgeführt!\n"));
        // Unattended: an earlier backup is overwritten without a question.
        run = runCli(installation,
                     {QStringLiteral("backup"), base.filePath(QStringLiteral("Montag"))});
        QCOMPARE(run.status, 0);

        runCli(installation, {QStringLiteral("add"), QStringLiteral("Name=Neu")});
        // Base holds only the subfolder, not a backup itself, so the restore fails with status 1.
        run = runCli(installation, {QStringLiteral("restore"), base.path()});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("Kein Backup in diesem Ordner gefunden!\n"));
        run = runCli(installation,
                     {QStringLiteral("restore"), base.filePath(QStringLiteral("Montag"))});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Backup wurde erfolgreich wiederhergestellt!")),
                 qPrintable(run.out));
        run = runCli(installation,
                     {QStringLiteral("list"), QStringLiteral("--fields"), QStringLiteral("Name")});
        // The record added after the backup is gone: the restore brings back only the state that
        // was saved.
        QCOMPARE(run.out, QStringLiteral("Meier\n"));

        run = runCli(installation, {QStringLiteral("backup"), base.path(),
                                    QStringLiteral("--subfolder"), QStringLiteral("Montag")});
        // Unlike a direct path, --subfolder with a folder that already exists is refused with
        // status 1.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("existiert bereits")), qPrintable(run.err));
        QCOMPARE(runCli(installation, {QStringLiteral("restore")}).status, 2);
    }

    // A restore killed while it copies: nothing is replaced yet, the program starts on the
    // data, and a second restore clears the copies left behind and finishes the job.
    void restoreKilledMidway() {
        TestInstallation installation;
        QTemporaryDir backup;
        runCli(installation, {QStringLiteral("add"), QStringLiteral("Name=Alt")});
        runCli(installation, {QStringLiteral("add"), QStringLiteral("Name=Gesichert")});
        QCOMPARE(runCli(installation, {QStringLiteral("backup"), backup.path()}).status, 0);
        {
            // A large file after the tables in name order keeps the copying going a while.
            QFile large(backup.filePath(QStringLiteral("zz-Anhang.bin")));
            QVERIFY(large.open(QIODevice::WriteOnly));
            // That is 96 blocks of 1 << 20 bytes, 96 MiB in all, and the name "zz-" sorts after
            // the table files.
            const QByteArray block(1 << 20, 'q');
            for (int i = 0; i < 96; ++i)
                large.write(block);
        }
        runCli(installation, {QStringLiteral("add"), QStringLiteral("Name=Neu")});
        const QString data = installation.dataDir();
        const QMap<QString, QByteArray> before = folderContents(data);
        const QDir dataDir(data);
        // The restore copies each file to a hidden name beginning with a dot and the file's name
        // inside the data folder. Once a copy of the large file appears, the copying is known to
        // be under way.
        auto copiesLeft = [&] {
            return dataDir.entryList({QStringLiteral(".zz-Anhang.bin*")},
                                     QDir::Files | QDir::Hidden);
        };

        QProcess restore;
        restore.start(QStringLiteral(QUILLON_BIN_DIR "/quillon-cli"),
                      {QStringLiteral("--home"), installation.programDir(),
                       QStringLiteral("restore"), backup.path()});
        QVERIFY(restore.waitForStarted());
        // The loop polls every 200 microseconds and also stops if the process ends first; an early
        // end would then fail the CrashExit check.
        while (copiesLeft().isEmpty() && restore.state() != QProcess::NotRunning)
            QThread::usleep(200);
        ::kill(pid_t(restore.processId()), SIGKILL);
        restore.waitForFinished();
        QCOMPARE(restore.exitStatus(), QProcess::CrashExit);

        QMap<QString, QByteArray> after = folderContents(data);
        // The killed run leaves its lock file behind; it was not there before, so it is dropped
        // from the comparison.
        after.remove(QStringLiteral("Pdoxusrs.lck")); // the killed run's lock, empty
        // Every file from before is unchanged, so no original had been replaced while the copies
        // were still being made.
        QCOMPARE(after, before);
        QVERIFY(!copiesLeft().isEmpty());
        // An empty string means the integrity check found nothing wrong.
        QCOMPARE(StoreFiles::checkIntegrity(data + QStringLiteral("database.DB")), QString());
        const CliRun count = runCli(installation, {QStringLiteral("count")});
        QCOMPARE(count.status, 0);

        const CliRun again = runCli(installation, {QStringLiteral("restore"), backup.path()});
        QCOMPARE(again.status, 0);
        QCOMPARE(runCli(installation, {QStringLiteral("list"), QStringLiteral("--fields"),
                                       QStringLiteral("Name")})
                     .out,
                 QStringLiteral("Alt\nGesichert\n"));
        // The large file arrives whole: 96 << 20 = 100,663,296 bytes.
        QCOMPARE(folderContents(data).value(QStringLiteral("zz-Anhang.bin")).size(), 96 << 20);
        // The second restore removed the hidden copies left by the killed run.
        QCOMPARE(copiesLeft(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackupCli)
#include "TestBackupCli.moc"
