/*
 * A modal editor for one record of the active table in New, Edit or Delete mode. `ShowMode` builds
 * one row per profile line: a label plus an editable combo for fields with a choice list, a check
 * box for booleans, or a line edit otherwise, each bound to its field by name. It loads the
 * values, runs `exec`, and on return cancels any unposted change and frees the rows. Saving writes
 * only the values that differ, checks the record through the hooks and posts it. The window closes
 * only after save, delete or cancel set `m_closeAllowed`. The event filter turns keys into
 * actions: Enter and PageDown move forward, PageUp moves back, F2 saves and Esc cancels.
 */
#include "ui/records/TEdForm.h"

#include "core/definitions/DatabaseSession.h"
#include "core/definitions/Descriptors.h"
#include "core/foundations/Table.h"
#include "core/foundations/TextHelpers.h"
#include "core/foundations/UserDialogs.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/WindowContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {

// All sizes are in pixels. The scroll height of 367 is the client height of 449 minus the two 41
// px panels.
constexpr int kClientWidth = 411;
constexpr int kClientHeight = 449;
constexpr int kPanelHeight = 41;
constexpr int kScrollWidth = 409;
constexpr int kScrollHeight = 367;
constexpr int kRowHeight = 20;
constexpr int kLabelLeft = 20;
constexpr int kControlLeft = 120;
constexpr int kControlWidth = 250;
constexpr int kLabelGap = 8;

QFont dialogFont() {
    // The classic dialog font is not on Linux desktops; its size on the desktop's sans serif.
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    return font;
}

// A name containing the capitals "ID" anywhere, such as "KundenID", or equal to "archive" in any
// ASCII case, hides its row. The row is still built and bound.
bool isHiddenField(const QString& name) {
    return name.contains(QStringLiteral("ID")) || AsciiUpper(name) == u"ARCHIVE";
}

// Both roles are set, so the colour applies to label text and to button text alike.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

} // namespace

