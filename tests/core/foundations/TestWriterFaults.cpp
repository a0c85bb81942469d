/*
 * Checks each writer of a small file against a full disk. The writer must raise a QuillonError
 * that names the file and the system's reason, and it must leave the old file's bytes and the
 * folder's list of files as they were. The data slot pairs four writers with two ways of filling
 * the disk. The test slot seeds an old two-line file, takes snapshots of it and of the folder,
 * starts the fault, runs the writer and compares.
 */
#include "DiskFaults.h"
#include "TestSupport.h"
#include "core/definitions/GridLayout.h"
#include "core/definitions/TableCreation.h"
#include "core/foundations/QuillonError.h"
#include "core/letters/Salutations.h"
#include "core/letters/Templates.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

namespace {

// One writer of a small file: where it writes and how it is started on an installation.
struct Writer {
    // This path is relative to the program folder; it is empty when the file lies directly in the
    // program folder.
    QString folder; // below the installation
    QString file;   // in the folder
    std::function<void(const TestInstallation&)> write;
};

} // namespace

// Registering Writer as a metatype lets QTest hold it in a data column and QFETCH copy it out.
Q_DECLARE_METATYPE(Writer)

// Every writer of a small file on a full disk: it reports the system's reason, and the file
// that was there stays byte for byte.
class TestWriterFaults : public QObject {
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOldFile_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<DiskFault::Means>("means");
        // Each row name is a const char* so that addRow can insert it through %s.
        const QList<std::pair<const char*, Writer>> writers = {
            {"creation log",
             {QStringLiteral("Data"), QStringLiteral("database.log"),
              [](const TestInstallation& installation) {
                  QStringList problems;
                  CreateTableFromProfile(installation.dataDir(), QStringLiteral("database"),
                                         problems);
              }}},
            {"salutations",
             {QString(), QStringLiteral("Grussformel.txt"),
              [](const TestInstallation& installation) {
                  Salutations::writeRows(installation.programDir(),
                                         {{QStringLiteral("Herr"), QStringLiteral("Lieber")}});
              }}},
            {"grid layout",
             {QStringLiteral("Data"), QStringLiteral("database.grd"),
              [](const TestInstallation& installation) {
                  GridLayout::write(installation.dataDir() + QStringLiteral("database.grd"),
                                    {{QStringLiteral("Name"), 80, QStringLiteral("Name"), true}});
              }}},
            {"hidden-template list",
             {QStringLiteral("MyLetters"), QStringLiteral(".Vorlagen-ausgeblendet.txt"),
              [](const TestInstallation& installation) {
                  Templates::hide(installation.lettersDir());
              }}},
        };
        for (const auto& [name, writer] : writers) {
            QTest::addRow("%s, full file system", name) << writer << DiskFault::Means::Mount;
            QTest::addRow("%s, file size limit", name) << writer << DiskFault::Means::Inject;
        }
    }
    void fullDiskKeepsTheOldFile() {
        QFETCH(Writer, writer);
        QFETCH(DiskFault::Means, means);
        TestInstallation installation;
        // An empty folder means the file lies directly in the program folder; otherwise folder and
        // file are joined with '/'.
        const QString relative =
            writer.folder.isEmpty() ? writer.file : writer.folder + u'/' + writer.file;
        installation.writeFile(relative, {QStringLiteral("alt"), QStringLiteral("Zeile 2")});
        const QByteArray before = installation.readBytes(relative);
        const QString folder = installation.programDir() + writer.folder;
        // Hidden files are listed too, because one writer writes a dot-file and a leftover
        // temporary file could also be hidden.
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        DiskFault full(folder, DiskFault::Kind::Full, means);
        // The fault must be in effect before the writer runs; otherwise the checks below would
        // pass without testing anything.
        QVERIFY(full.holds());
        QString message;
        // A writer that throws nothing leaves the message empty, and the endsWith check below then
        // fails.
        try {
            writer.write(installation);
        } catch (const QuillonError& error) {
            message = error.message();
        }
        QVERIFY2(message.endsWith(
                     QStringLiteral("kann nicht geschrieben werden: %1.").arg(full.reason())),
                 qPrintable(message));
        QVERIFY2(message.contains(writer.file), qPrintable(message));
        QCOMPARE(installation.readBytes(relative), before);
        QStringList filesAfter = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Apart from .filler, which the comparison ignores, the folder must hold exactly the names
        // it held before, so no temporary or partial file may remain.
        filesAfter.removeAll(QStringLiteral(".filler"));
        QCOMPARE(filesAfter, filesBefore);
    }
};

QTEST_GUILESS_MAIN(TestWriterFaults)
#include "TestWriterFaults.moc"
