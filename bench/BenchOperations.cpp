/*
 * Runs inside each benchmark child process. benchChildMain reads the operation name and folders
 * from the command line, looks up the operation's Steps, and for each run calls prepare untimed
 * and then run timed, printing each kept time as a "time X" line for the parent to parse. A
 * Context holds the working installation, a DatabaseSession opened on first use, and a
 * SilentDialogs that answers every question without showing anything. The start operation is
 * handled apart by startProgram. benchOperations is the static table of operations, their targets
 * and comparison kinds, looked up by name in both processes.
 */
#include "BenchOperations.h"

#include "AddressGenerator.h"
#include "VCardData.h"
#include "TableFileData.h"
#include "core/definitions/Backup.h"
#include "core/definitions/DatabaseSession.h"
#include "core/definitions/Databases.h"
#include "core/definitions/Transfer.h"
#include "core/export/TextExport.h"
#include "core/export/WorkbookExport.h"
#include "core/foundations/ProductConfig.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/Table.h"
#include "core/foundations/UserDialogs.h"
#include "core/import/AddressBook.h"
#include "core/import/AddressBookImport.h"
#include "core/import/TableFileImport.h"
#include "core/import/TextImport.h"
#include "core/letters/MergeData.h"
#include "core/letters/OdtMerge.h"
#include "core/records/GridColumns.h"
#include "core/records/Marking.h"
#include "core/records/RecordSearch.h"
#include "ui/foundations/DesktopShell.h"
#include "ui/records/RecordGridModel.h"
#include "ui/records/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// Nobody answers in a benchmark: every question is taken as given, nothing is shown.
class SilentDialogs : public UserDialogs {
public:
    // Ok for Ok-only and Ok/Cancel questions, Yes for any other set of buttons, so every
    // confirmation goes ahead. The file and folder pickers below return an empty name.
    Answer message(Kind, const QString&, Buttons buttons) override {
        return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
};

// What a child works on: the installation copy and its open database.
struct Context {
    // The working installation that the operation changes.
    QString dir;
    // The untouched copy, used to put the generated table back.
    QString pristine;
    // The generated text file. Its path is also the base for the dBase and Paradox file paths.
    QString csv;
    // The measured runs after the warm-up, at least 1.
    int runs = 1;
    // The parent's monotonic clock before spawning. Only startProgram uses it.
    double since = 0;
    int records = 0;
    SilentDialogs dialogs;
    // Null while the database is closed. table() opens it again.
    std::unique_ptr<DatabaseSession> session;

