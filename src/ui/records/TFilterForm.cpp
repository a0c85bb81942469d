/*
 * Lays out two condition rows, each with a field list, an operator speed button and a value edit,
 * joined by a connector button, plus an expert expression edit and On, Off, Help and Close
 * buttons. Each change to a row, an operator or the connector rebuilds the expression with
 * FilterBuilder::expression. The operator and connector indices are kept in the form and advanced
 * by FilterBuilder's next functions. Each showing started by the program refills the field lists
 * from the session's profile lines. "Filter an" applies the text of the expression box, hand edits
 * included, and both On and Off refresh the record count.
 */
#include "ui/records/TFilterForm.h"

#include "core/definitions/DatabaseSession.h"
#include "core/foundations/Table.h"
#include "core/records/FilterBuilder.h"
#include "ui/foundations/CommandGuard.h"
#include "ui/foundations/DialogParts.h"
#include "ui/foundations/WindowContext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The three controls of one condition, returned by addCondition so the constructor can keep them
// as members; the group box is their parent.
struct ConditionRow {
    QComboBox* field;
    QToolButton* operation;
    QLineEdit* value;
};

// Builds a titled group with a header row and one control row on a grid. The number goes into the
// object names, so row 1 gets Field1ComboBox, Operate1Btn and Exp1Edit, and row 2 the same names
// with 2.
ConditionRow addCondition(QWidget* parent, QVBoxLayout* layout, const QString& title,
                          const QString& groupName, int number) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(groupName);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Spalte"), group), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Bedingung"), group), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Wert"), group), 0, 2);

    ConditionRow row;
    row.field = new QComboBox(group);
    row.field->setObjectName(QStringLiteral("Field%1ComboBox").arg(number));
    row.field->setMaxVisibleItems(30);
    row.field->setMinimumWidth(145);
    // The list grows to fit its longest field name.
    row.field->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(row.field, 1, 0);

    // A speed button: clicking cycles the operator without taking the focus.
    row.operation = new QToolButton(group);
    row.operation->setObjectName(QStringLiteral("Operate%1Btn").arg(number));
    row.operation->setFocusPolicy(Qt::NoFocus);
    row.operation->setMinimumSize(65, 22);
    row.operation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(row.operation, 1, 1);

    row.value = new QLineEdit(group);
    row.value->setObjectName(QStringLiteral("Exp%1Edit").arg(number));
    row.value->setMinimumWidth(153);
    grid->addWidget(row.value, 1, 2);
    // Only the value column takes extra width.
    grid->setColumnStretch(2, 1);

    layout->addWidget(group);
    return row;
}

// All four buttons share the minimum width of 97, so they line up at the same size.
QPushButton* addButton(QWidget* parent, QHBoxLayout* layout, const QString& name,
                       const QString& caption, QStyle::StandardPixmap icon) {
    QPushButton* button = iconButton(parent, icon, caption, name);
    button->setMinimumWidth(97);
    layout->addWidget(button);
    return button;
}

// The position is the list's current index, which is -1 when nothing is chosen; then the field
// name is left empty instead of taking the text. An empty list gives position -1 and an empty
// field.
FilterBuilder::Condition conditionOf(QComboBox* field, int operatorIndex, QLineEdit* value) {
    FilterBuilder::Condition condition;
    condition.position = field->currentIndex();
    condition.field = condition.position >= 0 ? field->currentText() : QString();
    condition.operatorIndex = operatorIndex;
    condition.value = value->text();
    return condition;
}

// The index is read before clear(), which would reset it to -1.
void refill(QComboBox* box, const QStringList& names, int defaultPosition) {
    const int remembered = box->currentIndex();
    // Without the blocker, clear() and addItems() would fire currentIndexChanged and rebuild the
    // expression from a half-filled list; FormActivate rebuilds it once afterwards instead.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
    // A remembered position is kept and otherwise the default is used; a position past the new
    // list selects nothing. With position 12 and a database of 10 names, 12 is not below 10, so
    // the index becomes -1. On the first showing the index is -1, so the default position applies.
    const int position = remembered >= 0 ? remembered : defaultPosition;
    box->setCurrentIndex(position < names.size() ? position : -1);
}

} // namespace

