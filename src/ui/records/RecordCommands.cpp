// The commands of the records windows: editor, search, filters, marking and bulk changes,
// and the main window's own (navigation, help, info, end).
#include "core/foundations/Shell.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"
#include "core/foundations/UserDialogs.h"
#include "core/records/Marking.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/UiTexts.h"
#include "ui/records/InfoWindows.h"
#include "ui/records/RecordGrid.h"
#include "ui/records/RecordGridModel.h"
#include "ui/records/TDoIDForm.h"
#include "ui/records/TEdForm.h"
#include "ui/records/TFilter2Form.h"
#include "ui/records/TFilterForm.h"
#include "ui/records/TMainForm.h"
#include "ui/records/TSearchForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <memory>

namespace {

// A window built the first time its command runs and kept for the next showings.
template <typename Window> class Lazy {
public:
    // Builds the window on the first call, and again whenever the QPointer has been cleared
    // because the window was deleted. The window is owned by the Qt parent that the build function
    // gives it, not by the Lazy.
    template <typename Build> Window& get(Build&& build) const {
        if (!*m_window)
            *m_window = build();
        return **m_window;
    }

private:
    // The shared pointer means every copy of a Lazy refers to one slot. The lambdas capture it by
    // value, so the New, Edit and Delete handlers that `editor` makes all show the same TEdForm.
    std::shared_ptr<QPointer<Window>> m_window = std::make_shared<QPointer<Window>>();
};

} // namespace

