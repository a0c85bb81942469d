/*
 * Qt Test cases for TextFile and FileNames: Windows-1252 conversion, line splitting, writing with
 * CRLF line ends, behaviour when a write fails, what a rewrite does to permissions and symlinks,
 * refusal to read anything but modest regular files, case-insensitive name resolution and
 * plain-name checks. Each data-driven slot has a same-named _data slot whose rows fill the columns
 * it fetches. Slots that touch disk build their own TestInstallation, so no file carries over
 * between tests. DiskFault holds its fault for as long as the object lives.
 */
#include "DiskFaults.h"
#include "TestSupport.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    // All 256 byte values are decoded, so the re-encode on the next lines must give back every
    // byte, including those the code page leaves undefined.
    void windows1252RoundTripsEveryByte() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = TextFile::decodeWindows1252(all);
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0xE4), QChar(u'ä'));
        QCOMPARE(text.at(0x84), QChar(0x201E));
        QCOMPARE(TextFile::encodeWindows1252(text), all);
        // A character outside the code page becomes one '?'.
        QCOMPARE(TextFile::encodeWindows1252(u"a\u4E2Db"), QByteArray("a?b"));
        // The surrogate pair for U+1F600 gives a single '?', and the lone surrogate U+D800 gives
        // one too, so "a?b?" has four bytes.
        QCOMPARE(TextFile::encodeWindows1252(u"a\U0001F600b\xD800"), QByteArray("a?b?"));
        QVERIFY(!TextFile::isWindows1252Encodable(u"\u4E2D"));
    }

    void splitLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Empty text has no lines, and a final line end adds no empty line after it.
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("no line end") << "a" << QStringList{"a"};
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("CR") << "a\rb\r" << QStringList{"a", "b"};
        QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
        // Two CRLFs after "a" give one blank line, not two.
        QTest::newRow("blank last line") << "a\r\n\r\n" << QStringList{"a", ""};
        QTest::newRow("blank lines inside") << "a\n\nb" << QStringList{"a", "", "b"};
        // The explicit length of 7 keeps the embedded NUL; "b" still comes out, while "c" and "d"
        // after the NUL are dropped.
        QTest::newRow("NUL ends the text")
            << QString::fromUtf8("a\nb\0c\nd", 7) << QStringList{"a", "b"};
    }
    void splitLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextFile::splitLines(text), lines);
    }

    void writeIsWindows1252WithCrLf() {
        TestInstallation installation;
        const QString path = installation.programDir() + QStringLiteral("out.txt");
        // The empty middle line checks that a blank line is written as a bare CRLF.
        TextFile::writeLines(path, {QStringLiteral("Grüße"), QString(), QStringLiteral("€")});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // ü is 0xFC, ß is 0xDF and € is 0x80, and the last line also ends in CRLF. The literal is
        // split because "\xDF" followed by "e" would otherwise be read as one hex escape.
        QCOMPARE(file.readAll(), QByteArray("Gr\xFC\xDF"
                                            "e\r\n\r\n\x80\r\n"));
        QCOMPARE(TextFile::readLines(path),
                 (QStringList{QStringLiteral("Grüße"), QString(), QStringLiteral("€")}));
    }

    // A write smaller than any buffer and one larger than any: both must fail on a full
    // file system (and under the injected file-size limit), name the system's reason and
    // leave the old file and no temporary file behind.
    void failedWriteLeavesTheOldFile_data() {
        QTest::addColumn<DiskFault::Means>("means");
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("full file system, small") << DiskFault::Means::Mount << qsizetype(10);
        QTest::newRow("full file system, large") << DiskFault::Means::Mount << qsizetype(300000);
        QTest::newRow("size limit, small") << DiskFault::Means::Inject << qsizetype(10);
        QTest::newRow("size limit, large") << DiskFault::Means::Inject << qsizetype(300000);
    }
    void failedWriteLeavesTheOldFile() {
        QFETCH(DiskFault::Means, means);
        QFETCH(qsizetype, size);
        TestInstallation installation;
        const QString folder = installation.programDir() + QStringLiteral("Data");
        const QString path = folder + QStringLiteral("/keep.txt");
        TextFile::writeLines(path, {QStringLiteral("alt")});
        // Hidden files are listed too, so a leftover hidden temporary file would make the
        // comparison below fail.
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QString message;
        {
            DiskFault full(folder, DiskFault::Kind::Full, means);
            // The checks below only mean something while the fault is in effect.
            QVERIFY(full.holds());
            try {
                TextFile::writeBytes(path, QByteArray(size, 'n'));
            } catch (const QuillonError& error) {
                // If no exception is thrown, message stays empty and the comparison below fails.
                message = error.message();
            }
            QCOMPARE(message, QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2.")
                                  .arg(path, full.reason()));
            QCOMPARE(TextFile::readLines(path), QStringList{QStringLiteral("alt")});
            QStringList after = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            // The .filler entry is not counted because it was not there before the fault.
            after.removeAll(QStringLiteral(".filler"));
            QCOMPARE(after, before);
        }
    }

    void newFileKeepsTheOldPermissions() {
        TestInstallation installation;
        const QString path = installation.programDir() + QStringLiteral("rechte.txt");
        TextFile::writeLines(path, {QStringLiteral("alt")});
        // Owner read/write plus group read is not the usual default, so the rewrite must carry it
        // over rather than create the new file with fresh permissions.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        TextFile::writeLines(path, {QStringLiteral("neu")});
        // ReadUser and WriteUser appear because Qt reports the current user's bits, and here the
        // current user owns the file.
        QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ReadGroup);
        QCOMPARE(TextFile::readLines(path), QStringList{QStringLiteral("neu")});
    }

    // A link under the name is replaced, never written through: its target elsewhere stays.
    void linkIsReplacedNotWrittenThrough() {
        TestInstallation installation;
        QTemporaryDir outside;
        const QString target = outside.path() + QStringLiteral("/fremd.txt");
        TextFile::writeLines(target, {QStringLiteral("fremd")});
        // These permissions are distinctive, so a chmod through the link would show up in the last
        // comparison.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        const QString link = installation.dataDir() + QStringLiteral("database.log");
        QVERIFY(QFile::link(target, link));
        TextFile::writeLines(link, {QStringLiteral("eigen")});
        // The name must now be a regular file of its own, not the link.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(TextFile::readLines(link), QStringList{QStringLiteral("eigen")});
        // The target keeps its old content, so nothing was written through the link.
        QCOMPARE(TextFile::readLines(target), QStringList{QStringLiteral("fremd")});
        QCOMPARE(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ReadUser | QFile::WriteUser |
                                                 QFile::ReadOther);
    }

    // Only regular files are read: a device or a FIFO under a descriptor's name neither
    // fills the memory nor blocks, and a file beyond the limit is refused.
    void onlyRegularFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("inMessage");
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "keine gewöhnliche Datei";
        QTest::newRow("FIFO") << "fifo"
                              << "keine gewöhnliche Datei";
        QTest::newRow("folder") << "folder"
                                << "keine gewöhnliche Datei";
        QTest::newRow("too large") << "large"
                                   << "größer als 8 MB";
    }
    void onlyRegularFilesAreRead() {
        QFETCH(QString, kind);
        QFETCH(QString, inMessage);
        TestInstallation installation;
        const QString path = installation.dataDir() + QStringLiteral("database.cb");
        // The name is cleared so that the link, FIFO or folder can be created under it.
        QFile::remove(path);
        if (kind == u"zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"fifo") {
            // A FIFO with no writer would block a plain open or read, so this row also shows that
            // reading does not hang.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is one byte over the limit; resize only sets the length, so no data needs
            // to be written.
            QVERIFY(file.resize(TextFile::kMaxReadSize + 1));
        }
        QString message;
        try {
            // The upper-case name has to be resolved to the lower-case file on disk.
            TextFile::readLines(installation.dataDir() + QStringLiteral("DATABASE.CB"));
        } catch (const QuillonError& error) {
            message = error.message();
        }
        // The message quotes the name as it was requested, not the resolved one. qPrintable prints
        // the message if the check fails.
        QVERIFY2(
            message.startsWith(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: ")
                                   .arg(installation.dataDir() + QStringLiteral("DATABASE.CB"))),
            qPrintable(message));
        QVERIFY2(message.contains(inMessage), qPrintable(message));
    }

    void missingFileIsAnError() {
        try {
            TextFile::readLines(QStringLiteral("/nonexistent/Buttons.ini"));
            // Reached only when readLines returns instead of throwing.
            QFAIL("no error");
        } catch (const QuillonError& error) {
            QVERIFY(error.message().contains(QStringLiteral("/nonexistent/Buttons.ini")));
        }
    }

    void namesResolveIgnoringCase() {
        TestInstallation installation;
        const QString data = installation.dataDir();
        // The installation holds database.pro and Database.ini, so each request in a different
        // case resolves to the spelling on disk.
        QCOMPARE(FileNames::resolve(data + QStringLiteral("DATABASE.PRO")),
                 data + QStringLiteral("database.pro"));
        QCOMPARE(FileNames::resolve(data + QStringLiteral("database.ini")),
                 data + QStringLiteral("Database.ini"));
        // A name with no match in any case comes back unchanged.
        QCOMPARE(FileNames::resolve(data + QStringLiteral("missing.ini")),
                 data + QStringLiteral("missing.ini"));
        // An exact match wins over one that differs in case.
        QFile upper(data + QStringLiteral("DATABASE.pro"));
        QVERIFY(upper.open(QIODevice::WriteOnly));
        upper.close();
        // When both DATABASE.pro and database.pro exist, the exact spelling is chosen.
        QCOMPARE(FileNames::resolve(data + QStringLiteral("DATABASE.pro")),
                 data + QStringLiteral("DATABASE.pro"));
        // The read goes through the same resolution and finds Database.ini, which has two lines.
        QCOMPARE(TextFile::readLines(data + QStringLiteral("DATABASE.INI")).size(), 2);
        // Removal also resolves the name, so Database.ini is the file that goes.
        QVERIFY(FileNames::remove(data + QStringLiteral("DATABASE.INI")));
        QVERIFY(!FileNames::exists(data + QStringLiteral("Database.ini")));
    }

    void plainNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("table name") << "database" << true;
        QTest::newRow("with extension") << "lieferanten.ini" << true;
        // A plain name must be non-empty, contain no path separator and not be "..".
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("path") << "../Buttons" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        // A backslash counts as a separator too.
        QTest::newRow("backslash") << "..\\x" << false;
    }
    void plainNames() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(FileNames::isPlainFileName(name), plain);
    }
};

// No GUI application object is needed. The moc include is required because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTextFile)
#include "TestTextFile.moc"