TEdForm::TEdForm(const WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("EdForm"));
    setWindowTitle(QStringLiteral("Editor"));
    // A tool window that stays on top and has a title bar but no system buttons, since
    // CustomizeWindowHint drops the default ones.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setFont(dialogFont());
    setFixedSize(kClientWidth, kClientHeight);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::StyledPanel);
    top->setGeometry(0, 0, kClientWidth, kPanelHeight);
    m_topPanel = top;
    m_title = new QLabel(top);
    m_title->setObjectName(QStringLiteral("ESLabel1"));
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPixelSize(13);
    m_title->setFont(titleFont);
    m_title->move(16, 12);

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setGeometry(0, kPanelHeight, kScrollWidth, kScrollHeight);
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    // The window widens for long captions, so only the rows ever need scrolling.
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBox->setWidgetResizable(false);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setFrameShape(QFrame::StyledPanel);
    bottom->setGeometry(0, kClientHeight - kPanelHeight, kClientWidth, kPanelHeight);
    m_bottomPanel = bottom;
    m_okButton = new QPushButton(QStringLiteral("Speichern (F2)"), bottom);
    m_okButton->setObjectName(QStringLiteral("OKSpeedButton"));
    m_okButton->setGeometry(24, 8, 97, 25);
    m_helpButton = new QPushButton(QStringLiteral("Hilfe"), bottom);
    m_helpButton->setObjectName(QStringLiteral("HilfeBitBtn"));
    m_helpButton->setGeometry(144, 8, 105, 25);
    m_abortButton = new QPushButton(QStringLiteral("Abbrechen (Esc)"), bottom);
    m_abortButton->setObjectName(QStringLiteral("AbortSpeedButton"));
    m_abortButton->setGeometry(272, 8, 105, 25);
    // Enter moves between fields; only the focused help button takes it for itself.
    for (QPushButton* button : {m_okButton, m_abortButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The save and cancel buttons take no focus, so the keys reach the window through the
    // help button and the generated controls.
    m_okButton->setFocusPolicy(Qt::NoFocus);
    m_abortButton->setFocusPolicy(Qt::NoFocus);
    // The help button's keys also pass through `eventFilter`, which leaves only Enter to the
    // button itself.
    m_helpButton->installEventFilter(this);

    connect(m_okButton, &QPushButton::clicked, this, &TEdForm::OKSpeedButtonClick);
    connect(m_abortButton, &QPushButton::clicked, this, &TEdForm::AbortSpeedButtonClick);
    connect(m_helpButton, &QPushButton::clicked, this, &TEdForm::HilfeBitBtnClick);
    // Every application focus change reaches `ensureVisible`, which acts only on controls inside
    // the rows.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { ensureVisible(now); });
}

TEdForm::~TEdForm() {
    // The application-wide focus connection is dropped first, so focus changes while the child
    // widgets are deleted no longer reach `ensureVisible`.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TEdForm::ShowMode(Mode mode) {
    m_mode = mode;
    // Reset on every showing; only save, delete or cancel set it again.
    m_closeAllowed = false;
    Table* table = m_context.activeTable();
    // If building fails, any append started by `BuildControls` is cancelled and the partial rows
    // are freed. The window is never shown then.
    if (!runGuarded(m_context.dialogs, [&] { BuildControls(); })) {
        if (table && table->state() != Table::State::Browse)
            runGuarded(m_context.dialogs, [&] { table->cancel(); });
        FreeControls();
        return;
    }
    FormActivate();
    // The grid selects the record now shown.
    emit recordShown();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is centred on the primary screen's available area.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    exec();
    // However the window went away, no record stays half-written.
    if (table && table->isOpen() && table->state() != Table::State::Browse)
        runGuarded(m_context.dialogs, [&] { table->cancel(); });
    FreeControls();
}

void TEdForm::BuildControls() {
    // Rows left from the previous showing are removed first.
    FreeControls();
    Table* table = m_context.activeTable();
    // New mode appends the record before the controls exist; field defaults are set row by row
    // below.
    if (m_mode == Mode::New && table)
        table->append();

    const bool deleting = m_mode == Mode::Delete;
    m_title->setText(m_mode == Mode::Edit  ? QStringLiteral("Bearbeiten")
                     : m_mode == Mode::New ? QStringLiteral("Neueingabe")
                                           : QStringLiteral("Löschen"));
    m_title->adjustSize();
    const QColor colour = deleting ? QColor(Qt::red) : QColor(Qt::black);
    setTextColour(m_title, colour);
    setTextColour(m_okButton, colour);

    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("ScrollBoxRows"));
    const QStringList& lines = m_context.session.profileLines();
    const QStringList& choiceLines = m_context.session.choiceLines();
    QList<QLabel*> labels;
    for (int r = 1; r < lines.size(); ++r) {
        const ProfileField profile = ProfileField::fromLine(lines[r]);
        const QString& name = profile.name;
        const bool visible = !isHiddenField(name);
        const int top = (r - 1) * kRowHeight;
        Binding binding;
        binding.fieldName = name;
        // Without a table, or when the field is not found, the field is -1 and the control is
        // disabled.
        binding.field = table ? table->findField(name) : -1;

        QWidget* control = nullptr;
        if (ChoiceLists::hasChoices(choiceLines, name)) {
            auto* combo = new QComboBox(m_rows);
            combo->setObjectName(QStringLiteral("Combo_") + name);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMaxVisibleItems(40);
            combo->addItems(ChoiceLists::choicesFor(choiceLines, name));
            // The combo's inner line edit receives the keys, so it needs the filter as well as the
            // combo.
            combo->lineEdit()->installEventFilter(this);
            binding.combo = combo;
            control = combo;
            if (m_mode == Mode::New && table)
                m_hooks->SetNewRecordDefault(*table, name);
        } else if (profile.isBoolean()) {
            auto* check = new QCheckBox(m_rows);
            check->setObjectName(QStringLiteral("Check_") + name);
            // In a new record the boolean named Selected starts true, and every other boolean
            // starts false.
            if (m_mode == Mode::New && binding.field >= 0)
                table->setValue(binding.field, name == u"Selected");
            binding.check = check;
            control = check;
        } else {
            auto* edit = new QLineEdit(m_rows);
            edit->setObjectName(QStringLiteral("Edit_") + name);
            binding.edit = edit;
            control = edit;
            if (m_mode == Mode::New && table)
                m_hooks->SetNewRecordDefault(*table, name);
        }
        binding.control = control;
        control->setGeometry(kControlLeft, top, kControlWidth, kRowHeight);
        control->setVisible(visible);
        control->setEnabled(binding.field >= 0);
        // Every control hands its key presses to `eventFilter`.
        control->installEventFilter(this);

        auto* label = new QLabel(profile.caption(), m_rows);
        label->setObjectName(QStringLiteral("Label_") + name);
        label->adjustSize();
        label->move(kLabelLeft, top + 2);
        label->setVisible(visible);
        label->setBuddy(control);
        labels.append(label);
        m_bindings.append(binding);
    }

    // Long display names push the input column to the right instead of running under it.
    int labelWidth = 0;
    for (QLabel* label : labels)
        if (!label->isHidden())
            labelWidth = std::max(labelWidth, label->width());
    // A widest visible label of 110 px gives 20 + 110 + 8 - 120 = 18 px of shift. Labels up to 92
    // px wide give 0.
    const int shift = std::max(0, kLabelLeft + labelWidth + kLabelGap - kControlLeft);
    if (shift > 0)
        for (const Binding& binding : std::as_const(m_bindings))
            binding.control->move(binding.control->x() + shift, binding.control->y());
    // The window, the scroll area and both panels widen by the shift; the buttons keep their
    // places.
    setFixedSize(kClientWidth + shift, kClientHeight);
    m_scrollBox->resize(kScrollWidth + shift, kScrollHeight);
    m_topPanel->resize(kClientWidth + shift, kPanelHeight);
    m_bottomPanel->resize(kClientWidth + shift, kPanelHeight);

    // The rows are as wide as the scroll area minus its frames and a vertical scroll bar, so no
    // horizontal scrolling is needed. Their height is 20 px per profile line after the first.
    const int rowsWidth = m_scrollBox->width() - 2 * m_scrollBox->frameWidth() -
                          m_scrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_rows->resize(rowsWidth, std::max<int>(0, lines.size() - 1) * kRowHeight);
    m_scrollBox->setWidget(m_rows);
    loadValues();

    // Focus goes to the first visible, enabled control.
    for (const Binding& binding : std::as_const(m_bindings)) {
        if (!binding.control->isHidden() && binding.control->isEnabled()) {
            binding.control->setFocus();
            break;
        }
    }
}

