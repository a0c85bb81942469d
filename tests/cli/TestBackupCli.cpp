#include "TestSupport.h"
#include "core/foundations/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

namespace {

// The identity of the file under each name; a restored file is a new one.
QMap<QString, ino_t> identities(const QString& folder) {
    QMap<QString, ino_t> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder + u'/' + name).constData(), &info) == 0)
            files.insert(name, info.st_ino);
    }
    return files;
}

} // namespace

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
        QCOMPARE(run.out, QStringLiteral("Meier\n"));

        run = runCli(installation, {QStringLiteral("backup"), base.path(),
                                    QStringLiteral("--subfolder"), QStringLiteral("Montag")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("existiert bereits")), qPrintable(run.err));
        QCOMPARE(runCli(installation, {QStringLiteral("restore")}).status, 2);
    }

    // A restore killed after some files: every file is the old or the new one, the program
    // starts on the data, and a second restore finishes the job.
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
            const QByteArray block(1 << 20, 'q');
            for (int i = 0; i < 96; ++i)
                large.write(block);
        }
        runCli(installation, {QStringLiteral("add"), QStringLiteral("Name=Neu")});
        const QString data = installation.dataDir();
        const QMap<QString, QByteArray> before = folderContents(data);
        const QMap<QString, ino_t> oldFiles = identities(data);
        const QMap<QString, QByteArray> backedUp = folderContents(backup.path());

        QProcess restore;
        restore.start(QStringLiteral(QUILLON_BIN_DIR "/quillon-cli"),
                      {QStringLiteral("--home"), installation.programDir(),
                       QStringLiteral("restore"), backup.path()});
        QVERIFY(restore.waitForStarted());
        constexpr int k = 3;
        for (;;) {
            int replaced = 0;
            const QMap<QString, ino_t> now = identities(data);
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (oldFiles.value(it.key(), 0) != it.value())
                    ++replaced;
            if (replaced >= k) {
                ::kill(pid_t(restore.processId()), SIGKILL);
                break;
            }
            if (restore.state() == QProcess::NotRunning)
                break;
        }
        restore.waitForFinished();
        QCOMPARE(restore.exitStatus(), QProcess::CrashExit);

        const QMap<QString, QByteArray> after = folderContents(data);
        QVERIFY(after != before);
        QVERIFY(after.value(QStringLiteral("zz-Anhang.bin")) !=
                backedUp.value(QStringLiteral("zz-Anhang.bin")));
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(it.value() == before.value(it.key()) || it.value() == backedUp.value(it.key()),
                     qPrintable(it.key()));
        QCOMPARE(StoreFiles::checkIntegrity(data + QStringLiteral("database.DB")), QString());
        const CliRun count = runCli(installation, {QStringLiteral("count")});
        QCOMPARE(count.status, 0);

        const CliRun again = runCli(installation, {QStringLiteral("restore"), backup.path()});
        QCOMPARE(again.status, 0);
        QCOMPARE(runCli(installation, {QStringLiteral("list"), QStringLiteral("--fields"),
                                       QStringLiteral("Name")})
                     .out,
                 QStringLiteral("Alt\nGesichert\n"));
        QCOMPARE(folderContents(data).value(QStringLiteral("zz-Anhang.bin")).size(), 96 << 20);
    }
};

QTEST_GUILESS_MAIN(TestBackupCli)
#include "TestBackupCli.moc"
