// Renders the main window of both editions on a small sample database, offscreen, for the
// package's metadata: quillon-make-screenshots SHIPPED-FOLDER OUTPUT-FOLDER
#include "core/foundations/ProductConfig.h"
#include "core/foundations/Table.h"
#include "core/foundations/UserDialogs.h"
#include "ui/foundations/ApplicationSetup.h"
#include "ui/foundations/DesktopShell.h"
#include "ui/records/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// Mirrors every file below folder into to under the same relative path, creating each subfolder
// first. Only a CMakeLists.txt at the top level is skipped: a nested one has a relative path such
// as "sub/CMakeLists.txt" and is copied.
void copyFolder(const QString& folder, const QString& to) {
    const QString from = QDir(folder).absolutePath();
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(from).relativeFilePath(it.next());
        if (relative == u"CMakeLists.txt")
            continue;
        QDir().mkpath(QFileInfo(to + u'/' + relative).absolutePath());
        QFile::copy(it.filePath(), to + u'/' + relative);
    }
}

// One sample record for the table. Main writes each text field into one table column and stores
// marked in the "Selected" column as Wahr or Falsch.
struct Address {
    const char* anrede;
    const char* name;
    const char* vorname;
    const char* strasse;
    const char* plz;
    const char* ort;
    bool marked;
};

// Ten records, appended in this order. The firm's entry has an empty Vorname.
const Address addresses[] = {
    {"Frau", "Albrecht", "Monika", "Lindenstraße 4", "50667", "Köln", true},
    {"Herr", "Becker", "Jürgen", "Am Markt 12", "04109", "Leipzig", false},
    {"Frau", "Celik", "Ayşe", "Hafenweg 7", "20457", "Hamburg", true},
    {"Herr", "Dietrich", "Paul", "Schillerplatz 1", "70173", "Stuttgart", false},
    {"Firma", "Engel & Söhne GmbH", "", "Industriering 30", "90411", "Nürnberg", true},
    {"Frau", "Fischer", "Lena", "Gartenstraße 18", "79098", "Freiburg", false},
    {"Herr", "Groß", "Thomas", "Bahnhofstraße 2", "80335", "München", false},
    {"Frau", "Hoffmann", "Sabine", "Rosenweg 9", "01067", "Dresden", true},
    {"Herr", "Ivanović", "Marko", "Kantstraße 51", "10625", "Berlin", false},
    {"Frau", "Jung", "Katrin", "Mühlenweg 3", "28195", "Bremen", false},
};

// Nobody is there to answer: every message goes to stderr, and it fails the run.
class PrintingDialogs : public UserDialogs {
public:
    // Set by any message and never cleared. A single warning from either form, or from filling the
    // table, therefore makes main exit with 1.
    bool shown = false;
    // Returns Ok whatever kind and buttons are asked for, so a message never holds up the
    // offscreen run.
    Answer message(Kind, const QString& text, Buttons) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        shown = true;
        return Answer::Ok;
    }
    // The file and folder pickers return an empty string for every request.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char* argv[]) {
    // Must be set before QApplication is built, because its platform plugin is chosen then. The
    // offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication(app);
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: quillon-make-screenshots INSTALLATION AUSGABEORDNER\n");
        return 2;
    }
    // The copied installation lives here and is deleted when main returns. Both the program folder
    // and MyLetters below it point into this copy, so the forms work on the copy.
    QTemporaryDir home;
    copyFolder(QString::fromLocal8Bit(argv[1]), home.path());
    const Folders folders = Folders::forProgramDir(home.path(), home.path() + "/MyLetters");
    PrintingDialogs dialogs;
    DesktopShell shell;
    {
        // This first form only fills the table. It is destroyed at the closing brace, before
        // either edition form below is built.
        TMainForm form(ProductConfig::fromProgramName(QStringLiteral("quillon")), folders, dialogs,
                       shell);
        // Without an active table there is nothing to fill, so the run exits with 1.
        if (!form.ActiveTable())
            return 1;
        Table& table = *form.ActiveTable();
        // Each record is appended, filled field by field and posted. Land is the same for all ten.
        for (const Address& a : addresses) {
            table.append();
            table.setText(QStringLiteral("Anrede"), QString::fromUtf8(a.anrede));
            table.setText(QStringLiteral("Name"), QString::fromUtf8(a.name));
            table.setText(QStringLiteral("Vorname"), QString::fromUtf8(a.vorname));
            table.setText(QStringLiteral("Str"), QString::fromUtf8(a.strasse));
            table.setText(QStringLiteral("PLZ"), QString::fromUtf8(a.plz));
            table.setText(QStringLiteral("Ort"), QString::fromUtf8(a.ort));
            table.setText(QStringLiteral("Land"), QStringLiteral("Deutschland"));
            table.setText(QStringLiteral("Selected"),
                          a.marked ? QStringLiteral("Wahr") : QStringLiteral("Falsch"));
            table.post();
        }
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);
    const std::pair<const char*, const char*> editions[] = {{"quillon", "serienbrief.png"},
                                                            {"quillon_db", "datenbank.png"}};
    // Both editions open the same copied folders, each in a form of its own that is destroyed at
    // the end of its pass.
    for (const auto& [program, file] : editions) {
        TMainForm form(ProductConfig::fromProgramName(QString::fromLatin1(program)), folders,
                       dialogs, shell);
        // grab() renders the widget at its current size, so both images share the 1200 × 700
        // layout.
        form.resize(1200, 700);
        form.show();
        // Ten passes let the queued show, layout and paint events run before the grab.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        // QPixmap::save picks the format from the .png suffix. A failed write stops the run with 1
        // before the next edition is rendered.
        if (!form.grab().save(output + u'/' + QString::fromLatin1(file))) {
            std::fprintf(stderr, "%s konnte nicht geschrieben werden\n", file);
            return 1;
        }
    }
    // Any message shown during the run turns an otherwise complete run into exit code 1.
    return dialogs.shown ? 1 : 0;
}
