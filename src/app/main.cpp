/*
 * Starts the desktop program: an application whose event dispatch catches errors, then the edition
 * chosen from the program name, the window icon, the program folder and the main form built from
 * them. An error that no handler caught is shown in a message box with the edition's title, and
 * the event counts as not handled, so the program keeps running. A program folder that cannot be
 * chosen ends with 1 before any window; a form that refuses to start ends with 0.
 */
#include "core/foundations/ProductConfig.h"
#include "core/foundations/ProgramFolder.h"
#include "core/foundations/QuillonError.h"
#include "ui/foundations/ApplicationSetup.h"
#include "ui/foundations/DesktopShell.h"
#include "ui/foundations/QtUserDialogs.h"
#include "ui/records/TMainForm.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace {

// The general error report: an error no command caught is shown, and the program goes on.
class QuillonApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Empty until main sets it, so a report before that has no window title.
    QString title;

    // Only QuillonError and std::exception are caught here; any other exception still leaves
    // notify.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const QuillonError& error) {
            report(error.message());
        } catch (const std::exception& error) {
            report(QString::fromLocal8Bit(error.what()));
        }
        // Reached only after a report.
        return false;
    }

private:
    void report(const QString& text) const {
        QMessageBox::critical(QApplication::activeWindow(), title, text);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QuillonApplication app(argc, argv);
    setUpApplication(app);

    // The edition follows the name the program was started under, so a link works.
    const ProductConfig config = ProductConfig::fromProgramName(QString::fromLocal8Bit(argv[0]));
    app.title = config.productTitle;
    QIcon icon;
    // Four sizes from the resources, so the platform can pick the one it needs.
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/quillon-%1.png").arg(size));
    app.setWindowIcon(icon);
    QString programDir;
    try {
        programDir = ProgramFolder::choose(QCoreApplication::applicationDirPath());
    } catch (const QuillonError& error) {
        QMessageBox::critical(nullptr, config.productTitle, error.message());
        return 1;
    }
    const Folders folders = Folders::forProgramDir(programDir, Folders::defaultLettersDir());
    QtUserDialogs dialogs(config.productTitle);
    DesktopShell shell;
    TMainForm form(config, folders, dialogs, shell);
    // Leaves before show and exec, with exit code 0.
    if (form.refusedToStart())
        return 0;
    // The dialogs are made before the form because the form takes them in its constructor, so only
    // now can the form become their parent.
    dialogs.setParent(&form);
    form.show();
    return app.exec();
}
