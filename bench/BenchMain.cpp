// quillon-bench: times the heavy operations through the program's own core code on generated
// addresses, each operation in a child process of its own so its peak memory is its own, and
// compares the bulk transfers with the sqlite3 shell on the same data.

#include "AddressGenerator.h"
#include "BenchData.h"
#include "BenchOperations.h"
#include "TableFileData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that each child inherits this process's environment, including the
// variables main sets with qputenv.
extern char** environ;

namespace {

// Set only by onSignal and turned into an Interrupted exception by checkInterrupted. g_child holds
// the pid of the child now running, or 0, so a signal can be passed on to it.
volatile std::sig_atomic_t g_interrupted = 0;
volatile pid_t g_child = 0;

// Only sets the flag and forwards SIGTERM, both usable inside a handler. The unwinding happens
// later, when ordinary code calls checkInterrupted.
void onSignal(int) {
    g_interrupted = 1;
    if (g_child > 0)
        kill(g_child, SIGTERM);
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SIGHUP is handled as well, so closing the terminal also stops the running child and lets
    // main unwind.
    action.sa_flags = 0; // no SA_RESTART: a blocking read or wait returns, and we clean up
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Carries no data, because g_interrupted already says everything. main catches it and returns 130.
struct Interrupted {};
// The program to compare with is missing or cannot do the work.
struct NoComparison {};

// Also passed to the BenchData writers as their poll callback. A signal during data generation
// then ends that loop at its next poll.
void checkInterrupted() {
    if (g_interrupted)
        throw Interrupted{};
}

// output holds the child's standard output only when it went to the pipe. status is the raw wait
// status, for WIFEXITED and WEXITSTATUS. peakKiB is the ru_maxrss reported for that child.
struct ChildRun {
    QByteArray output;
    int status = 0;
    long peakKiB = 0;
};

// Runs a program, collecting its standard output, and returns its peak memory.
// Its diagnostics go to the log file, which is shown when it fails.
QString g_log;

// Each argument goes through QFile::encodeName, and argv points into the encoded arrays, which
// live until the function returns. Standard output goes to the pipe, read to its end here, or to
// stdoutFile, which is created or truncated. Standard error is appended to g_log when that is set.
// The child closes both pipe ends after the dup2.
ChildRun runChild(const QStringList& arguments, const QString& stdoutFile = {}) {
    std::vector<QByteArray> encoded;
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFile.isEmpty())
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                         QFile::encodeName(stdoutFile).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!g_log.isEmpty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                         QFile::encodeName(g_log).constData(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0], so sqlite3, cp and head are found by name. It
    // returns its error code rather than setting errno.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once. Otherwise read would never see end of file after
    // the child exits.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    }
    // A signal before this point only sets the flag. A signal from here on also terminates this
    // child.
    g_child = pid;

    ChildRun run;
    char buffer[4096];
    // Reading stops at end of file, at an error other than EINTR, or at EINTR after a signal set
    // g_interrupted. SA_RESTART is off, so a signal wakes a blocked read with EINTR, and reading
    // goes on when the flag is still clear.
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            run.output.append(buffer, n);
        else if (n == 0 || errno != EINTR || g_interrupted)
            break;
    }
    close(pipeFds[0]);
    struct rusage usage {};
    // wait4 is retried on EINTR so the child is always reaped, even after an interrupt, before
    // checkInterrupted throws. The rusage it fills describes that reaped child alone.
    while (wait4(pid, &run.status, 0, &usage) < 0 && errno == EINTR) {
    }
    g_child = 0;
    checkInterrupted();
    // Because each operation runs in its own child, this peak belongs to that operation only.
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// Failure messages get at most the last 4000 bytes of the shared child log. The result is empty
// when the log cannot be opened.
QString childLog() {
    QFile log(g_log);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
}

// Takes the values by copy, so sorting leaves the caller's vector alone. {3,1,2} gives 2, and
// {4,1,3,2} sorts to {1,2,3,4} and gives (2+3)/2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString seconds(double value) {
    return QString::number(value, 'f', value < 10 ? 3 : 1) + " s";
}

// median is in seconds over the reported runs. peakKiB is the largest peak of all children used
// for the operation.
struct Measured {
    double median = 0;
    long peakKiB = 0;
};

