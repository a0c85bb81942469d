/*
 * Tests Templates, which guards the shipped templates listed in the folder's Vorlagen.ini
 * catalogue. protect removes write permission from catalogued files only. Hidden renames them to
 * .bak for its lifetime and restores them read-only when destroyed. restore repairs a folder left
 * hidden by an interrupted run, and ensureLettersFolder copies the shipped folder on first use.
 * WordProcessor::start is checked through a RecordingShell.
 */
#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/letters/Templates.h"
#include "core/letters/WordProcessor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Only the owner write bit is checked, which is the bit protection is expected to clear.
bool writable(const QString& path) {
    return QFile::permissions(path) & QFile::WriteOwner;
}

QStringList files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Creates an empty file; the QFile closes it when it goes out of scope.
void touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT
private slots:
    void protectTakesWritePermissionFromCataloguedOnly() {
        TestInstallation installation;
        const QString letters = installation.lettersDir();
        // The catalogue holds a name with padding, a missing file, a path leading out of the
        // folder, and a name in the wrong case.
        installation.writeFile(QStringLiteral("MyLetters/Vorlagen.ini"),
                               {"  Brief-Vorlage DIN 5008.odt  ", "fehlt.odt", "../Buttons.ini",
                                "BRIEFUMSCHLAG DL.ODT"});
        // This file is not catalogued, so it must stay writable.
        touch(letters + QStringLiteral("Eigener Brief.odt"));
        Templates::protect(letters);
        QVERIFY(!writable(letters + QStringLiteral("Brief-Vorlage DIN 5008.odt")));
        QVERIFY(!writable(letters + QStringLiteral("Briefumschlag DL.odt"))); // case-blind
        QVERIFY(writable(letters + QStringLiteral("Adress-Etikett 3x8 70x36.odt")));
        QVERIFY(writable(letters + QStringLiteral("Eigener Brief.odt")));
        // A name leading out of the folder is never touched.
        QVERIFY(writable(installation.programDir() + QStringLiteral("Buttons.ini")));
        // A catalogued name with no file behind it is not created by protect.
        QVERIFY(!QFileInfo::exists(letters + QStringLiteral("fehlt.odt")));
    }

    // A catalogued template that links to a file outside the letters folder leaves that
    // file's permissions alone, also when it comes back from hiding; a link inside the
    // folder protects its target as the template it stands for.
    void linkedTemplatesOutsideAreNotProtected() {
        TestInstallation installation;
        QTemporaryDir outside;
        const QString letters = installation.lettersDir();
        const QString foreign = outside.path() + QStringLiteral("/fremd.odt");
        touch(foreign);
        const QString label = letters + QStringLiteral("Adress-Etikett 3x8 70x36.odt");
        QVERIFY(QFile::remove(label));
        // The label template becomes a symlink to a file outside the letters folder.
        QVERIFY(QFile::link(foreign, label));
        const QString envelope = letters + QStringLiteral("Briefumschlag DL.odt");
        QVERIFY(QFile::rename(envelope, letters + QStringLiteral("Umschlag.odt")));
        // The relative link keeps the envelope's catalogued name but points at Umschlag.odt inside
        // the folder.
        QVERIFY(QFile::link(QStringLiteral("Umschlag.odt"), envelope));
        Templates::protect(letters);
        QVERIFY(writable(foreign));
        QVERIFY(!writable(letters + QStringLiteral("Umschlag.odt")));
        QVERIFY(!writable(letters + QStringLiteral("Brief-Vorlage DIN 5008.odt")));
        { Templates::Hidden hidden(letters); }
        // After hiding and restoring, the label is still a link and its outside target is still
        // writable.
        QVERIFY(QFileInfo(label).isSymLink());
        QVERIFY(writable(foreign));
    }

    void hideAndRestore() {
        TestInstallation installation;
        const QString letters = installation.lettersDir();
        touch(letters + QStringLiteral("Eigener Brief.odt"));
        touch(letters + QStringLiteral("Sicherung.bak"));
        Templates::protect(letters);
        QStringList hiddenFiles;
        {
            // While the object lives, each catalogued template carries a .bak suffix. An existing
            // .bak file and the uncatalogued letter are left alone.
            Templates::Hidden hidden(letters);
            hiddenFiles = files(letters);
        }
        QCOMPARE(hiddenFiles,
                 (QStringList{"Adress-Etikett 3x8 70x36.odt.bak", "Brief-Vorlage DIN 5008.odt.bak",
                              "Briefumschlag DL.odt.bak", "Eigener Brief.odt", "Sicherung.bak",
                              "Vorlagen.ini"}));
        // Each template gets its own name back, read-only; other files stay as they are.
        QCOMPARE(files(letters),
                 (QStringList{"Adress-Etikett 3x8 70x36.odt", "Brief-Vorlage DIN 5008.odt",
                              "Briefumschlag DL.odt", "Eigener Brief.odt", "Sicherung.bak",
                              "Vorlagen.ini"}));
        // catalogue returns the catalogued names relative to the folder, which is why each name is
        // appended to the folder path.
        for (const QString& name : Templates::catalogue(letters))
            QVERIFY(!writable(letters + name));
        QVERIFY(writable(letters + QStringLiteral("Sicherung.bak")));
    }

    void restoreAfterInterruptedRunNeverOverwrites() {
        TestInstallation installation;
        const QString letters = installation.lettersDir();
        const QString letter = letters + QStringLiteral("Brief-Vorlage DIN 5008.odt");
        const QString envelope = letters + QStringLiteral("Briefumschlag DL.odt");
        // This mimics a run stopped while templates were hidden. The envelope exists only as .bak,
        // and the letter exists both in place and as a .bak copy.
        QVERIFY(QFile::rename(envelope, envelope + QStringLiteral(".bak")));
        QVERIFY(QFile::copy(letter, letter + QStringLiteral(".bak")));
        Templates::restore(letters);
        QVERIFY(QFileInfo::exists(envelope) && !writable(envelope));
        QVERIFY(!QFileInfo::exists(envelope + QStringLiteral(".bak")));
        // Both names exist: the template in place wins and the hidden copy stays.
        QVERIFY(QFileInfo::exists(letter + QStringLiteral(".bak")));
        QVERIFY(!writable(letter));
    }

    void restoreAfterTheCatalogueWentMissing() {
        TestInstallation installation;
        const QString letters = installation.lettersDir();
        // hide returns the three templates it renamed. The catalogue is then removed to show that
        // restore needs no catalogue to find them.
        QCOMPARE(Templates::hide(letters).size(), 3);
        // The run ends with the templates hidden; meanwhile the catalogue is gone.
        QVERIFY(QFile::remove(letters + QStringLiteral("Vorlagen.ini")));
        Templates::restore(letters);
        QCOMPARE(files(letters),
                 (QStringList{"Adress-Etikett 3x8 70x36.odt", "Brief-Vorlage DIN 5008.odt",
                              "Briefumschlag DL.odt"}));
        QVERIFY(!writable(letters + QStringLiteral("Briefumschlag DL.odt")));
        // No hidden file with "ausgeblendet" in its name is left in the folder after restore.
        QVERIFY(
            QDir(letters).entryList(QDir::Hidden | QDir::Files).filter(u"ausgeblendet").isEmpty());
    }

    void missingCatalogue() {
        TestInstallation installation;
        const QString letters = installation.lettersDir();
        QVERIFY(QFile::remove(letters + QStringLiteral("Vorlagen.ini")));
        // Without a catalogue, protect and Hidden throw, while restore does nothing and leaves all
        // three files in place.
        QVERIFY_THROWS_EXCEPTION(QuillonError, Templates::protect(letters));
        QVERIFY_THROWS_EXCEPTION(QuillonError, Templates::Hidden{letters});
        Templates::restore(letters); // quietly nothing to do
        QCOMPARE(files(letters).size(), 3);
    }

    void lettersFolderCreatedFromShippedOne() {
        TestInstallation installation;
        const QString target = installation.programDir() + QStringLiteral("home/MyLetters/");
        // The target does not exist yet, so the shipped folder's files are copied into it and the
        // templates are protected at once.
        QVERIFY(Templates::ensureLettersFolder(target, installation.programDir()));
        QCOMPARE(files(target), files(installation.lettersDir()));
        // Created by any caller, the templates in it are protected at once.
        QVERIFY(!writable(target + QStringLiteral("Brief-Vorlage DIN 5008.odt")));
        // Vorlagen.ini is not a template and stays writable. It is then removed to show that a
        // second call copies nothing.
        QVERIFY(writable(target + QStringLiteral("Vorlagen.ini")));
        QFile::remove(target + QStringLiteral("Vorlagen.ini"));
        // An existing folder is left as the user keeps it.
        QVERIFY(Templates::ensureLettersFolder(target, installation.programDir()));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("Vorlagen.ini")));
    }

    void wordProcessorStart() {
        TestInstallation installation;
        // RecordingShell records what it is asked to open, and its succeed flag decides the
        // result.
        RecordingShell shell;
        // With no command configured, the document is handed to the shell to open.
        QVERIFY(
            WordProcessor::start(shell, installation.programDir(), QStringLiteral("/x/Brief.odt")));
        QCOMPARE(shell.opened, QStringList{"/x/Brief.odt"});

        // The command comes from the Befehl key under [Textverarbeitung]. A quoted path containing
        // spaces stays one argument.
        installation.writeFile(QStringLiteral("Serienbrief.ini"),
                               {"[FIRSTSETTINGS]", "FirstSettingsDone=Done", "[Textverarbeitung]",
                                "Befehl = \"/opt/my writer/bin/write\" --norestore"});
        QCOMPARE(WordProcessor::configuredCommand(installation.programDir()),
                 (QStringList{"/opt/my writer/bin/write", "--norestore"}));
        shell.opened.clear();
        shell.succeed = false;
        // With a command configured, the shell is given the program, and start passes on the
        // shell's failure as false.
        QVERIFY(!WordProcessor::start(shell, installation.programDir(),
                                      QStringLiteral("/x/Brief.odt")));
        QCOMPARE(shell.opened, QStringList{"/opt/my writer/bin/write"});
    }
};

QTEST_GUILESS_MAIN(TestTemplates)
#include "TestTemplates.moc"