// Each `define` binds a command id to a handler. Nothing here runs at registration except creating
// the ID dialog and the helper lambdas.
void TMainForm::registerRecordCommands() {
    MainCommands& commands = *m_commands;
    using C = CommandId;

    commands.define(C::FirstButtonClick, [this] { ActiveTable()->first(); });
    commands.define(C::LastButtonClick, [this] { ActiveTable()->last(); });
    commands.define(C::MailBitBtnClick, [this] { countMarkedForLetter(); });
    commands.define(C::OutlookEMailBitBtnClick, [this] {
        // The mail address is the active record's Mail field, in ASCII lower case.
        const QString address = AsciiLower(ActiveTable()->text(QStringLiteral("Mail")));
        if (!m_shell.open(QStringLiteral("mailto:") + address))
            m_dialogs.notice(UiTexts::mailClientFailed());
    });
    // The text form of the grid's current cell; nothing without an open table.
    commands.define(C::CopyDBGridToClipboardClick, [this] {
        if (!hasOpenTable() || ActiveTable()->isEmpty())
            return;
        // The view column is mapped to a table field through the model's column list. The result
        // is -1 when the column's field is not mapped, so nothing is copied then.
        const int field = m_model->fieldOfColumn(m_grid->currentIndex().column());
        if (field >= 0)
            QGuiApplication::clipboard()->setText(ActiveTable()->text(field));
    });
    commands.define(C::Hilfedatei1Click, [this] { m_context.openHelpPage(); });
    commands.define(C::Update1Click, [this] {
        if (!m_shell.open(m_config.productWebPage))
            m_dialogs.notice(UiTexts::mailClientFailed());
    });
    commands.define(C::Info1Click, [this] { TAboutBox(m_config, this).exec(); });
    commands.define(C::SerienmailBitBtnClick, [this] { TSerienmailInfoForm(this).exec(); });
    commands.define(C::Beenden1Click, [this] { close(); });

    // ---- marking and bulk operations
    auto* idForm = new TDoIDForm(m_dialogs, this);
    // Marking reports its progress texts here, and they go to the status panel.
    const auto progress = [this](const QString& text) { setStatusText(text); };
    // Whatever happens, the status panel is empty when a bulk command ends.
    const auto clearingStatus = [this](auto body) {
        // The wrapper returns a new handler that clears the status panel and refreshes the record
        // count on both the normal path and the exception path.
        return [this, body] {
            try {
                body();
            } catch (...) {
                setStatusText(QString());
                ShowRecordCount();
                // The exception is rethrown unchanged, so whoever runs the command still sees the
                // failure.
                throw;
            }
            setStatusText(QString());
            ShowRecordCount();
        };
    };
    commands.define(C::SelectAllTBClick, clearingStatus([this, progress] {
                        // The wait cursor lasts until the end of this scope.
                        WaitCursor wait;
                        if (hasOpenTable())
                            Marking::markAll(*ActiveTable(), progress);
                    }));
    commands.define(C::UnselectAllTBClick, clearingStatus([this, progress] {
                        if (!hasOpenTable() || !m_dialogs.confirm(QStringLiteral(
                                                   "Alle markierten Datensätze unmarkieren?")))
                            return;
                        WaitCursor wait;
                        Marking::unmarkAll(*ActiveTable(), progress);
                    }));
    // The ID dialog is created once at registration. Its caption and title are set again on each
    // use, and it keeps the texts typed last.
    commands.define(C::MarkierenvonIDbisID1Click, clearingStatus([this, idForm, progress] {
                        idForm->setDoText(QStringLiteral("Markieren"));
                        idForm->setWindowTitle(QStringLiteral("Markieren von ID bis ID"));
                        // Cancelling leaves the table untouched. OK accepts the dialog before the
                        // texts are parsed, so a parse error still reaches markIdRange with
                        // whatever `range()` holds.
                        if (idForm->exec() != QDialog::Accepted)
                            return;
                        WaitCursor wait;
                        Marking::markIdRange(*ActiveTable(), idForm->range().start,
                                             idForm->range().end, progress);
                    }));
    commands.define(C::AllemarkiertenDatenstzelschen2Click, clearingStatus([this, progress] {
                        if (!m_dialogs.confirm(QStringLiteral(
                                "Wollen Sie wirklich alle markierten Datensätze löschen?")))
                            return;
                        WaitCursor wait;
                        Marking::deleteMarked(*ActiveTable(), progress);
                    }));
    // Both questions must be answered yes. The second is only asked after a yes to the first. This
    // command is not wrapped by `clearingStatus`.
    commands.define(C::Datenbankkomplettleeren1Click, [this] {
        if (!m_dialogs.confirm(QStringLiteral(
                "Datenbank komplett leeren? Alle Datensätze gehen dabei verloren!")) ||
            !m_dialogs.confirm(
                QStringLiteral("Wollen Sie wirklich alle Datensätze in dieser Datenbank löschen?")))
            return;
        WaitCursor wait;
        // `emptyDatabase` returns a text that is handed straight to `OpenDatabase` to open the
        // database again.
        const QString tableList = Marking::emptyDatabase(*ActiveTable());
        OpenDatabase(tableList);
    });

    // ---- editor, filters, search
    Lazy<TEdForm> editForm;
    const auto editor = [this, editForm](TEdForm::Mode mode) {
        return [this, editForm, mode]() mutable {
            TEdForm& form = editForm.get([this] {
                auto* built = new TEdForm(m_context, this);
                // Whenever the editor shows or saves a record, the grid moves its selection to the
                // table's current record.
                connect(built, &TEdForm::recordShown, m_grid, &RecordGrid::syncToTable);
                return built;
            });
            // `ShowMode` runs the editor modally, so the count refresh and the grid focus happen
            // only after the editor has closed.
            form.ShowMode(mode);
            ShowRecordCount();
            m_grid->setFocus();
        };
    };
    commands.define(C::NewRecord, editor(TEdForm::Mode::New));
    commands.define(C::EditRecord, editor(TEdForm::Mode::Edit));
    commands.define(C::DeleteRecord, editor(TEdForm::Mode::Delete));

    Lazy<TSearchForm> searchForm;
    const auto search = [this, searchForm](bool fromStart) {
        return [this, searchForm, fromStart]() mutable {
            TSearchForm& form = searchForm.get([this] {
                auto* built = new TSearchForm(m_context, this);
                // An edit request from the search window opens the editor on the record that was
                // found.
                connect(built, &TSearchForm::editRequested, this, &TMainForm::EditRecord);
                return built;
            });
            // The toolbar search starts at the first record; the menu search continues from the
            // current one.
            if (fromStart)
                ActiveTable()->first();
            form.exec();
            ShowRecordCount();
        };
    };
    // The search works on the open table, so without one it answers as the other commands do.
    commands.define(C::Suchen1Click, search(false));
    commands.define(C::SearchTBClick, search(true));

    Lazy<TFilterForm> filterForm;
    commands.define(C::UniversalFilterTBClick, [this, filterForm]() mutable {
        filterForm.get([this] { return new TFilterForm(m_context, this); }).exec();
        ShowRecordCount();
    });
    Lazy<TFilter2Form> filter2Form;
    commands.define(C::ToolButton1Click, [this, filter2Form]() mutable {
        TFilter2Form& form = filter2Form.get([this] {
            auto* built = new TFilter2Form(m_context, this);
            // While the second filter window is open, each marking it reports refreshes the record
            // count.
            connect(built, &TFilter2Form::marked, this, &TMainForm::ShowRecordCount);
            return built;
        });
        ActiveTable()->first();
        form.exec();
        ShowRecordCount();
    });
}

// Filters the table to records whose Selected field is true and counts them. With at least one
// marked record, the filter is removed before the signal carries the count; for example, 3 marked
// records give `m_markedCount` 3 and `letterWizardRequested(3)`. With none, the filter stays on
// while the message is shown and is removed afterwards.
void TMainForm::countMarkedForLetter() {
    {
        // The inner scope ends the wait cursor before the signal or the message.
        WaitCursor wait;
        ActiveTable()->setFilter(QStringLiteral("Selected='True'"));
        ActiveTable()->setFiltered(true);
        m_markedCount = ActiveTable()->recordCount();
        if (m_markedCount != 0)
            ActiveTable()->setFiltered(false);
    }
    if (m_markedCount != 0) {
        emit letterWizardRequested(m_markedCount);
        return;
    }
    m_dialogs.information(
        QStringLiteral("Keine Datensätze zum versenden markiert! \nKlicken Sie doppelt auf die "
                       "Spalte \"Selected\" um Datensätze zu markieren!"));
    ActiveTable()->setFiltered(false);
}
