#include "core/definitions/Backup.h"

#include "core/foundations/ErrorTexts.h"
#include "core/foundations/FileNames.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/StartupChecks.h"
#include "core/foundations/StoreFiles.h"
#include "core/foundations/TextFile.h"
#include "core/foundations/TextHelpers.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int kListedFailures = 6;

QString upper(const QString& name) {
    return name.toUpper();
}

// The files a backup or restore carries, sorted by name. Hidden entries (our temporary
// files among them), folders, the lock files of running programs and the store's journals
// belong to no copy: a journal copied beside a snapshot would undo it, and the lock file is
// held by this very process.
QStringList carriedFiles(const QString& folder) {
    QSet<QString> locks;
    for (const QString& name : StartupChecks::lockFileNames())
        locks.insert(upper(name));
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(u'.') || locks.contains(upper(name)) || StoreFiles::isJournalName(name))
            continue;
        files.append(name);
    }
    return files;
}

bool isTableName(const QString& name) {
    return name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive);
}

// The checksums of a backup's tables, written when they were copied: a restore checks each
// table against its checksum while it copies the table anyway, instead of reading it twice.
// Hidden, so no restore carries it into the data folder; `xxhsum -c` checks it too.
const QString kChecksumFileName = QStringLiteral(".Serienbrief_Backup.xxh3");

using Checksums = QMap<QString, QString>; // upper-case file name → checksum text

void writeChecksums(const QString& folder, const QList<std::pair<QString, QString>>& tables) {
    QByteArray bytes;
    for (const auto& [name, digest] : tables)
        bytes += "XXH3 (" + name.toUtf8() + ") = " + digest.toLatin1() + '\n';
    TextFile::writeBytes(folder + kChecksumFileName, bytes);
}

// The checksums a backup recorded; none for a backup written without them. A line that is
// not understood records nothing, so its table is checked the slow way.
Checksums readChecksums(const QString& folder) {
    Checksums sums;
    const QString path = folder + kChecksumFileName;
    if (!QFileInfo(path).isFile())
        return sums;
    static const QRegularExpression line(QStringLiteral("^XXH3 \\((.+)\\) = ([0-9a-f]{16})$"));
    const QString text = QString::fromUtf8(TextFile::readBytes(path));
    for (const QString& entry : text.split(u'\n')) {
        const QRegularExpressionMatch match = line.match(entry);
        if (match.hasMatch())
            sums.insert(upper(match.captured(1)), match.captured(2));
    }
    return sums;
}

QString damagedMessage(const QString& path, const QString& problem) {
    return QStringLiteral("Die Tabelle „%1“ im Backup ist beschädigt: %2. Es wurde nichts "
                          "wiederhergestellt; die derzeitigen Daten sind unverändert.")
        .arg(path, problem);
}

void writeMarker(const QString& folder) {
    TextFile::writeLines(folder + Backup::markerFileName(),
                         {Backup::markerTitle(), Backup::today()});
}

QString failureList(const QStringList& failures) {
    QStringList shown = failures.mid(0, kListedFailures);
    if (failures.size() > kListedFailures)
        shown.append(QStringLiteral("… und %1 weitere").arg(failures.size() - kListedFailures));
    return shown.join(u'\n');
}

bool sameFolder(const QString& a, const QString& b) {
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

void removeFolder(const QString& folder) {
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

// A new folder for the data before a restore, beside the data folder.
QString makeSafetyFolder(const Folders& folders) {
    const QString stem = folders.programDir + Backup::safetyFolderName(Backup::today());
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? stem : stem + QStringLiteral(" (%1)").arg(n);
        if (::mkdir(QFile::encodeName(candidate).constData(), 0755) == 0)
            return candidate + u'/';
        if (errno != EEXIST || n > 999)
            throw QuillonError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden: %2.")
                                   .arg(candidate, ErrorTexts::systemReason(errno)));
    }
}

struct Kept {
    QString name; // in the data folder, or the catalogue
    QString from; // its path there
    QString to;   // its path in the safety folder
    bool linked = false;
};

