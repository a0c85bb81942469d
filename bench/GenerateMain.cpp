// quillon-gen: writes N generated addresses as a delimited file and as a ready installation
// folder holding the address database, for trying the program on a large database.

#include "BenchData.h"
#include "core/foundations/QuillonError.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    bool ok = false;
    const qlonglong n = args.value(0).toLongLong(&ok);
    // Exactly two arguments are required, the first a whole number from 1 to 10000000. For
    // example, "quillon-gen 0 out" fails the n < 1 test and exits with 2 before anything is
    // created.
    if (args.size() != 2 || !ok || n < 1 || n > 10000000) {
        err << "Aufruf: quillon-gen ANZAHL ZIELORDNER\n"
               "  ANZAHL      Adressen, 1 bis 10000000\n"
               "  ZIELORDNER  neuer Ordner; darin adressen.csv und die Installation Quillon/\n";
        return 2;
    }
    const QString target = QDir(args[1]).absolutePath();
    // A folder that exists but is empty is used as it is; any entry inside it stops the run.
    if (QDir(target).exists() && !QDir(target).isEmpty()) {
        err << "quillon-gen: der Ordner " << target << " ist nicht leer\n";
        return 2;
    }
    // The database is filled inside the installation that was just copied to Quillon/. A
    // QuillonError from any step exits with 1 and leaves behind whatever was already written.
    try {
        QDir().mkpath(target);
        BenchData::copyInstallation(QStringLiteral(QUILLON_SHIPPED_DIR), target + "/Quillon");
        BenchData::fillDatabase(target + "/Quillon", n);
        BenchData::writeDelimitedFile(target + "/adressen.csv", n);
    } catch (const QuillonError& error) {
        err << "quillon-gen: " << error.message() << '\n';
        return 1;
    }
    // On success the two created paths are printed, one per line.
    out << target << "/adressen.csv\n" << target << "/Quillon\n";
    return 0;
}