    Folders folders() const {
        return Folders::forProgramDir(dir + u'/', dir + QStringLiteral("/MyLetters/"));
    }
    // Opens Database.ini on first use and after each closeDatabase. A prepare step can therefore
    // remove the table file, and the next call opens an empty table, which the import steps rely
    // on.
    Table& table() {
        if (!session) {
            session = std::make_unique<DatabaseSession>(folders());
            session->open(QStringLiteral("Database.ini"));
        }
        if (!session->activeTable())
            throw QuillonError(QStringLiteral("Die Adressdatenbank ist nicht offen."));
        return *session->activeTable();
    }
    // Destroying the session lets prepare steps remove or replace database files afterwards.
    void closeDatabase() { session.reset(); }
    // The database "Ziel" with the standard fields only, its table empty and open.
    Table& emptyTarget() {
        closeDatabase();
        // Ziel is created only once per working copy. Its table file is then deleted on each call,
        // so opening ziel.ini gives an empty table, which stays open as session for the transfer's
        // run.
        if (!QFile::exists(dir + QStringLiteral("/Data/ziel.ini")))
            Databases::create(folders(), QStringLiteral("Ziel"), {});
        QFile::remove(dir + QStringLiteral("/Data/ziel.DB"));
        session = std::make_unique<DatabaseSession>(folders());
        session->open(QStringLiteral("ziel.ini"));
        return *session->activeTable();
    }
    // Puts the generated table back, for operations that remove records.
    void restoreDatabase() {
        // Closed first so the file can be replaced. The remove is needed because QFile::copy will
        // not overwrite, and the next table() opens the fresh copy.
        closeDatabase();
        const QString target = dir + QStringLiteral("/Data/database.DB");
        QFile::remove(target);
        if (!QFile::copy(pristine + QStringLiteral("/Data/database.DB"), target))
            throw QuillonError(QStringLiteral("Kann die Tabelle nicht zurücksetzen."));
    }
};

struct Steps {
    std::function<void(Context&)> prepare; // before every run, not timed
    std::function<void(Context&)> run;     // timed
};

// Asks every cell of the first rows for its display text, as a grid does when it paints. rows is
// capped at rowCount, so scan passes rowCount to read every row.
void readFirstScreen(RecordGridModel& model, int rows) {
    rows = std::min(rows, model.rowCount());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            model.data(model.index(row, column), Qt::DisplayRole);
}

// A text that search-miss and mark-text-miss expect in no record. A hit makes those runs throw
// "unerwarteter Treffer".
const QString kMissingText = QStringLiteral("Quxqux");

// The address book is 100 000 vCards, fewer when fewer records are asked for.
qint64 vCardCount(const Context& c) {
    // 50 000 records give 50 000 vCards, and 1 000 000 records give 100 000.
    return std::min(c.records, 100000);
}

// Each prepare puts the state back, so every run measures the same work: mark-all unmarks first,
// unmark-all marks first. An unknown name throws at the end.
Steps stepsFor(const QString& name) {
    // The database is closed before each run, so the timed step covers opening, building the grid
    // model and reading 50 rows.
    if (name == u"open")
        return {[](Context& c) { c.closeDatabase(); },
                [](Context& c) {
                    Table& table = c.table();
                    RecordGridModel model;
                    model.setTable(&table);
                    model.setColumns(GridColumns::defaultColumns(table));
                    readFirstScreen(model, 50);
                }};
    // Nothing to reset. The run reads every cell of every row, and the parent checks the peak
    // memory.
    if (name == u"scan")
        return {[](Context&) {},
                [](Context& c) {
                    Table& table = c.table();
                    RecordGridModel model;
                    model.setTable(&table);
                    model.setColumns(GridColumns::defaultColumns(table));
                    readFirstScreen(model, model.rowCount());
                }};
    if (name == u"filter")
        return {[](Context& c) { c.table().setFiltered(false); },
                [](Context& c) {
                    Table& table = c.table();
                    table.setFilter(QStringLiteral("Str='Goethestraße 12'"));
                    table.setFiltered(true);
                    // recordCount is called so that counting the filtered records is part of the
                    // timed step.
                    if (table.recordCount() == 0 && table.fieldCount() < 0)
                        throw QuillonError(QStringLiteral("unmöglich"));
                }};
    if (name == u"sort")
        return {[](Context& c) {
                    // As after a bulk change: the order's index has to be built first.
                    Table& table = c.table();
                    table.setIndexName(QString());
                    table.setIndexesAsideFor(std::max(c.records, 10000));
                },
                [](Context& c) { c.table().setIndexName(QStringLiteral("Name")); }};
    if (name == u"mark-all")
        return {[](Context& c) { Marking::unmarkAll(c.table()); },
                [](Context& c) { Marking::markAll(c.table()); }};
    if (name == u"unmark-all")
        return {[](Context& c) { Marking::markAll(c.table()); },
                [](Context& c) { Marking::unmarkAll(c.table()); }};
    // With 1 000 000 records, tenth is 100 000 and start is 450 001, so IDs 450 001 to 550 000 are
    // marked, the middle tenth.
    if (name == u"mark-range")
        return {[](Context& c) { Marking::unmarkAll(c.table()); },
                [](Context& c) {
                    const int tenth = c.records / 10;
                    const int start = c.records * 45 / 100 + 1;
                    Marking::markIdRange(c.table(), start, start + tenth - 1);
                }};
    // The previous run deleted records, so prepare restores the full table and then marks IDs 1 to
    // records / 10, for example 1 to 100 000.
    if (name == u"delete-marked")
        return {[](Context& c) {
                    c.restoreDatabase();
                    Marking::markIdRange(c.table(), 1, c.records / 10);
                },
                [](Context& c) { Marking::deleteMarked(c.table()); }};
    if (name == u"search-miss") {
        // Shared by both lambdas, so the term set in the untimed prepare is still there for the
        // timed step.
        auto search = std::make_shared<RecordSearch>();
        return {[search](Context& c) { search->setTerm(kMissingText, &c.table()); },
                [search](Context& c) {
                    if (search->step(c.table()).hit)
                        throw QuillonError(QStringLiteral("unerwarteter Treffer"));
                }};
    }
    if (name == u"mark-text-miss")
        return {[](Context& c) { c.table().first(); },
                [](Context& c) {
                    if (Marking::markByText(c.table(), kMissingText) != 0)
                        throw QuillonError(QStringLiteral("unerwarteter Treffer"));
                }};
    // Prepare removes the table file and reopens the database, so each import starts on an empty
    // table.
    if (name == u"import" || name == u"import-csv")
        return {[](Context& c) {
                    // An empty table, as "Datenbank komplett leeren" leaves it.
                    c.closeDatabase();
                    QFile::remove(c.dir + QStringLiteral("/Data/database.DB"));
                    c.table();
                },
                [csv = name == u"import-csv"](Context& c) {
                    // Each profile field is pointed at its 1-based column in the generated file. A
                    // field at index 2 of AddressGenerator::columns() reads column "3". A field
                    // not among them gets indexOf -1 and so column "0".
                    QList<TextImport::MappingEntry> mapping =
                        TextImport::mappingFromProfile(c.session->profileLines());
                    for (TextImport::MappingEntry& entry : mapping)
                        entry.column = QString::number(
                            AddressGenerator::columns().indexOf(entry.fieldName) + 1);
                    TextImport::ReadOptions options;
                    options.delimiters = QStringLiteral(",");
                    // Both imports read the same comma-delimited file and differ only in the
                    // rules, Csv for import-csv and Classic for import.
                    options.rules = csv ? TextImport::Rules::Csv : TextImport::Rules::Classic;
                    const TextImport::Result result =
                        TextImport::ImportCVS(c.table(), c.csv, mapping, options);
                    // A wrong count throws. benchChildMain prints the message and exits with 1,
                    // which the parent reports as a failed operation.
                    if (result.added != c.records)
                        throw QuillonError(QStringLiteral("%1 statt %2 Datensätze importiert")
                                               .arg(result.added)
                                               .arg(c.records));
                }};
    if (name == u"import-dbase" || name == u"import-paradox")
        return {[](Context& c) {
                    c.closeDatabase();
                    QFile::remove(c.dir + QStringLiteral("/Data/database.DB"));
                    c.table();
                },
                [dbase = name == u"import-dbase"](Context& c) {
                    // The tables hold the generator's columns in its order, as the text does.
                    QList<TextImport::MappingEntry> mapping =
                        TextImport::mappingFromProfile(c.session->profileLines());
                    for (TextImport::MappingEntry& entry : mapping)
                        entry.column = QString::number(
                            AddressGenerator::columns().indexOf(entry.fieldName) + 1);
                    // These files sit beside csv. main writes them only when their operation was
                    // chosen.
                    const QString source =
                        dbase ? TableFileData::dbasePath(c.csv) : TableFileData::paradoxPath(c.csv);
                    const TableFileImport::Result result =
                        TableFileImport::ImportDataBase(c.table(), source, mapping);
                    if (result.added != c.records)
                        throw QuillonError(QStringLiteral("%1 statt %2 Datensätze importiert")
                                               .arg(result.added)
                                               .arg(c.records));
                }};
    if (name == u"export" || name == u"export-padded")
        return {[](Context& c) { c.table().setFiltered(false); },
                [trim = name == u"export"](Context& c) {
                    TextExport::Options options;
                    for (const FieldDef& field : c.table().fields())
                        options.fields << field.name;
                    options.trim = trim;
                    options.delimiter = QStringLiteral(",");
                    const QString out = c.dir + QStringLiteral("/export.csv");
                    // The callback supplies the target path in place of asking for one.
                    const TextExport::Result result =
                        TextExport::ExportText(c.table(), options, [out] { return out; });
                    if (result.records != c.records)
                        throw QuillonError(QStringLiteral("%1 statt %2 Datensätze exportiert")
                                               .arg(result.records)
                                               .arg(c.records));
                }};
    if (name == u"export-xlsx")
        return {[](Context& c) { c.table().setFiltered(false); },
                [](Context& c) {
                    const int written = WorkbookExport::ExportGridToWorkbook(
                        c.table(), WorkbookExport::fieldColumns(c.table()),
                        c.dir + QStringLiteral("/export.xlsx"), WorkbookExport::sheetName());
                    if (written != c.records)
                        throw QuillonError(QStringLiteral("%1 statt %2 Datensätze exportiert")
                                               .arg(written)
                                               .arg(c.records));
                }};
    if (name == u"merge-data")
        return {[](Context& c) {
                    Marking::unmarkAll(c.table());
                    // Marks the first tenth of the IDs, but at least ID 1: 5 records give 5 / 10 =
                    // 0, which is raised to 1.
                    Marking::markIdRange(c.table(), 1, std::max(1, c.records / 10));
                },
                [](Context& c) {
                    QStringList problems;
                    if (!WriteSerienbriefFile(c.table(), c.session->profileLines(), c.folders(),
                                              problems))
                        throw QuillonError(MergeDataFile::cannotWriteMessage());
                }};
    if (name == u"letter")
        return {[](Context& c) {
                    Marking::unmarkAll(c.table());
                    // IDs 1 to 1000 are marked, so the letter covers 1000 records when at least
                    // that many exist.
                    Marking::markIdRange(c.table(), 1, 1000);
                },
                [](Context& c) {
                    // The merge data is written and also kept in data, which the template merge
                    // then reads.
                    MergeData data;
                    QStringList problems;
                    if (!WriteSerienbriefFile(c.table(), c.session->profileLines(), c.folders(),
                                              problems, &data))
                        throw QuillonError(MergeDataFile::cannotWriteMessage());
                    const QString document =
                        c.dir + QStringLiteral("/MyLetters/Brief-Vorlage DIN 5008.odt");
                    OdtMerge::merge(document, data,
                                    OdtMerge::outputPathFor(document, c.folders().lettersDir));
                }};
    if (name == u"backup")
        return {[](Context& c) {
                    // Empties the backup folder so each run writes into an empty target.
                    c.table(); // the program holds the database open while it backs up
                    QDir(c.dir + QStringLiteral("/Sicherung")).removeRecursively();
                    QDir().mkpath(c.dir + QStringLiteral("/Sicherung"));
                },
                [](Context& c) {
                    const Backup::Outcome outcome =
                        Backup::backup(c.folders(), c.dir + QStringLiteral("/Sicherung"));
                    if (!outcome.complete())
                        throw QuillonError(Backup::backupMessage(outcome));
                }};
    if (name == u"restore")
        return {[](Context& c) {
                    // Closed first, since the restore replaces database files.
                    c.closeDatabase();
                    const QString source = c.dir + QStringLiteral("/Sicherung");
                    // A backup is made once, if none exists yet, to serve as the source of every
                    // run.
                    if (!QFileInfo::exists(source)) {
                        QDir().mkpath(source);
                        if (!Backup::backup(c.folders(), source).complete())
                            throw QuillonError(QStringLiteral("Kein Backup für die Messung."));
                    }
                    const QDir program(c.dir);
                    // Removes every folder matching Backup::safetyFolderName with a wildcard, so
                    // no earlier run's such folder is there at the start.
                    for (const QString& kept : program.entryList(
                             {Backup::safetyFolderName(QStringLiteral("*"))}, QDir::Dirs))
                        QDir(program.filePath(kept)).removeRecursively();
                },
                [](Context& c) {
                    const Backup::Outcome outcome =
                        Backup::restore(c.folders(), c.dir + QStringLiteral("/Sicherung"));
                    if (!outcome.complete())
                        throw QuillonError(Backup::restoreMessage(outcome));
                }};
    if (name == u"transfer" || name == u"transfer-window")
        return {[](Context& c) { c.emptyTarget(); },
                [window = name == u"transfer-window"](Context& c) {
                    // Target lines 9 to 17 take the source's lines 9 to 17; 1 to 8 go by position.
                    const QList<Transfer::FieldPair> pairs =
                        Transfer::fieldPairs({1, 2, 3, 4, 5, 6, 7, 8, 9});
                    const QString source = c.dir + QStringLiteral("/Data/database.DB");
                    // The window's progress bar and label, repainted as the window does.
                    std::unique_ptr<QProgressBar> bar;
                    std::unique_ptr<QLabel> label;
                    Transfer::Progress progress;
                    if (window) {
                        bar = std::make_unique<QProgressBar>();
                        label = std::make_unique<QLabel>();
                        bar->show();
                        label->show();
                        // Captures bar and label by reference. Both live until the end of this run
                        // lambda, after Transfer::run returns. repaint paints the label at once
                        // rather than on a later event pass.
                        progress = [&](qint64 done, qint64 total) {
                            bar->setValue(Transfer::percent(done, total));
                            label->setText(Transfer::progressText(done, total));
                            label->repaint();
                        };
                    }
                    // Without the window, progress stays an empty Transfer::Progress.
                    const qint64 copied =
                        Transfer::run(*c.session->activeTable(), source, false, pairs, progress);
                    if (copied != c.records)
                        throw QuillonError(QStringLiteral("%1 statt %2 Datensätze übernommen")
                                               .arg(copied)
                                               .arg(c.records));
                }};
    if (name == u"create-db")
        return {[](Context& c) {
                    c.closeDatabase();
                    if (QFile::exists(c.dir + QStringLiteral("/Data/ziel.ini")))
                        Databases::remove(c.folders(), QStringLiteral("ziel.ini"));
                },
                [](Context& c) {
                    // As the window does: the files, the catalogue line, then the opening that
                    // creates the table.
                    const QString tableList = Databases::create(
                        c.folders(), QStringLiteral("Ziel"),
                        {QStringLiteral("Gewinnspielfrage"), QStringLiteral("Bestellnummer")});
                    DatabaseSession session(c.folders());
                    // Opens the table list returned by create, which creates the table as part of
                    // the timed step.
                    session.open(tableList);
                }};
    if (name == u"delete-db")
        return {[](Context& c) {
                    c.emptyTarget();
                    c.closeDatabase();
                },
                [](Context& c) {
                    // remove returns the files it could not delete. Any leftover makes the run
                    // fail.
                    if (!Databases::remove(c.folders(), QStringLiteral("ziel.ini")).isEmpty())
                        throw QuillonError(QStringLiteral("Dateien blieben zurück."));
                }};
    if (name == u"vcard-list" || name == u"vcard-import")
        return {[import = name == u"vcard-import"](Context& c) {
                    const QString book = c.dir + QStringLiteral("/adressen.vcf");
                    if (!QFile::exists(book))
                        VCardData::writeFile(book, vCardCount(c));
                    if (import) {
                        c.closeDatabase();
                        QFile::remove(c.dir + QStringLiteral("/Data/database.DB"));
                        c.table();
                    }
                },
                [import = name == u"vcard-import"](Context& c) {
                    // As the window does it: copy, list, then import every entry.
                    const auto reader = AddressBook::open(c.dir + QStringLiteral("/adressen.vcf"),
                                                          c.dir + QStringLiteral("/Kopien"));
                    const QList<AddressBookEntry> entries = reader->entries();
                    qint64 count = entries.size();
                    if (import)
                        count = AddressBookImport::importEntries(c.table(), *reader, entries);
                    // Both variants check the listed or imported count against vCardCount.
                    if (count != vCardCount(c))
                        throw QuillonError(
                            QStringLiteral("%1 statt %2 Adressen").arg(count).arg(vCardCount(c)));
                }};
    throw QuillonError(QStringLiteral("unbekannte Operation %1").arg(name));
}

// The program's start as main() does it, up to the main window shown on the database.
int startProgram(Context& c) {
    // Loads Qt's German translations when the file is present and sets a German default locale.
    // When the file is missing, the Qt texts stay untranslated.
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtGerman);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    DesktopShell shell;
    TMainForm form(ProductConfig::fromProgramName(QStringLiteral("quillon")), c.folders(),
                   c.dialogs, shell);
    if (form.refusedToStart())
        throw QuillonError(QStringLiteral("Das Programm hat den Start verweigert."));
    form.show();
    QCoreApplication::processEvents();
    // The time runs from since, read in the parent before spawning, to after one processEvents
    // call following show(). It therefore includes process start and library loading.
    std::printf("time %.6f\n", monotonicSeconds() - c.since);
    return 0;
}

} // namespace

