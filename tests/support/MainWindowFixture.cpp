/*
 * Builds and drives the main window for the window tests. start() replaces the fixture's own
 * window, and makeMainWindow() builds further ones on the same installation and letters folder.
 * The helpers edit the active table or act on modal windows through timers that fire inside those
 * windows' event loops.
 */
#include "MainWindowFixture.h"

#include "core/foundations/Table.h"
#include "ui/records/TMainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

MainWindowFixture::MainWindowFixture(Start when) {
    if (when == Start::Now)
        start();
}

MainWindowFixture::~MainWindowFixture() = default;

TMainForm& MainWindowFixture::start(const QString& program, UserDialogs* otherDialogs) {
    // The old window is destroyed before the new one is built, so the fixture's two windows never
    // exist side by side.
    main.reset();
    main = makeMainWindow(program, otherDialogs);
    return *main;
}

std::unique_ptr<TMainForm> MainWindowFixture::makeMainWindow(const QString& program,
                                                             UserDialogs* otherDialogs) {
    return std::make_unique<TMainForm>(
        ProductConfig::fromProgramName(program),
        Folders::forProgramDir(installation.programDir(), lettersDir),
        otherDialogs ? *otherDialogs : dialogs, shell);
}

WindowContext& MainWindowFixture::context() {
    return main->context();
}

Table& MainWindowFixture::table() {
    return *main->ActiveTable();
}

void MainWindowFixture::add(const QString& name, const QString& ort, const QString& selected) {
    table().append();
    table().setText(QStringLiteral("Name"), name);
    table().setText(QStringLiteral("Ort"), ort);
    table().setText(QStringLiteral("Selected"), selected);
    table().post();
}

void MainWindowFixture::whenShown(const QString& name, const std::function<void(QWidget*)>& act,
                                  int tries) {
    // The first try runs as soon as the event loop turns, and each later one 5 ms after the last.
    // With the default 200 tries, the window has about a second to appear before the test fails.
    QTimer::singleShot(tries == 200 ? 0 : 5, [=] {
        QWidget* window = QApplication::activeModalWidget();
        if (window && window->objectName() == name && window->isVisible())
            return act(window);
        if (tries > 0)
            return whenShown(name, act, tries - 1);
        QFAIL(qPrintable(QStringLiteral("%1 never showed").arg(name)));
    });
}

void MainWindowFixture::click(QWidget* window, const char* button) {
    window->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
}