// Keeps the current data folder and catalogue in the safety folder. Files the restore is
// about to replace are kept by a second name: the restore renames the new file over the old
// name, so the old one lives on unchanged under the kept name only. Files it leaves alone
// are copied, as the program goes on writing to them.
QList<Kept> keepCurrentData(const Folders& folders, const QString& safety,
                            const QSet<QString>& replaced) {
    const QDir data(folders.dataDir);
    // A table a crashed run left with its journal is finished first, so it stands alone.
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden))
        if (name.endsWith(QStringLiteral("-journal"), Qt::CaseInsensitive)) {
            try {
                StoreFiles::settle(data.filePath(name.chopped(8)));
            } catch (const QuillonError&) {
                // Kept as it is, journal and all.
            }
        }
    QSet<QString> locks;
    for (const QString& lock : StartupChecks::lockFileNames())
        locks.insert(upper(lock));
    QList<Kept> kept;
    for (const QString& name : data.entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(u'.') || locks.contains(upper(name)))
            continue;
        kept.append({name, data.filePath(name), safety + name});
    }
    const QString catalogue = FileNames::resolve(folders.programDir + Backup::catalogueFileName());
    if (QFileInfo(catalogue).isFile())
        kept.append({Backup::catalogueFileName(), catalogue, safety + Backup::catalogueFileName()});
    for (Kept& file : kept) {
        file.linked =
            replaced.contains(upper(file.name)) && StoreFiles::linkFile(file.from, file.to);
        if (!file.linked)
            StoreFiles::copyFile(file.from, file.to);
    }
    writeMarker(safety);
    return kept;
}

// After a restore that stopped midway: a kept name of a file that was not replaced would
// follow the program's later writes, so it gets a copy of its own.
void separateKeptFiles(const QList<Kept>& kept, const QSet<QString>& replacedNow) {
    for (const Kept& file : kept) {
        if (!file.linked || replacedNow.contains(upper(file.name)))
            continue;
        try {
            StoreFiles::copyFile(file.from, file.to);
        } catch (const QuillonError&) {
            // The kept name still holds today's data, which the data folder holds as well.
        }
    }
}

} // namespace

namespace Backup {

QString markerFileName() {
    return QStringLiteral("Serienbrief_Backup.bup");
}

QString markerTitle() {
    return QStringLiteral("Serienbrief Backup");
}

QString catalogueFileName() {
    return QStringLiteral("Buttons.ini");
}

QString noBackupMessage() {
    return QStringLiteral("Kein Backup in diesem Ordner gefunden!");
}

QString overwriteQuestion() {
    return QStringLiteral("Altes Backup überschreiben?");
}

QString notOverwrittenMessage() {
    return QStringLiteral("Backup wurde nicht durchgeführt! Wählen Sie einen neuen Ordner für "
                          "das neue Backup!");
}

QString restoreQuestion() {
    return QStringLiteral("Wollen Sie diese Backup wirklich wieder herstellen?\n\nHinweis: Damit "
                          "wird die derzeitige Datenbank überschrieben. Derzeitige Daten gehen "
                          "somit verloren!");
}

QString safetyFolderName(const QString& date) {
    return QStringLiteral("Data-vor-Wiederherstellung-") + date;
}

QString today() {
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

int progressPercent(int done, int total) {
    if (total <= 0)
        return 100;
    const qint64 scaled = qint64(done) * 100;
    const qint64 quotient = scaled / total;
    const qint64 twice = (scaled % total) * 2;
    if (twice > total || (twice == total && quotient % 2 == 1))
        return int(quotient + 1);
    return int(quotient);
}

bool isBackupFolder(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (upper(name) == u"DATABASE.DB")
            return true;
    return false;
}

QStringList describe(const QString& folder) {
    const QString marker = FileNames::resolve(WithTrailingSeparator(folder) + markerFileName());
    if (QFileInfo(marker).isFile()) {
        const QStringList lines = TextFile::readLines(marker);
        if (lines.size() < 2)
            throw QuillonError(
                QStringLiteral("Die Backup-Kennung „%1“ ist unvollständig: ihr fehlt die Zeile "
                               "mit dem Datum des Backups.")
                    .arg(marker));
        return {markerTitle(), lines[1]};
    }
    if (isBackupFolder(folder))
        return {markerTitle()};
    return {};
}

QString prepareTarget(const QString& base, const QString& sub) {
    const QString folder = WithTrailingSeparator(base);
    if (!QFileInfo(base).isDir())
        throw QuillonError(QStringLiteral("Der Ordner „%1“ existiert nicht.").arg(base));
    if (sub.isEmpty())
        return folder;
    const QString path = folder + sub;
    if (!FileNames::isPlainFileName(sub))
        throw QuillonError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden: „%2“ ist "
                                          "kein gültiger Ordnername.")
                               .arg(path, sub));
    if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0) {
        const int error = errno;
        throw QuillonError(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden: %2.")
                               .arg(path, error == EEXIST ? QStringLiteral("Er existiert bereits")
                                                          : ErrorTexts::systemReason(error)));
    }
    return path + u'/';
}

