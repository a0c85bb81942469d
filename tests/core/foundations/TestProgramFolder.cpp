/*
 * Checks how ProgramFolder::choose picks the folder the program runs from among the executable's
 * folder, a shared template folder and a per-user data folder, copying the template into the user
 * folder when needed. A temporary directory imitates a package layout, and each installation is
 * marked by the text of its Buttons.ini, so a test can tell where a copy came from. DiskFault
 * makes a folder read-only or a disk full, and a test is skipped where that cannot be done.
 * Further tests cover that the user folder is created once, that a concurrent second copy yields,
 * that a failed copy leaves nothing, and how userDir follows XDG_DATA_HOME.
 */
#include "DiskFaults.h"
#include "TestSupport.h"
#include "core/foundations/ProgramFolder.h"
#include "core/foundations/QuillonError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Missing parent folders are made first. A QVERIFY failure here only returns from this helper, so
// the calling test goes on and fails at a later check.
void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readText(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty, so the comparisons fail rather than throw.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A package-like layout in a temporary folder: usr/bin beside usr/share/quillon, and the
// user's data folder.
struct Layout {
    // Each Layout gets its own temporary root, which is removed with its contents when the Layout
    // is destroyed.
    QTemporaryDir root;
    QString bin() const { return root.path() + QStringLiteral("/usr/bin"); }
    QString shared() const { return root.path() + QStringLiteral("/usr/share/quillon"); }
    QString user() const { return root.path() + QStringLiteral("/home/.local/share/Quillon"); }

    // An installation whose catalogue says where it came from.
    void install(const QString& dir, const QByteArray& origin) const {
        // The origin text goes into Buttons.ini to show which installation a copy came from. The
        // other files place one file at the top and one in each of the Data and helpSB subfolders.
        writeText(dir + QStringLiteral("/Buttons.ini"), origin);
        writeText(dir + QStringLiteral("/Serienbrief.ini"), "[FIRSTSETTINGS]\r\n");
        writeText(dir + QStringLiteral("/Data/Database.ini"), "Tabellen\r\n");
        writeText(dir + QStringLiteral("/helpSB/help.html"), "<p>Hilfe</p>");
    }
    // All three candidates are passed explicitly, so the real home and install folders are never
    // used.
    QString choose() const { return ProgramFolder::choose(bin(), shared(), user()); }
};

} // namespace

class TestProgramFolder : public QObject {
    Q_OBJECT
private slots:
    void choose_data() {
        QTest::addColumn<bool>("besideExecutable");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("origin");
        // Columns: install beside the executable, make that folder read-only, install a template,
        // which folder is expected, and the Buttons.ini text expected there (empty means no files
        // are checked).
        QTest::newRow("writable installation beside the executable: used in place")
            << true << false << true << "bin" << QByteArray("beside");
        QTest::newRow("installed package: the user's copy of the template")
            << false << false << true << "user" << QByteArray("template");
        QTest::newRow("read-only installation and a template: the template wins")
            << true << true << true << "user" << QByteArray("template");
        QTest::newRow("read-only installation without template: a copy of it")
            << true << true << false << "user" << QByteArray("beside");
        // With nothing installed anywhere, the executable's folder is returned as it is and no
        // user folder appears.
        QTest::newRow("no installation at all: the executable's folder, nothing created")
            << false << false << false << "bin" << QByteArray();
    }
    void choose() {
        QFETCH(bool, besideExecutable);
        QFETCH(bool, readOnly);
        QFETCH(bool, withTemplate);
        QFETCH(QString, expected);
        QFETCH(QByteArray, origin);
        Layout layout;
        QDir().mkpath(layout.bin());
        if (besideExecutable)
            layout.install(layout.bin(), "beside");
        if (withTemplate)
            layout.install(layout.shared(), "template");
        // Kept in an optional so the read-only fault lasts until the end of the test, and only
        // when that row asks for it.
        std::optional<DiskFault> fault;
        if (readOnly) {
            fault.emplace(layout.bin(), DiskFault::Kind::ReadOnly);
            if (!fault->holds())
                QSKIP("no read-only folder can be made here");
        }

        const QString chosen = layout.choose();
        // The chosen folder is returned with a trailing slash.
        QCOMPARE(chosen, (expected == u"bin" ? layout.bin() : layout.user()) + u'/');
        // The user folder must exist exactly when it was chosen; choosing the executable's folder
        // creates nothing.
        QCOMPARE(QFileInfo::exists(layout.user()), expected == u"user");
        if (!origin.isEmpty()) {
            // chosen already ends in "/", so file names are appended directly.
            QCOMPARE(readText(chosen + QStringLiteral("Buttons.ini")), origin);
            QCOMPARE(readText(chosen + QStringLiteral("helpSB/help.html")),
                     QByteArray("<p>Hilfe</p>"));
        }
        // Only the finished copy is left beside the user folder.
        if (expected == u"user")
            QCOMPARE(QDir(QFileInfo(layout.user()).absolutePath())
                         .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList{QStringLiteral("Quillon")});
    }