// Runs one operation of the child program: either all runs in one child (warm-up first),
// or, for whole-program operations, one child per run.
Measured measure(const BenchOperation& op, const QString& self, const QString& work,
                 const QString& pristine, const QString& csv, long records, int runs) {
    std::vector<double> times;
    long peak = 0;
    // A child counts as failed unless it exited normally with 0. The error then carries its
    // output, where benchChildMain prints its error text, and the log's tail. Every "time X" line
    // adds X seconds, so one child can report several runs.
    auto parse = [&](const ChildRun& child) {
        if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0)
            throw std::runtime_error(
                QStringLiteral("operation %1 failed: %2")
                    .arg(QString::fromLatin1(op.name), QString::fromUtf8(child.output) + childLog())
                    .toStdString());
        for (const QByteArray& line : child.output.split('\n'))
            if (line.startsWith("time "))
                times.push_back(line.mid(5).toDouble());
        peak = std::max(peak, child.peakKiB);
    };
    const QStringList common = {
        QStringLiteral("--dir"), work, QStringLiteral("--pristine"), pristine,
        QStringLiteral("--csv"), csv,  QStringLiteral("--records"),  QString::number(records)};
    // Whole-program operations start runs + 1 children, and the first one's times are dropped.
    // With runs 3 that is 4 children and 3 kept times. --since carries the parent's monotonic
    // clock, read just before spawning, so the child's time includes process start.
    if (op.perProcess) {
        for (int run = 0; run <= runs; ++run) {
            const ChildRun child =
                runChild(QStringList{self, QStringLiteral("--child"), QString::fromLatin1(op.name),
                                     QStringLiteral("--since"),
                                     QString::number(monotonicSeconds(), 'f', 6)} +
                         common);
            parse(child);
            if (run == 0)
                times.clear(); // warm-up: page cache and fonts
        }
    } else {
        // One child does every run. With singleRun it is told 1 and reports that single run.
        // Otherwise benchChildMain runs runs + 1 times and prints only the last runs.
        parse(runChild(QStringList{self, QStringLiteral("--child"), QString::fromLatin1(op.name),
                                   QStringLiteral("--runs"),
                                   QString::number(op.singleRun ? 1 : runs)} +
                       common));
    }
    // A child that exits 0 but prints no time line still counts as a failure.
    if (times.empty())
        throw std::runtime_error(std::string("no time from ") + op.name);
    return {median(times), peak};
}