bool wouldOverwrite(const Folders& folders, const QString& target) {
    const QStringList files = carriedFiles(folders.dataDir);
    return !files.isEmpty() && FileNames::exists(WithTrailingSeparator(target) + files.first());
}

Outcome backup(const Folders& folders, const QString& target, const Progress& progress) {
    const QString to = WithTrailingSeparator(target);
    // Copies renamed over the tables themselves would cut the open database off its file.
    if (sameFolder(to, folders.dataDir))
        throw QuillonError(QStringLiteral("Ein Backup kann nicht in den Datenordner selbst "
                                          "geschrieben werden. Wählen Sie einen anderen Ordner!"));
    const QStringList files = carriedFiles(folders.dataDir);
    Outcome outcome;
    outcome.files = int(files.size()) + 1;
    StoreFiles::removeLeftovers(to);
    QList<std::pair<QString, QString>> checksums;
    auto attempt = [&](const QString& source, const QString& name) {
        try {
            // A table another connection may be writing to goes through the store, so the
            // copy is of one moment.
            if (StoreFiles::isTableFile(source))
                checksums.append(
                    {name, StoreFiles::digestText(StoreFiles::snapshot(source, to + name))});
            else
                StoreFiles::copyFile(source, to + name);
            ++outcome.copied;
        } catch (const QuillonError& error) {
            outcome.failures.append(error.message());
        }
    };
    for (int i = 0; i < files.size(); ++i) {
        attempt(folders.dataDir + files[i], files[i]);
        if (progress)
            progress(progressPercent(i, int(files.size())));
    }
    attempt(FileNames::resolve(folders.programDir + catalogueFileName()), catalogueFileName());
    if (progress)
        progress(100);
    // Only a backup whose every file arrived is marked as one.
    if (outcome.complete()) {
        try {
            writeChecksums(to, checksums);
            writeMarker(to);
        } catch (const QuillonError& error) {
            outcome.failures.append(error.message());
        }
    }
    return outcome;
}

QString backupMessage(const Outcome& outcome) {
    if (outcome.complete())
        return QStringLiteral("Backup wurde durchgeführt!");
    return QStringLiteral("Backup wurde nicht vollständig durchgeführt! Gesichert sind %1 von %2 "
                          "Dateien; das Backup ist unvollständig.\n\n%3")
        .arg(outcome.copied)
        .arg(outcome.files)
        .arg(failureList(outcome.failures));
}