    // The user's folder is theirs: created once, then never refilled or overwritten, and its
    // files may be changed even where the template's are read-only.
    void userFolderIsCreatedOnce() {
        Layout layout;
        QDir().mkpath(layout.bin());
        layout.install(layout.shared(), "template");
        const QString catalogue = layout.shared() + QStringLiteral("/Buttons.ini");
        // The template's catalogue is made read-only to show that the copy does not keep that
        // restriction.
        QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

        const QString first = layout.choose();
        const QFile::Permissions copied =
            QFileInfo(first + QStringLiteral("Buttons.ini")).permissions();
        // The copy must be writable by its owner even though its source was not.
        QVERIFY(copied.testFlag(QFile::WriteOwner));
        writeText(first + QStringLiteral("Buttons.ini"), "changed by the user");
        QVERIFY(QFile::remove(first + QStringLiteral("helpSB/help.html")));

        // A second choose returns the same folder; it neither restores the removed help page nor
        // overwrites the changed catalogue.
        QCOMPARE(layout.choose(), first);
        QCOMPARE(readText(first + QStringLiteral("Buttons.ini")),
                 QByteArray("changed by the user"));
        QVERIFY(!QFileInfo::exists(first + QStringLiteral("helpSB/help.html")));
    }

    // Two first starts at once: the one that finishes second keeps the other's folder and
    // leaves no copy of its own behind.
    void secondCopyYieldsToTheFirst() {
        Layout layout;
        layout.install(layout.shared(), "template");
        // The user folder already exists, as if another start had just finished its copy.
        layout.install(layout.user(), "first start");
        // Called directly, the late creation must leave the existing content in place and remove
        // its own copy.
        ProgramFolder::createFromTemplate(layout.shared(), layout.user());
        QCOMPARE(readText(layout.user() + QStringLiteral("/Buttons.ini")),
                 QByteArray("first start"));
        QCOMPARE(QDir(QFileInfo(layout.user()).absolutePath())
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("Quillon")});
    }

    // A copy that fails midway (a full disk) is reported with the reason and leaves neither
    // the user folder nor a part of it, so the next start tries again from the beginning.
    void failedCopyLeavesNothing() {
        Layout layout;
        QDir().mkpath(layout.bin());
        layout.install(layout.shared(), "template");
        // A large file makes the copy run into the full disk partway through.
        writeText(layout.shared() + QStringLiteral("/Data/big.DB"), QByteArray(256 * 1024, 'x'));
        const QString parent = QFileInfo(layout.user()).absolutePath();
        QDir().mkpath(parent);
        QString message;
        {
            // The block limits the fault's lifetime, so the retry after the block runs with space
            // again.
            DiskFault fault(parent, DiskFault::Kind::Full, DiskFault::Means::Mount, 4096);
            if (!fault.holds())
                QSKIP("no full disk can be made here");
            try {
                // If choose does not throw, message stays empty and the checks below fail.
                layout.choose();
            } catch (const QuillonError& error) {
                message = error.message();
            }
            QVERIFY2(message.contains(fault.reason()), qPrintable(message));
            // The message must begin by naming the user folder it could not create.
            QVERIFY(message.startsWith(QStringLiteral("Der persönliche Programmordner ") +
                                       layout.user() + QStringLiteral(" konnte nicht angelegt")));
            // Neither the user folder nor any part of it may be left in the parent.
            QCOMPARE(QDir(parent).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList());
        }
        // The retry copies everything from the beginning, including the large file at its full
        // size.
        QCOMPARE(layout.choose(), layout.user() + u'/');
        QCOMPARE(readText(layout.user() + QStringLiteral("/Data/big.DB")).size(), 256 * 1024);
    }

    void userDirFollowsXdgDataHome_data() {
        QTest::addColumn<QByteArray>("xdgDataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/srv/daten") << "/srv/daten/Quillon";
        // When the variable is unset, the folder is placed under .local/share in the home folder.
        QTest::newRow("unset") << QByteArray()
                               << QDir::homePath() + QStringLiteral("/.local/share/Quillon");
    }
    void userDirFollowsXdgDataHome() {
        QFETCH(QByteArray, xdgDataHome);
        QFETCH(QString, expected);
        // The old value is restored before the comparison, because a failing QCOMPARE returns at
        // once and would leave the variable changed for the tests that follow.
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        if (xdgDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdgDataHome);
        const QString dir = ProgramFolder::userDir();
        if (old.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", old);
        QCOMPARE(dir, expected);
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "TestProgramFolder.moc"
