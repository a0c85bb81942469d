/*
 * Helpers shared by the tests: a temporary installation copied from the shipped tree, dialogs and
 * a shell that record what they are asked, and a runner for the command-line tool. It also holds
 * small builders and readers for tables, documents and folders.
 */
#include "TestSupport.h"

#include "core/foundations/StoreAccess.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextFile.h"
#include "core/letters/OdtPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sqlite3.h>

TestInstallation::TestInstallation() {
    const QString shipped = QStringLiteral(QUILLON_SHIPPED_DIR);
    QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(shipped).relativeFilePath(source);
        // Only the top-level CMakeLists.txt is skipped; copies in subfolders have a longer
        // relative path and are copied.
        if (relative == u"CMakeLists.txt")
            continue;
        const QString target = m_dir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
        // Copies get owner read and write, so a read-only shipped file becomes writable inside the
        // installation.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
    }
}

void TestInstallation::writeFile(const QString& relativePath, const QStringList& lines) const {
    // programDir() ends with a slash, so relativePath is given without a leading one, as in
    // "Data/x.ini".
    const QString path = programDir() + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    TextFile::writeLines(path, lines);
}

QByteArray TestInstallation::readBytes(const QString& relativePath) const {
    QFile file(programDir() + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

UserDialogs::Answer RecordingDialogs::message(Kind kind, const QString& text, Buttons buttons) {
    shown.append({kind, text});
    // Queued answers are used first, one per message in order. When the queue is empty, an Ok-only
    // message answers Ok and any other answers Yes.
    if (!answers.isEmpty())
        return answers.takeFirst();
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
}

QString RecordingDialogs::openFileName(const QString&, const QString&, const QString&) {
    // The three file dialogs share one queue, so names are consumed in the order the dialogs
    // appear, and an empty queue gives an empty name.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString RecordingDialogs::saveFileName(const QString&, const QString&, const QString&) {
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString RecordingDialogs::folderName(const QString&, const QString&) {
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QStringList RecordingDialogs::texts() const {
    QStringList result;
    for (const Shown& s : shown)
        result.append(s.text);
    return result;
}

CliRun runCli(const TestInstallation& installation, const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(QUILLON_BIN_DIR "/quillon-cli"),
                  QStringList{QStringLiteral("--home"), installation.programDir(),
                              QStringLiteral("--letters"), installation.lettersDir()} +
                      args);
    // Waits at most 60 seconds; the status and output are read whatever the run came to.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

int indexCount(const Table& table) {
    int count = 0;
    StoreAccess::forEachRow(
        table,
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                       "AND tbl_name = 'records'"),
        {}, [&](sqlite3_stmt* row) {
            // count(*) yields a single row; returning false asks for no further row.
            count = sqlite3_column_int(row, 0);
            return false;
        });
    return count;
}

void writeDocumentWithoutFields(const QString& path) {
    OdtPackage package;
    package.setEntry(QStringLiteral("mimetype"), OdtPackage::textMimeType());
    package.setEntry(QStringLiteral("content.xml"),
                     "<office:document-content "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
                     "<office:body><office:text><text:p>Nur Text</text:p></office:text>"
                     "</office:body></office:document-content>");
    package.write(path);
}

TableDefinition addressDefinition(bool nameRequired) {
    TableDefinition definition;
    definition.addField(QStringLiteral("ID"), FieldKind::AutoInc, 0, false);
    definition.addField(QStringLiteral("Selected"), FieldKind::Logical, 0, false);
    definition.addField(QStringLiteral("Name"), FieldKind::Text, 20, nameRequired);
    definition.addField(QStringLiteral("Ort"), FieldKind::Text, 20, false);
    definition.addField(QStringLiteral("Umsatz"), FieldKind::Currency, 0, false);
    definition.addField(QStringLiteral("Geburtstag"), FieldKind::Date, 0, false);
    definition.addIndex(QStringLiteral("ID"), QStringLiteral("ID"), true);
    // ID is a unique index, and the Name index orders by Name and then Ort.
    definition.addIndex(QStringLiteral("Name"), QStringLiteral("Name;Ort"), false);
    return definition;
}

void createAndOpen(Table& table, const QString& path, const TableDefinition& definition) {
    // The file is created first, because the table opens the file its name points to.
    Table::create(path, definition);
    table.setTableName(path);
    table.open();
}

void closeAndReset(Table& table) {
    table.close();
    // The filter text, the filter switch and the index are cleared after the close, so the next
    // open starts without filter or index order.
    table.setFilter(QString());
    table.setFiltered(false);
    table.setIndexName(QString());
}

QMap<QString, QByteArray> folderContents(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(folder + u'/' + name);
        // Files that cannot be opened are left out of the map rather than listed as empty.
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}