Outcome restore(const Folders& folders, const QString& source, const Progress& progress) {
    const QString from = WithTrailingSeparator(source);
    if (!isBackupFolder(from))
        throw QuillonError(noBackupMessage());
    if (sameFolder(from, folders.dataDir))
        throw QuillonError(QStringLiteral("Der Datenordner selbst ist kein Backup. Wählen Sie "
                                          "einen anderen Ordner!"));
    describe(from);
    QStringList files = carriedFiles(from);
    QString catalogue;
    for (const QString& name : std::as_const(files))
        if (upper(name).contains(u"BUTTONS.INI"))
            catalogue = name;
    files.removeAll(catalogue);

    // Where each file goes: onto the entry of the same name in any letter case, as the
    // program finds its files that way.
    struct Step {
        QString source;
        QString target;
        QString checksum; // recorded at backup time; empty when there is none
    };
    const Checksums checksums = readChecksums(from);
    QList<Step> steps;
    for (const QString& name : std::as_const(files))
        steps.append({from + name, FileNames::resolve(folders.dataDir + name),
                      checksums.value(upper(name))});
    if (!catalogue.isEmpty())
        steps.append(
            {from + catalogue, FileNames::resolve(folders.programDir + catalogueFileName()), {}});
    // A table without a recorded checksum is checked on its own before anything changes.
    for (const Step& step : std::as_const(steps)) {
        if (!step.checksum.isEmpty() ||
            (!isTableName(step.source) && !StoreFiles::isTableFile(step.source)))
            continue;
        const QString problem = StoreFiles::checkIntegrity(step.source);
        if (!problem.isEmpty())
            throw QuillonError(damagedMessage(step.source, problem));
    }
    QSet<QString> replaced;
    for (const Step& step : std::as_const(steps))
        replaced.insert(upper(QFileInfo(step.target).fileName()));

    // Every file is copied beside its target first; nothing is replaced until all arrived
    // whole and every table matches its checksum.
    StoreFiles::removeLeftovers(folders.dataDir);
    StoreFiles::removeLeftovers(folders.programDir);
    QList<StoreFiles::Staged> staged;
    auto discardFrom = [&](qsizetype first) {
        for (qsizetype i = first; i < staged.size(); ++i)
            StoreFiles::discard(staged[i]);
    };
    for (int i = 0; i < steps.size(); ++i) {
        try {
            staged.append(StoreFiles::stage(steps[i].source, steps[i].target));
        } catch (const QuillonError& error) {
            discardFrom(0);
            throw QuillonError(QStringLiteral("Das Backup kann nicht wiederhergestellt werden: "
                                              "%1 Es wurde nichts wiederhergestellt; die "
                                              "derzeitigen Daten sind unverändert.")
                                   .arg(error.message()));
        }
        if (!steps[i].checksum.isEmpty() &&
            StoreFiles::digestText(staged.last().digest) != steps[i].checksum) {
            discardFrom(0);
            throw QuillonError(damagedMessage(
                steps[i].source,
                QStringLiteral("Sie hat sich seit dem Backup verändert (die Prüfsumme stimmt "
                               "nicht)")));
        }
        if (progress)
            progress(progressPercent(i + 1, int(steps.size())));
    }

    Outcome outcome;
    outcome.files = int(steps.size());
    QList<Kept> kept;
    try {
        outcome.safetyFolder = makeSafetyFolder(folders);
        kept = keepCurrentData(folders, outcome.safetyFolder, replaced);
    } catch (const QuillonError& error) {
        discardFrom(0);
        removeFolder(outcome.safetyFolder);
        throw QuillonError(QStringLiteral("Der derzeitige Stand kann nicht aufbewahrt werden: %1 "
                                          "Es wurde nichts wiederhergestellt; die derzeitigen "
                                          "Daten sind unverändert.")
                               .arg(error.message()));
    }

    // A journal left beside a table would be played back onto the restored file.
    const QDir data(folders.dataDir);
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden))
        if (StoreFiles::isJournalName(name))
            QFile::remove(data.filePath(name));

    QSet<QString> replacedNow;
    for (int i = 0; i < staged.size(); ++i) {
        try {
            StoreFiles::commit(staged[i]);
        } catch (const QuillonError& error) {
            outcome.failures.append(error.message());
            discardFrom(i);
            separateKeptFiles(kept, replacedNow);
            return outcome;
        }
        replacedNow.insert(upper(QFileInfo(staged[i].target).fileName()));
        ++outcome.copied;
    }
    return outcome;
}

QString restoreMessage(const Outcome& outcome) {
    const QString kept =
        QStringLiteral("Der vorherige Stand ist im Ordner „%1“ aufbewahrt; stellen Sie diesen "
                       "Ordner wieder her, um ihn zurückzubekommen.")
            .arg(QDir::cleanPath(outcome.safetyFolder));
    if (outcome.complete())
        return QStringLiteral("Backup wurde erfolgreich wiederhergestellt!\n\n") + kept;
    return QStringLiteral("Das Backup wurde nicht vollständig wiederhergestellt! %1\n\n"
                          "Wiederhergestellt sind %2 von %3 Dateien, die übrigen sind "
                          "unverändert. ")
               .arg(failureList(outcome.failures))
               .arg(outcome.copied)
               .arg(outcome.files) +
           kept;
}

} // namespace Backup