// The sqlite3 shell doing the same bulk transfer, timed as a whole process.
double measureShell(const BenchOperation& op, const QString& dir, const QString& pristine,
                    const QString& csv, int runs) {
    // Only unmark-all marks every record of the copy before its timed UPDATE, so both directions
    // change the whole table.
    const bool marking = op.compare == BenchOperation::Compare::ShellMark;
    const bool unmark = marking && QLatin1String(op.name) == QLatin1String("unmark-all");
    const QString db = dir + QStringLiteral("/shell.db");
    std::vector<double> times;
    // A conversion that takes minutes runs once, without a warm-up run.
    const int first = op.singleRun ? runs : 0;
    // With first 0 the loop makes runs + 1 passes, and pass 0 is the warm-up whose time is not
    // kept. With singleRun, first equals runs, so exactly one pass runs and is timed. Each pass
    // sets things up untimed and times only command.
    for (int run = first; run <= runs; ++run) {
        QStringList command;
        QString out;
        if (op.compare == BenchOperation::Compare::CopyFiles) {
            // cp of the files a backup carries: the data folder's files and the catalogue,
            // into an empty folder.
            const QString target = dir + QStringLiteral("/cp-target");
            // The target is emptied on each pass, so cp always copies into an empty folder.
            QDir(target).removeRecursively();
            QDir().mkpath(target);
            command = {QStringLiteral("cp")};
            const QDir data(pristine + QStringLiteral("/Data"));
            for (const QString& name : data.entryList(QDir::Files))
                command << data.filePath(name);
            command << pristine + QStringLiteral("/Buttons.ini") << target;
        } else if (op.compare == BenchOperation::Compare::ShellImport) {
            QFile::remove(db);
            QStringList columns;
            for (const QString& column : AddressGenerator::columns())
                columns << QStringLiteral("\"%1\" TEXT").arg(column);
            // Builds a fresh database with one TEXT column per generated column. The .mode csv
            // given with -cmd takes effect before the .import argument runs.
            runChild({QStringLiteral("sqlite3"), db,
                      QStringLiteral("CREATE TABLE t(%1);").arg(columns.join(u','))});
            command = {QStringLiteral("sqlite3"), QStringLiteral("-cmd"),
                       QStringLiteral(".mode csv"), db, QStringLiteral(".import %1 t").arg(csv)};
        } else if (marking) {
            // The generated table, with every record marked before it is unmarked.
            QFile::remove(db);
            // Works on a copy, so the UPDATE never touches the pristine table.
            QFile::copy(pristine + QStringLiteral("/Data/database.DB"), db);
            if (unmark)
                runChild({QStringLiteral("sqlite3"), db,
                          QStringLiteral("UPDATE records SET Selected = 1;")});
            command = {QStringLiteral("sqlite3"), db,
                       QStringLiteral("UPDATE records SET Selected = %1;").arg(unmark ? 0 : 1)};
        } else if (op.compare == BenchOperation::Compare::ShellTransfer) {
            // An empty table of the source's shape, then the same columns copied in one go.
            const QString source = pristine + QStringLiteral("/Data/database.DB");
            QFile::remove(db);
            // .schema prints the source's CREATE statements, and these are fed back as SQL to
            // build the empty target.
            const ChildRun schema =
                runChild({QStringLiteral("sqlite3"), source, QStringLiteral(".schema records")});
            runChild({QStringLiteral("sqlite3"), db, QString::fromUtf8(schema.output)});
            QStringList columns;
            for (const QString& field : transferredFields())
                columns << QStringLiteral("\"%1\"").arg(field);
            const QString list = columns.join(u',');
            // %2 appears twice and both are replaced, giving for example INSERT INTO
            // records("A","B") SELECT "A","B" FROM s.records.
            command = {QStringLiteral("sqlite3"), db,
                       QStringLiteral("ATTACH '%1' AS s; INSERT INTO records(%2) SELECT %2 FROM "
                                      "s.records;")
                           .arg(source, list)};
        } else if (op.compare == BenchOperation::Compare::Soffice) {
            // The same records as a delimited file with a heading line, converted headless
            // with a profile of its own.
            const QString source = dir + QStringLiteral("/records.csv");
            // Clears the output folder on each call, so the existence check after the run sees
            // only this conversion's result. The profile folder sits under dir and outlives this
            // function.
            const auto convert = [&](const QString& file) {
                QDir(dir + QStringLiteral("/soffice-out")).removeRecursively();
                return QStringList{
                    BenchOperation::sofficeProgram(),
                    QStringLiteral("-env:UserInstallation=file://%1/soffice-profile").arg(dir),
                    QStringLiteral("--headless"),
                    QStringLiteral("--convert-to"),
                    QStringLiteral("xlsx"),
                    QStringLiteral("--outdir"),
                    dir + QStringLiteral("/soffice-out"),
                    file};
            };
            // The delimited file and the profile warm-up are made only when records.csv is
            // missing, so usually once per dir. Both stay in place for later calls.
            if (!QFile::exists(source)) {
                runChild({QStringLiteral("sqlite3"), QStringLiteral("-csv"),
                          QStringLiteral("-header"), pristine + QStringLiteral("/Data/database.DB"),
                          QStringLiteral("SELECT * FROM records")},
                         source);
                // Its profile is set up by a first small conversion, not timed.
                const QString small = dir + QStringLiteral("/small.csv");
                // head -n 10 keeps the heading line and 9 records.
                runChild(
                    {QStringLiteral("head"), QStringLiteral("-n"), QStringLiteral("10"), source},
                    small);
                runChild(convert(small));
            }
            command = convert(source);
        } else {
            // The remaining kind, the text export: the whole table as CSV into shell.csv.
            command = {QStringLiteral("sqlite3"), QStringLiteral("-csv"),
                       pristine + QStringLiteral("/Data/database.DB"),
                       QStringLiteral("SELECT * FROM records")};
            out = dir + QStringLiteral("/shell.csv");
        }
        // The timed span is the whole child process, start and exit included.
        const double start = monotonicSeconds();
        const ChildRun child = runChild(command, out);
        const double elapsed = monotonicSeconds() - start;
        if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0)
            throw std::runtime_error(QFile::encodeName(command.first()).toStdString() + " failed");
        // An office suite without its spreadsheet part converts nothing and says so only on
        // its output; there is nothing to compare with then.
        if (op.compare == BenchOperation::Compare::Soffice &&
            !QFile::exists(dir + QStringLiteral("/soffice-out/records.xlsx")))
            throw NoComparison{};
        // Keeps every pass after the warm-up, or the single pass of a singleRun operation.
        if (run > 0 || op.singleRun)
            times.push_back(elapsed);
    }
    // Removes what the passes made, but not records.csv or the soffice profile, which later calls
    // reuse.
    QFile::remove(db);
    QFile::remove(dir + QStringLiteral("/shell.csv"));
    QDir(dir + QStringLiteral("/soffice-out")).removeRecursively();
    QDir(dir + QStringLiteral("/cp-target")).removeRecursively();
    return median(times);
}

