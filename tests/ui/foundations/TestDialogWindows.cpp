/*
 * Tests that the program's dialog windows show their captions as desktop titles, that Enter
 * presses the focused button or else the default one, and that a filter window works from a
 * WindowContext alone. The helper window() constructs some forms anew with the fixture's context
 * and the main window as parent, and takes the others from the main window's children by object
 * name. desktopTitle builds the title a desktop shows by appending the application's display name
 * when it differs from the application name. initTestCase sets the application name before
 * setUpApplication, as at program start, so every test sees the same application setup.
 */
#include "MainWindowFixture.h"
#include "core/definitions/DatabaseSession.h"
#include "core/foundations/Table.h"
#include "ui/export/TAsciiForm.h"
#include "ui/foundations/ApplicationSetup.h"
#include "ui/foundations/WindowContext.h"
#include "ui/import/TImportForm.h"
#include "ui/records/TEdForm.h"
#include "ui/records/TFilter2Form.h"
#include "ui/records/TFilterForm.h"
#include "ui/records/TMainForm.h"
#include "ui/records/TSearchForm.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The windows the main window builds at start, by name, and the ones its commands build.
QDialog* window(MainWindowFixture& f, const QString& name) {
    TMainForm& main = *f.main;
    if (name == u"EdForm")
        return new TEdForm(f.context(), &main);
    if (name == u"FilterForm")
        return new TFilterForm(f.context(), &main);
    if (name == u"Filter2Form")
        return new TFilter2Form(f.context(), &main);
    if (name == u"SearchForm")
        return new TSearchForm(f.context(), &main);
    if (name == u"AsciiForm")
        return new TAsciiForm(f.context(), &main);
    if (name == u"ImportForm")
        return new TImportForm(f.context(), &main);
    // Any other name must be a dialog the main window already holds as a child; a missing one ends
    // the whole run through qFatal instead of returning null.
    QDialog* built = main.findChild<QDialog*>(name);
    if (!built)
        qFatal("no window %s", qPrintable(name));
    return built;
}

// The title a desktop shows for the window: its own, followed by the application's display
// name when the program set one (Qt answers the application's name when none is set).
QString desktopTitle(const QWidget& window) {
    const QString title = window.windowTitle();
    const QString display = QGuiApplication::applicationDisplayName();
    // With the name "quillon" and no display name set, display is "quillon" too and the bare title
    // returns; a title that already ends in the display name is also returned unchanged, so the
    // name is never doubled.
    if (display == QCoreApplication::applicationName() || title.endsWith(display))
        return title;
    return title + QStringLiteral(" — ") + display;
}

} // namespace

class TestDialogWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // As the program starts.
        QCoreApplication::setApplicationName(QStringLiteral("quillon"));
        // The name is set first so that setUpApplication works on the same name the program starts
        // with.
        setUpApplication(*qApp);
    }

    void titlesAreTheCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // Two captions repeat: both filter windows show "Filter", and both letter wizard pages
        // show "Serienbrief erstellen".
        QTest::newRow("editor") << "EdForm"
                                << "Editor";
        QTest::newRow("filter") << "FilterForm"
                                << "Filter";
        QTest::newRow("mark by text") << "Filter2Form"
                                      << "Filter";
        QTest::newRow("search") << "SearchForm"
                                << "Suchen";
        QTest::newRow("salutations") << "GrussformelForm"
                                     << "Grußformel";
        QTest::newRow("letter wizard") << "MailquestionsForm"
                                       << "Serienbrief erstellen";
        QTest::newRow("letter wizard page 2") << "OpenOrNewForm"
                                              << "Serienbrief erstellen";
        QTest::newRow("export") << "AsciiForm"
                                << "Export";
        QTest::newRow("import") << "ImportForm"
                                << "Import";
    }
    void titlesAreTheCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        MainWindowFixture f;
        QDialog* dialog = window(f, name);
        dialog->show();
        // Besides the dialog's own title, each row checks that the main window keeps the
        // configured product title while the dialog is shown.
        QCOMPARE(desktopTitle(*dialog), title);
        QCOMPARE(desktopTitle(*f.main), f.main->config().productTitle);
    }

    // A focused button takes Enter for itself; the default button takes it only from the
    // other controls.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("pressed");
        // Each row names the window, the widget that gets focus and the button expected to be
        // clicked; row() gives focused and pressed the same button, while the two rows written out
        // focus a non-button and expect the default button.
        const auto row = [](const char* tag, const char* name, const char* button) {
            QTest::newRow(tag) << name << button << button;
        };
        row("filter: off", "FilterForm", "OffBitBtn");
        row("filter: help", "FilterForm", "HilfeBitBtn");
        row("filter: close", "FilterForm", "CloseButton");
        row("filter: on", "FilterForm", "OnBitBtn");
        QTest::newRow("filter: Enter in the expression") << "FilterForm"
                                                         << "ExpressionEdit"
                                                         << "OnBitBtn";
        row("mark by text: cancel", "Filter2Form", "AbortButton");
        row("search: close", "SearchForm", "AbortButton");
        row("editor: help", "EdForm", "HilfeBitBtn");
        row("ID range: cancel", "DoIDForm", "BitBtn2");
        row("salutations: help", "GrussformelForm", "HilfeBitBtn");
        row("salutations: cancel", "GrussformelForm", "AbbrechenBitBtn");
        row("letter wizard: help", "MailquestionsForm", "HilfeBitBtn");
        row("letter wizard: back", "OpenOrNewForm", "ZurueckBitBtn");
        row("template wizard: cancel", "VorlageWizzard", "AbbrechenBitBtn");
        row("import wizard: help", "WizardImportForm", "HilfeBitBtn");
        row("export wizard: cancel", "ExportWizzard1Form", "AbortBitBtn");
        row("export: cancel", "AsciiForm", "AbortBitBtn");
        QTest::newRow("export: Enter in the list") << "AsciiForm"
                                                   << "CheckListBox1"
                                                   << "OKBitBtn";
        row("import: help", "ImportForm", "HilfeBitBtn");
        row("import: cancel", "ImportForm", "AbbrechenBitBtn");
    }
    void enterPressesTheFocusedButton() {
        QFETCH(QString, name);
        QFETCH(QString, focused);
        QFETCH(QString, pressed);
        MainWindowFixture f;
        QDialog* dialog = window(f, name);
        // Only which button Enter presses counts here, so the buttons start nothing that
        // would wait for an answer.
        QStringList clicked;
        for (QPushButton* each : dialog->findChildren<QPushButton*>()) {
            // Dropping every clicked connection keeps each button's normal action from running;
            // the new connection only records the button's object name.
            disconnect(each, &QPushButton::clicked, nullptr, nullptr);
            connect(each, &QPushButton::clicked, this,
                    [&clicked, each] { clicked.append(each->objectName()); });
        }
        dialog->show();
        // Activating the dialog lets focus and the key event reach it; the focus comparison below
        // makes sure setFocus took effect before Enter is sent.
        QApplication::setActiveWindow(dialog);
        auto* target = dialog->findChild<QWidget*>(focused);
        QVERIFY(target);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Return);
        // Exactly one click must arrive, so the default button firing as well as the focused one
        // fails the comparison.
        QCOMPARE(clicked, QStringList{pressed});
    }

    // A window needs no main window: the context over an open database and a status sink of
    // the test's own carry everything it works with.
    void windowWorksWithoutTheMainWindow() {
        // The context is built by hand: folders of a test installation, a session opened on
        // Database.ini, recording dialogs and shell, and a sink that only counts record-count
        // updates.
        TestInstallation installation;
        RecordingDialogs dialogs;
        RecordingShell shell;
        const ProductConfig config = ProductConfig::fromProgramName(QStringLiteral("quillon"));
        const Folders folders =
            Folders::forProgramDir(installation.programDir(), installation.lettersDir());
        DatabaseSession session(folders);
        session.open(QStringLiteral("Database.ini"));
        struct Sink : StatusSink {
            int counts = 0;
            void setStatusText(const QString&) override {}
            void showRecordCount() override { ++counts; }
        } sink;
        const WindowContext context(config, folders, dialogs, shell, session, sink);

        // Constructed from the context alone, with no parent window.
        TFilterForm form(context);
        form.show();
        form.findChild<QLineEdit*>(QStringLiteral("ExpressionEdit"))
            ->setText(QStringLiteral("Selected='True'"));
        form.findChild<QPushButton*>(QStringLiteral("OnBitBtn"))->click();
        QVERIFY(session.activeTable()->filtered());
        // Switching the filter on reports the record count to the sink exactly once.
        QCOMPARE(sink.counts, 1);
        form.findChild<QPushButton*>(QStringLiteral("HilfeBitBtn"))->click();
        // Help goes through the shell to the configured help page under the help folder, and no
        // dialog is shown for it.
        QCOMPARE(shell.opened, QStringList{folders.helpDir + config.helpPage});
        QVERIFY(dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestDialogWindows)
#include "TestDialogWindows.moc"
