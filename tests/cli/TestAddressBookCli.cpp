/*
 * Runs the command-line program against a temporary installation and checks both address-book
 * imports. HOME and the XDG data and cache folders point into one temporary folder, so the only
 * address books found are those a test writes there. The first test covers import-vcard on a
 * folder, without a path, and on a cut-off file. The second covers import-addressbook with no
 * address book, with a damaged desktop database, and with a file named in the settings.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The open result is not checked, so a failed write shows up only in the comparisons that follow.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// There are two cards: a person and a card whose kind is group. Each file therefore adds one
// record.
const QByteArray kCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Eva Ernst\r\nN:Ernst;Eva;;;\r\n"
                          "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Liste\r\n"
                          "X-ADDRESSBOOKSERVER-KIND:group\r\nEND:VCARD\r\n";

} // namespace

class TestAddressBookCli : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // The environment of this process is changed once, before any test runs; m_home lives as long
    // as the test object, so the folder stays for both tests.
    void initTestCase() {
        // No mail client and no desktop address book unless a test puts one there.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("cache"))));
    }

    // Every person of a file or a folder is imported, lists are not; the count is printed.
    void importVCard() {
        TestInstallation installation;
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("book"));
        write(dir.filePath(QStringLiteral("book/a.vcf")), kCards);
        write(dir.filePath(QStringLiteral("book/b.vcf")), kCards);
        CliRun run = runCli(installation,
                            {QStringLiteral("import-vcard"), dir.filePath(QStringLiteral("book"))});
        QCOMPARE(run.err, QString());
        // Two files with one person each give 2, with the plural wording.
        QCOMPARE(run.out, QStringLiteral("2 Datensätze importiert\n"));
        run = runCli(installation, {QStringLiteral("list"), QStringLiteral("--fields"),
                                    QStringLiteral("Name,Vorname,Selected")});
        // Both copies appear, so identical people from two files are not merged, and each imported
        // record is marked as selected ("Wahr").
        QCOMPARE(run.out.count(QStringLiteral("Ernst|Eva|Wahr")), 2);

        run = runCli(installation, {QStringLiteral("import-vcard")});
        // A missing path gives status 2, while the failures below are only required to be
        // non-zero.
        QCOMPARE(run.status, 2);
        // The first 60 bytes hold 13+13+14+16 = 56 bytes of the first four lines plus "END:", so
        // the first card stops inside its END line.
        write(dir.filePath(QStringLiteral("cut.vcf")), kCards.left(60));
        run = runCli(installation,
                     {QStringLiteral("import-vcard"), dir.filePath(QStringLiteral("cut.vcf"))});
        QVERIFY(run.status != 0);
        // The message names the file by its file name, not by its full path.
        QVERIFY2(run.err.contains(QStringLiteral("„cut.vcf“ ist unvollständig")),
                 qPrintable(run.err));
    }

    // Without a file the address book found for the user is imported; none found, or a
    // damaged one, is said so.
    void importAddressBook() {
        TestInstallation installation;
        CliRun run = runCli(installation, {QStringLiteral("import-addressbook")});
        QVERIFY(run.status != 0);
        QVERIFY2(run.err.contains(QStringLiteral("Addressbook not found")), qPrintable(run.err));

        // The desktop address-book database is looked for under XDG_DATA_HOME; a few bytes that
        // are not SQLite make it count as damaged.
        const QString evolution =
            m_home.filePath(QStringLiteral("data/evolution/addressbook/system/contacts.db"));
        QDir().mkpath(QFileInfo(evolution).path());
        write(evolution, "kein SQLite");
        run = runCli(installation, {QStringLiteral("import-addressbook")});
        QVERIFY2(run.err.contains(QStringLiteral("„contacts.db“ ist beschädigt")),
                 qPrintable(run.err));

        // The "~" in the settings file stands for HOME, here the temporary folder. The file named
        // there is imported even though the damaged database written above is still present.
        write(m_home.filePath(QStringLiteral("a.vcf")), kCards);
        installation.writeFile(
            QStringLiteral("Serienbrief.ini"),
            {"[FIRSTSETTINGS]", "FirstSettingsDone=Done", "[ADRESSBUCH]", "Datei=~/a.vcf"});
        run = runCli(installation, {QStringLiteral("import-addressbook")});
        // One person gives the singular "Datensatz".
        QCOMPARE(run.out, QStringLiteral("1 Datensatz importiert\n"));
    }
};

QTEST_GUILESS_MAIN(TestAddressBookCli)
#include "TestAddressBookCli.moc"