// Returns 2 for a usage error. For --help, main prints the same text to standard output and
// returns 0 instead.
int usage(QTextStream& err) {
    err << "Aufruf: quillon-bench [--records N] [--runs R] [--only OPERATION,...]\n"
           "  --records N  Anzahl der erzeugten Adressen (1 bis 10000000, Vorgabe 1000000)\n"
           "  --runs R     Messläufe je Operation nach einem Aufwärmlauf (1 bis 50, Vorgabe 3)\n"
           "  --only ...   nur diese Operationen:";
    for (const BenchOperation& op : benchOperations())
        err << ' ' << op.name;
    err << '\n';
    return 2;
}

// Accepts only a decimal number within [low, high]. For --records, "0", "abc" and "20000000" all
// give nullopt, which main turns into the usage text.
std::optional<long> number(const QString& text, long low, long high) {
    bool ok = false;
    const long value = text.toLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    // A child is this same executable with --child as its first argument. It is handled before
    // QCoreApplication is built because benchChildMain makes its own QApplication.
    if (argc > 1 && std::string(argv[1]) == "--child")
        return benchChildMain(argc, argv);

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    long records = 1000000;
    long runs = 3;
    QStringList only;
    QStringList args = app.arguments().mid(1);
    // Options come as pairs of option and value. A trailing option without a value, an unknown
    // option or a value out of range prints the usage and returns 2.
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == u"--help" || option == u"-h")
            return usage(out), 0;
        if (args.isEmpty())
            return usage(err);
        const QString value = args.takeFirst();
        std::optional<long> parsed;
        // The assignment sits inside the condition. A value out of range falls through to the
        // final else, so "--runs 0" ends in the usage text.
        if (option == u"--records" && (parsed = number(value, 1, 10000000)))
            records = *parsed;
        else if (option == u"--runs" && (parsed = number(value, 1, 50)))
            runs = *parsed;
        else if (option == u"--only") {
            // Each name in --only must be a known operation. Otherwise the benchmark would
            // silently measure nothing.
            only = value.split(u',');
            for (const QString& name : only)
                if (!findBenchOperation(name))
                    return usage(err);
        } else
            return usage(err);
    }

    // Handlers are installed only now, so an interrupt from here on unwinds through main's
    // handler, and temp removes its folder on the way out.
    installSignalHandlers();
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/quillon-bench-XXXXXX"));
    if (!temp.isValid()) {
        err << "Kein temporärer Ordner: " << temp.errorString() << '\n';
        return 1;
    }
    try {
        const QString self = QCoreApplication::applicationFilePath();
        const QString pristine = temp.path() + QStringLiteral("/pristine");
        const QString work = temp.path() + QStringLiteral("/work");
        const QString csv = temp.path() + QStringLiteral("/adressen.csv");
        // Every child inherits these variables. The offscreen platform lets the GUI operations
        // build widgets without a display, and the runtime folder lies inside temp.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp.path()));
        g_log = temp.path() + QStringLiteral("/children.log");

        QElapsedTimer timer;
        timer.start();
        // pristine is built once: the shipped files, the filled table and then the text file.
        // Every operation later works on a fresh copy of it.
        BenchData::copyInstallation(QStringLiteral(QUILLON_SHIPPED_DIR), pristine);
        BenchData::fillDatabase(pristine, records, checkInterrupted);
        BenchData::writeDelimitedFile(csv, records, checkInterrupted);
        const auto chosen = [&](const char* name) {
            return only.isEmpty() || only.contains(QLatin1String(name));
        };
        // The dBase and Paradox files are written only when their operation will run, since
        // nothing else reads them.
        if (chosen("import-dbase"))
            TableFileData::writeDbaseFile(TableFileData::dbasePath(csv), records, checkInterrupted);
        if (chosen("import-paradox"))
            TableFileData::writeParadoxFile(TableFileData::paradoxPath(csv), records,
                                            checkInterrupted);
        checkInterrupted();
        out << "Daten: " << records << " Adressen erzeugt in " << seconds(timer.elapsed() / 1000.0)
            << "\n\n";
        out << "| Operation | Ziel | Median | Spitze Speicher | sqlite3-Shell | Verhältnis | "
               "erreicht |\n"
               "|---|---|---|---|---|---|---|\n";
        out.flush();
        bool allMet = true;
        bool skippedSoffice = false;
        // The text import's median, the measure of the table-file imports.
        std::optional<double> textImport;
        // Operations run in list order. Because import comes before import-dbase and
        // import-paradox, those two usually reuse its median.
        for (const BenchOperation& op : benchOperations()) {
            if (!only.isEmpty() && !only.contains(QString::fromLatin1(op.name)))
                continue;
            // A fresh copy per operation, so records deleted, marked or created by an earlier
            // operation do not carry over.
            QDir(work).removeRecursively();
            BenchData::copyInstallation(pristine, work);
            const Measured measured = measure(op, self, work, pristine, csv, records, int(runs));
            // KiB to MiB: 153600 KiB gives 150.
            const double peakMiB = measured.peakKiB / 1024.0;
            QString shell = QStringLiteral("–");
            QString ratio = QStringLiteral("–");
            bool met = true;
            if (QLatin1String(op.name) == u"import")
                textImport = measured.median;
            if (op.compare == BenchOperation::Compare::TextImport) {
                // When import was left out by --only, it is measured here on a fresh copy, just to
                // get the comparison value.
                if (!textImport) {
                    QDir(work).removeRecursively();
                    BenchData::copyInstallation(pristine, work);
                    textImport = measure(*findBenchOperation(QStringLiteral("import")), self, work,
                                         pristine, csv, records, int(runs))
                                     .median;
                }
                shell = QStringLiteral("Textimport: ") + seconds(*textImport);
                ratio = QString::number(measured.median / *textImport, 'f', 2);
                // A table import of 3.0 s against a text import of 2.4 s gives ratio 1.25. With a
                // target ratio of 1.5 it is met, since 3.0 ≤ 3.6.
                met = measured.median <= op.targetRatio * *textImport;
            } else if (op.compare != BenchOperation::Compare::None) {
                // shellTime stays 0 both when no soffice is found and when measureShell throws
                // NoComparison. Both lead to the "soffice fehlt" cell.
                const bool noSoffice = op.compare == BenchOperation::Compare::Soffice &&
                                       BenchOperation::sofficeProgram().isEmpty();
                double shellTime = 0;
                if (!noSoffice) {
                    try {
                        shellTime = measureShell(op, temp.path(), pristine, csv, int(runs));
                    } catch (const NoComparison&) {
                    }
                }
                // In that case met stays true, so only the memory limit decides. This matches the
                // note printed after the table.
                if (op.compare == BenchOperation::Compare::Soffice && shellTime <= 0) {
                    shell = QStringLiteral("soffice fehlt");
                    skippedSoffice = true;
                } else {
                    shell = (op.compare == BenchOperation::Compare::CopyFiles
                                 ? QStringLiteral("cp: ")
                             : op.compare == BenchOperation::Compare::Soffice
                                 ? QStringLiteral("soffice: ")
                                 : QString()) +
                            seconds(shellTime);
                    ratio = QString::number(measured.median / shellTime, 'f', 2);
                    // A target ratio of 0 or less sets no time goal. Otherwise 1.2 s against a
                    // shell time of 1.0 s with ratio 1.5 is met.
                    met = op.targetRatio <= 0 || measured.median <= op.targetRatio * shellTime;
                }
            } else if (op.targetSeconds > 0) {
                // Fixed time goals apply only to operations with no comparison.
                met = measured.median <= op.targetSeconds;
            }
            // The memory limit applies to every kind of operation, on top of its time goal.
            if (op.targetMiB > 0)
                met = met && peakMiB <= op.targetMiB;
            allMet = allMet && met;
            // Rows are flushed one at a time, so results show up while later operations still run.
            out << "| " << op.title << " | " << op.target << " | " << seconds(measured.median)
                << " | " << QString::number(peakMiB, 'f', 0) << " MB | " << shell << " | " << ratio
                << " | "
                << (!op.hasTarget() ? "–"
                    : met           ? "ja"
                                    : "nein")
                << " |\n";
            out.flush();
            checkInterrupted();
        }
        QDir(work).removeRecursively();
        if (skippedSoffice)
            out << "\nsoffice (mit Tabellenkalkulation) ist nicht installiert: der Vergleich der "
                   "Arbeitsmappe mit seiner Umwandlung wurde übersprungen, nur der Speicher "
                   "geprüft.\n";
        out << (allMet ? "\nAlle Ziele erreicht.\n" : "\nNicht alle Ziele erreicht.\n");
        // Returns 0 even when goals are missed. The last line of the report says whether every
        // goal was reached.
        return 0;
    } catch (const Interrupted&) {
        err << "\nabgebrochen\n";
        return 130; // the temporary folder goes with `temp`
    } catch (const std::exception& error) {
        err << "quillon-bench: " << error.what() << '\n';
        return 1;
    }
}
