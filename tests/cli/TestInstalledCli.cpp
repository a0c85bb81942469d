#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tool laid out as the package installs it: usr/bin/quillon-cli beside the template
// usr/share/quillon, with a home and data folder of its own.
struct Installed {
    QTemporaryDir root;
    QString bin() const { return root.path() + QStringLiteral("/usr/bin/"); }
    QString shared() const { return root.path() + QStringLiteral("/usr/share/quillon/"); }
    QString userDir() const { return root.path() + QStringLiteral("/daten/Quillon/"); }

    Installed() {
        QDir().mkpath(bin());
        QFile::copy(QStringLiteral(QUILLON_BIN_DIR "/quillon-cli"), bin() + "quillon-cli");
        const QString shipped = QStringLiteral(QUILLON_SHIPPED_DIR);
        QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(shipped).relativeFilePath(it.next());
            if (relative == u"CMakeLists.txt")
                continue;
            QDir().mkpath(QFileInfo(shared() + relative).absolutePath());
            QFile::copy(it.filePath(), shared() + relative);
        }
    }

    CliRun run(const QStringList& args) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + QStringLiteral("/daten"));
        environment.insert(QStringLiteral("HOME"), root.path() + QStringLiteral("/home"));
        process.setProcessEnvironment(environment);
        process.start(bin() + QStringLiteral("quillon-cli"), args);
        process.waitForFinished(60000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

// The command names of the usage text: the first word of each line indented by two.
QStringList commandsOf(const QString& usage) {
    const QString commands = usage.mid(usage.indexOf(QStringLiteral("Befehle:\n")));
    QStringList names;
    static const QRegularExpression line(QStringLiteral("^  ([a-z][a-z-]*)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(commands); it.hasNext();)
        names.append(it.next().captured(1));
    return names;
}

} // namespace

class TestInstalledCli : public QObject {
    Q_OBJECT
private slots:
    // Installed, the tool works in the user's own folder, made from the template at the
    // first run, and leaves the template as it is.
    void worksInTheUsersFolder() {
        Installed installed;
        const QMap<QString, QByteArray> shipped = folderContents(installed.shared() + "Data");
        CliRun run = installed.run({QStringLiteral("count")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("0\n"));
        QVERIFY(QFileInfo::exists(installed.userDir() + QStringLiteral("Buttons.ini")));
        QVERIFY(QFileInfo::exists(installed.userDir() + QStringLiteral("Data/database.DB")));

        QCOMPARE(installed.run({QStringLiteral("add"), QStringLiteral("Name=Meier")}).status, 0);
        run = installed.run({QStringLiteral("count")});
        QCOMPARE(run.out, QStringLiteral("1\n"));
        QCOMPARE(folderContents(installed.shared() + "Data"), shipped);
    }

    // The usage text lists every command of the tool's table, each with a line saying what it
    // does, and the manual page describes each of them.
    void helpAndManualNameEveryCommand() {
        Installed installed;
        const CliRun run = installed.run({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        const QStringList names = commandsOf(run.out);
        QVERIFY(names.contains(QStringLiteral("count")));
        QVERIFY(names.contains(QStringLiteral("export-csv")));
        // Nothing else is written before the first run of a command.
        QVERIFY(!QFileInfo::exists(installed.userDir()));

        QFile manual(QStringLiteral(QUILLON_SHIPPED_DIR "/../packaging/quillon-cli.1"));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(manual.readAll());
        for (const QString& name : names) {
            QString escaped = name;
            escaped.replace(u'-', QStringLiteral("\\-"));
            QVERIFY2(page.contains(QStringLiteral(".TP\n\\fB") + escaped + QStringLiteral("\\fR")),
                     qPrintable(QStringLiteral("Handbuchseite ohne Befehl ") + name));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstalledCli)
#include "TestInstalledCli.moc"