void TEdForm::loadValues() {
    Table* table = m_context.activeTable();
    if (!table || !table->isOpen())
        return;
    for (const Binding& binding : std::as_const(m_bindings)) {
        if (binding.field < 0)
            continue;
        // Check boxes load with `asBool`, combos with their edit text, and line edits with the
        // field text.
        if (binding.check)
            binding.check->setChecked(table->asBool(binding.field));
        else if (binding.combo)
            binding.combo->setEditText(table->text(binding.field));
        else
            binding.edit->setText(table->text(binding.field));
    }
}

void TEdForm::writeChangedValues() {
    Table* table = m_context.activeTable();
    // Compared with the record as the table holds it now, so a value written by a refused
    // save and typed back again is written back too.
    for (const Binding& binding : std::as_const(m_bindings)) {
        if (binding.field < 0)
            continue;
        if (binding.check) {
            const bool checked = binding.check->isChecked();
            if (checked == table->asBool(binding.field))
                continue;
            // The table is put into edit mode only when a value really differs, so an untouched
            // Edit record stays in Browse.
            table->edit();
            table->setValue(binding.field, checked);
            continue;
        }
        // For a combo this is the edited text, which need not be one of its choices.
        const QString text = binding.combo ? binding.combo->currentText() : binding.edit->text();
        if (text == table->text(binding.field))
            continue;
        table->edit();
        table->setText(binding.field, text);
    }
}