// CLOCK_MONOTONIC is system-wide and does not jump with the wall clock, so a value read in the
// parent can be subtracted in a child.
double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const std::vector<BenchOperation>& benchOperations() {
    using C = BenchOperation::Compare;
    // Built once, on first call. findBenchOperation hands out pointers into it that stay valid for
    // the life of the process. main measures in this order.
    static const std::vector<BenchOperation> operations = {
        {"start", "Programmstart bis Hauptfenster", "≤ 1 s", 1.0, 0, C::None, 1, true},
        {"open", "Datenbank öffnen, erste 50 Zeilen", "≤ 0,5 s", 0.5},
        {"scan", "alle Zeilen über das Rastermodell", "≤ 150 MB", 0, 150, C::None, 1, false, true},
        {"filter", "Filter auf nicht indiziertes Feld + Zählen", "≤ 0,3 s", 0.3},
        {"sort", "Sortieren nach Name mit Aufbau des Index", "≤ 1 s", 1.0},
        {"mark-all", "Alle markieren", "≤ 1,0 × sqlite3 UPDATE", 0, 0, C::ShellMark},
        {"unmark-all", "Alle Markierungen aufheben", "≤ 1,0 × sqlite3 UPDATE", 0, 0, C::ShellMark},
        {"mark-range", "ID-Bereich von N/10 markieren", "≤ 2 s", 2.0},
        {"delete-marked", "N/10 markierte löschen", "≤ 2 s", 2.0},
        {"search-miss", "Suchschritt ohne Treffer", "≤ 0,3 s", 0.3},
        {"mark-text-miss", "Markieren nach Text ohne Treffer", "≤ 0,5 s", 0.5},
        {"import", "Import der Textdatei, 13 Felder", "≤ 0,6 × sqlite3 .import", 0, 0,
         C::ShellImport, 0.6},
        {"import-csv", "Import der Textdatei mit CSV-Regeln, 13 Felder", "≤ 1,0 × sqlite3 .import",
         0, 0, C::ShellImport},
        {"import-dbase", "Import einer dBase-Tabelle, 13 Felder", "≤ 1,5 × Textimport, ≤ 100 MB", 0,
         100, C::TextImport, 1.5},
        {"import-paradox", "Import einer Paradox-Tabelle, 13 Felder",
         "≤ 1,5 × Textimport, ≤ 100 MB", 0, 100, C::TextImport, 1.5},
        {"export", "Export als Text (getrimmt)", "≤ 1,0 × sqlite3 -csv", 0, 0, C::ShellExport},
        {"export-padded", "Export als Text mit Exportbreiten (5-mal größere Datei)",
         "zum Vergleich", 0, 0, C::ShellExport, 0},
        {"export-xlsx", "Export als Arbeitsmappe (.xlsx), 17 Felder",
         "≤ 0,5 × soffice --convert-to xlsx, ≤ 100 MB", 0, 100, C::Soffice, 0.5, false, true},
        {"backup", "Datensicherung des Datenordners", "≤ 1,5 × cp", 0, 0, C::CopyFiles, 1.5},
        {"restore", "Wiederherstellung des Datenordners", "≤ 1,5 × cp", 0, 0, C::CopyFiles, 1.5},
        {"transfer", "Datentransfer, 17 Standardfelder", "≤ 1,5 × sqlite3 ATTACH + INSERT … SELECT",
         0, 0, C::ShellTransfer, 1.5},
        {"transfer-window", "Datentransfer mit Fortschrittsanzeige des Fensters",
         "≤ 1,05 × ohne Anzeige", 0, 0, C::ShellTransfer, 0},
        {"create-db", "Neue Datenbank erzeugen und öffnen", "≤ 0,2 s", 0.2},
        {"delete-db", "Datenbank löschen", "≤ 0,2 s", 0.2},
        {"merge-data", "Seriendatei für N/10 markierte", "≤ 0,4 s, ≤ 60 MB", 0.4, 60},
        {"letter", "Serienbrief-Dokument für 1 000 Datensätze", "≤ 3 s", 3.0},
        {"vcard-list", "Adressbuch auflisten: 100 000 vCards 3.0, jede zehnte mit Foto",
         "≤ 2 s, ≤ 150 MB", 2.0, 150},
        {"vcard-import", "Adressbuch importieren: 100 000 vCards (kopieren, auflisten, anfügen)",
         "≤ 3 s, ≤ 150 MB", 3.0, 150},
    };
    return operations;
}