TFilterForm::TFilterForm(const WindowContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    initToolWindow(*this, QStringLiteral("FilterForm"), QStringLiteral("Filter"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 14);
    layout->setSpacing(8);
    // The window takes its size from the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading =
        new QLabel(QStringLiteral("Filtern von Datensätzen nach bestimmten Kriterien:"), this);
    heading->setObjectName(QStringLiteral("Label7"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(13);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: black;"));
    heading->setContentsMargins(8, 0, 0, 0);
    layout->addWidget(heading);

    const ConditionRow first =
        addCondition(this, layout, QStringLiteral("Bedingung 1"), QStringLiteral("GroupBox1"), 1);
    m_field1 = first.field;
    m_operate1 = first.operation;
    m_exp1 = first.value;

    m_connector = new QToolButton(this);
    m_connector->setObjectName(QStringLiteral("ConectorBtn"));
    m_connector->setFocusPolicy(Qt::NoFocus);
    // As wide as its longest caption, so cycling does not make it jump.
    m_connector->setText(FilterBuilder::connectorCaption(1));
    // The size hint is measured with caption 1 set and widened by 16 pixels, with a floor of 129.
    m_connector->setFixedSize(std::max(129, m_connector->sizeHint().width() + 16), 22);
    m_connector->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_connector, 0, Qt::AlignHCenter);

    const ConditionRow second =
        addCondition(this, layout, QStringLiteral("Bedingung 2"), QStringLiteral("GroupBox2"), 2);
    m_field2 = second.field;
    m_operate2 = second.operation;
    m_exp2 = second.value;
    // Condition 2 starts disabled, to match connector index 1, which ConectorBtnClick treats as
    // having no second condition.
    m_field2->setEnabled(false);
    m_operate2->setEnabled(false);
    m_exp2->setEnabled(false);

    layout->addSpacing(8);
    auto* expertLabel =
        new QLabel(QStringLiteral("Für Experten: Selbst definiertes Filterkriterium"), this);
    expertLabel->setObjectName(QStringLiteral("Label8"));
    expertLabel->setContentsMargins(8, 0, 0, 0);
    layout->addWidget(expertLabel);
    m_expression = new QLineEdit(this);
    m_expression->setObjectName(QStringLiteral("ExpressionEdit"));
    m_expression->setMinimumWidth(393);
    layout->addWidget(m_expression);
    expertLabel->setBuddy(m_expression);

    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(7);
    QPushButton* on = addButton(this, buttons, QStringLiteral("OnBitBtn"),
                                QStringLiteral("Filter an"), QStyle::SP_DialogApplyButton);
    // As the default button, "Filter an" is pressed by Enter in the dialog's edits.
    on->setDefault(true);
    QPushButton* off = addButton(this, buttons, QStringLiteral("OffBitBtn"),
                                 QStringLiteral("Filter aus"), QStyle::SP_DialogResetButton);
    QPushButton* help = addButton(this, buttons, QStringLiteral("HilfeBitBtn"),
                                  QStringLiteral("Hilfe"), QStyle::SP_DialogHelpButton);
    QPushButton* close = addButton(this, buttons, QStringLiteral("CloseButton"),
                                   QStringLiteral("Schließen"), QStyle::SP_DialogCloseButton);
    layout->addLayout(buttons);

    connect(m_field1, &QComboBox::currentIndexChanged, this, &TFilterForm::Field1ComboBoxChange);
    connect(m_exp1, &QLineEdit::textChanged, this, &TFilterForm::Exp1EditChange);
    connect(m_operate1, &QToolButton::clicked, this, &TFilterForm::Operate1BtnClick);
    connect(m_field2, &QComboBox::currentIndexChanged, this, &TFilterForm::Field2ComboBoxChange);
    connect(m_exp2, &QLineEdit::textChanged, this, &TFilterForm::Exp2EditChange);
    connect(m_operate2, &QToolButton::clicked, this, &TFilterForm::Operate2BtnClick);
    connect(m_connector, &QToolButton::clicked, this, &TFilterForm::ConectorBtnClick);
    connect(on, &QPushButton::clicked, this, &TFilterForm::OnBitBtnClick);
    connect(off, &QPushButton::clicked, this, &TFilterForm::OffBitBtnClick);
    connect(help, &QPushButton::clicked, this, &TFilterForm::HilfeBitBtnClick);
    // Close accepts the dialog, which only hides it, so all controls keep their contents.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // FormCreate
    m_operate1->setText(FilterBuilder::operatorText(m_operator1Index));
    // The captions follow the starting indices, so the buttons agree with the state before the
    // first click. The connector caption is set again here after its size was fixed.
    m_operate2->setText(FilterBuilder::operatorText(m_operator2Index));
    m_connector->setText(FilterBuilder::connectorCaption(m_connectorIndex));
}

// Only a show started by the program refills the lists, not a window system show such as restoring
// from minimized.
void TFilterForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TFilterForm::FormActivate() {
    // The lists follow the database open now; the selections are kept by position.
    const QStringList names = FilterBuilder::fieldNames(m_context.session.profileLines());
    refill(m_field1, names, FilterBuilder::kDefaultFirstPosition);
    refill(m_field2, names, FilterBuilder::kDefaultSecondPosition);
    // One rebuild covers both refills, because their signals were blocked.
    UpdateExpressionEdit();
    m_field1->setFocus();
}

// The expression is built from what the controls show, so the expert box never disagrees
// with them; a disabled condition 2 contributes nothing.
void TFilterForm::UpdateExpressionEdit() {
    m_expression->setText(
        FilterBuilder::expression(conditionOf(m_field1, m_operator1Index, m_exp1), m_connectorIndex,
                                  conditionOf(m_field2, m_operator2Index, m_exp2)));
}

void TFilterForm::Field1ComboBoxChange() {
    UpdateExpressionEdit();
}

void TFilterForm::Exp1EditChange() {
    UpdateExpressionEdit();
}

void TFilterForm::Operate1BtnClick() {
    // The index, the caption and the expression change in one step, so they never disagree.
    m_operator1Index = FilterBuilder::nextOperator(m_operator1Index);
    m_operate1->setText(FilterBuilder::operatorText(m_operator1Index));
    UpdateExpressionEdit();
}

void TFilterForm::Field2ComboBoxChange() {
    UpdateExpressionEdit();
}

void TFilterForm::Exp2EditChange() {
    UpdateExpressionEdit();
}

void TFilterForm::Operate2BtnClick() {
    m_operator2Index = FilterBuilder::nextOperator(m_operator2Index);
    m_operate2->setText(FilterBuilder::operatorText(m_operator2Index));
    UpdateExpressionEdit();
}

void TFilterForm::ConectorBtnClick() {
    m_connectorIndex = FilterBuilder::nextConnector(m_connectorIndex);
    m_connector->setText(FilterBuilder::connectorCaption(m_connectorIndex));
    // Connector index 1 means no second condition; every other index enables row 2.
    const bool second = m_connectorIndex != 1;
    m_field2->setEnabled(second);
    m_operate2->setEnabled(second);
    m_exp2->setEnabled(second);
    UpdateExpressionEdit();
}

// The box's text is used, not the rows, so a hand-edited expression is what gets applied. The
// count is refreshed inside the callback, so only when runOnOpenTable ran it.
void TFilterForm::OnBitBtnClick() {
    m_context.runOnOpenTable([&](Table& table) {
        FilterBuilder::switchOn(table, m_expression->text());
        m_context.status.showRecordCount();
    });
}

void TFilterForm::OffBitBtnClick() {
    // Unlike "Filter an", this checks only that a table is active, not that it is open. A wait
    // cursor is shown while the filter is removed, and errors are reported through the dialogs.
    runGuarded(m_context.dialogs, [&] {
        Table* table = m_context.activeTable();
        if (!table)
            return;
        WaitCursor wait;
        FilterBuilder::switchOff(*table);
        m_context.status.showRecordCount();
    });
}

void TFilterForm::HilfeBitBtnClick() {
    m_context.openHelpPage();
}