void TEdForm::FreeControls() {
    m_bindings.clear();
    if (m_rows) {
        // `takeWidget` gives the rows back to the caller, so the explicit delete is their only
        // deletion.
        m_scrollBox->takeWidget();
        delete m_rows;
    }
}

void TEdForm::FormActivate() {
    // The F2 caption names the action F2 triggers in this mode.
    m_okButton->setText(m_mode == Mode::Delete ? QStringLiteral("Löschen (F2)")
                                               : QStringLiteral("Speichern (F2)"));
}

void TEdForm::OKSpeedButtonClick() {
    Table* table = m_context.activeTable();
    UserDialogs& dialogs = m_context.dialogs;
    // Without an open table, the button just closes the window.
    if (!table || !table->isOpen()) {
        m_closeAllowed = true;
    } else if (m_mode != Mode::Delete) {
        runGuarded(dialogs, [&] {
            writeChangedValues();
            // The record is posted only when something changed (state is not Browse) and the hooks
            // accept it.
            if (table->state() != Table::State::Browse && m_hooks->ValidateRecord(*table)) {
                table->post();
                m_context.status.showRecordCount();
            }
        });
        // The window closes only when the table is back in Browse: after a successful post, or
        // when nothing was changed. A refused check or a failed post keeps the window open with
        // the typed values.
        m_closeAllowed = table->state() == Table::State::Browse;
    } else {
        // Delete mode closes the window whether the user answers yes or no.
        m_closeAllowed = true;
        if (dialogs.message(UserDialogs::Kind::Information,
                            QStringLiteral("Datensatz wirklich löschen?"),
                            UserDialogs::Buttons::YesNo) == UserDialogs::Answer::Yes)
            runGuarded(dialogs, [&] {
                table->deleteRecord();
                m_context.status.showRecordCount();
            });
    }
    // The grid resynchronises even when the window stays open.
    emit recordShown();
    if (m_closeAllowed)
        done(QDialog::Accepted);
}

void TEdForm::AbortSpeedButtonClick() {
    Table* table = m_context.activeTable();
    if (table && table->isOpen() && table->state() != Table::State::Browse)
        runGuarded(m_context.dialogs, [&] { table->cancel(); });
    m_closeAllowed = true;
    // This ends the `exec` in `ShowMode`, which then frees the rows.
    done(QDialog::Rejected);
}

void TEdForm::HilfeBitBtnClick() {
    m_context.openHelpPage();
}

void TEdForm::reject() {
    // Esc on the window itself is the cancel action, never a silent close.
    AbortSpeedButtonClick();
}

// Close requests from the window system are refused until save, delete or cancel has set
// `m_closeAllowed`.
void TEdForm::closeEvent(QCloseEvent* event) {
    if (m_closeAllowed)
        event->accept();
    else
        event->ignore();
}

bool TEdForm::eventFilter(QObject* watched, QEvent* event) {
    const auto isEnter = [](QEvent* e) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    };
    // Only key presses on this dialog's descendants are handled here. Enter on the help button is
    // left alone, so it still clicks the button.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched)) &&
        !(watched == m_helpButton && isEnter(event)))
        if (FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    return QDialog::eventFilter(watched, event);
}

bool TEdForm::FormKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageDown:
        // Enter and PageDown move along the focus order like Tab does.
        focusNextPrevChild(true);
        return true;
    case Qt::Key_PageUp:
        focusNextPrevChild(false);
        return true;
    case Qt::Key_F2:
        OKSpeedButtonClick();
        return true;
    case Qt::Key_Escape:
        AbortSpeedButtonClick();
        return true;
    default:
        return false;
    }
}

void TEdForm::ensureVisible(QWidget* now) {
    // Scrolls the focused control into view with a margin of half a row (10 px). Focus outside the
    // rows is ignored.
    if (now && m_rows && m_rows->isAncestorOf(now))
        m_scrollBox->ensureWidgetVisible(now, 0, kRowHeight / 2);
}