// Empty when soffice is not on PATH. main then skips the comparison.
QString BenchOperation::sofficeProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The standard field names without the first. The shell transfer's INSERT names the same list.
QStringList transferredFields() {
    return Databases::standardFieldNames().mid(1);
}

// Linear search by exact name. Returns nullptr for an unknown name, which main uses to reject
// --only values.
const BenchOperation* findBenchOperation(const QString& name) {
    for (const BenchOperation& op : benchOperations())
        if (name == QLatin1String(op.name))
            return &op;
    return nullptr;
}

int benchChildMain(int argc, char* argv[]) {
    // A QApplication rather than a core one, because the start and transfer-window operations
    // create widgets.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Context context;
    // Returns the argument after the option, or an empty string when the option is missing or
    // last. A missing --runs gives toInt 0, which is raised to 1, and a missing --records gives 0.
    auto value = [&](const char* option) {
        const int at = args.indexOf(QLatin1String(option));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const QString name = value("--child");
    context.dir = value("--dir");
    context.pristine = value("--pristine");
    context.csv = value("--csv");
    context.runs = std::max(1, value("--runs").toInt());
    context.since = value("--since").toDouble();
    context.records = value("--records").toInt();
    try {
        if (name == u"start")
            return startProgram(context);
        const Steps steps = stepsFor(name);
        const BenchOperation* op = findBenchOperation(name);
        // A singleRun operation gets one pass and its time is kept. Otherwise --runs 3 gives 4
        // passes and 3 printed times.
        const int runs = op && op->singleRun ? 1 : context.runs + 1;
        for (int run = 0; run < runs; ++run) {
            steps.prepare(context);
            const double start = monotonicSeconds();
            steps.run(context);
            const double elapsed = monotonicSeconds() - start;
            // The first of several runs warms the page cache and is not reported.
            if (runs == 1 || run > 0)
                std::printf("time %.6f\n", elapsed);
        }
        return 0;
    } catch (const QuillonError& error) {
        // Printed to standard output, so the parent's failure message includes the reason. Only
        // QuillonError is caught here.
        std::printf("%s\n", error.message().toUtf8().constData());
        return 1;
    }
}
