/*
 * A read-only table view over a RecordGridModel that keeps its current cell in step with the table
 * cursor in both directions. Picking a cell moves the table to that row. A model reset or a cursor
 * move selects the cell of the table's current record through `syncToTable`. `m_syncing` marks
 * selection changes made by `syncToTable`, so they are not sent back to the table. A delegate
 * draws a true or false picture over the cells of logical columns.
 */
#include "ui/records/RecordGrid.h"

#include "core/foundations/Table.h"
#include "ui/records/RecordGridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws the cell as usual, then the picture of a logical value at its top left corner.
class LogicalCellDelegate : public QStyledItemDelegate {
public:
    explicit LogicalCellDelegate(RecordGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The base paint runs first so the picture lands on top of the background. The picture is
    // chosen by LogicalRole, and a null pixmap (pictures never set) draws nothing.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const RecordGridModel* model = m_grid->recordModel();
        if (!model || !model->isLogicalColumn(index.column()))
            return;
        const QPixmap& picture = m_grid->picture(index.data(RecordGridModel::LogicalRole).toBool());
        if (!picture.isNull())
            painter->drawPixmap(option.rect.topLeft() + QPoint(1, 1), picture);
    }

private:
    RecordGrid* m_grid;
};

} // namespace

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("DBGrid1"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setItemDelegate(new LogicalCellDelegate(this));
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(16);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setToolTip(QStringLiteral("Klicken Sie doppelt auf die Spalte \"Selected\" um die Adressen zu "
                              "markieren an die Sie ein eMail versenden wollen."));
}

void RecordGrid::setRecordModel(RecordGridModel* model) {
    m_model = model;
    setModel(model);
    // The connection is made after `setModel`, because `setModel` gives the view a new selection
    // model and this handler must watch that one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !current.isValid() || !m_model || !m_model->table())
                    return;
                Table* table = m_model->table();
                // The table only moves while it is in Browse state, so a record being edited or
                // appended is never left by a click.
                if (table->isOpen() && table->recNo() != current.row() &&
                    table->state() == Table::State::Browse)
                    table->moveTo(current.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, &RecordGrid::syncToTable);
    connect(model, &RecordGridModel::currentRecordMoved, this, &RecordGrid::syncToTable);
}

void RecordGrid::setCellPictures(const QPixmap& truePicture, const QPixmap& falsePicture) {
    m_true = truePicture;
    m_false = falsePicture;
    // The viewport is repainted so logical cells show the new pictures at once.
    viewport()->update();
}

void RecordGrid::setGridFont(const QFont& font) {
    setFont(font);
    horizontalHeader()->setFont(font);
    // The row height is the font height plus 6, but never below 19. A 16 px font gives 22 and a 10
    // px font gives 19.
    const int rowHeight = std::max(QFontMetrics(font).height() + 6, 19);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    if (m_model)
        m_model->setTitleFont(font);
}

void RecordGrid::syncToTable() {
    if (!m_model || !m_model->table() || !m_model->table()->isOpen())
        return;
    const int row = m_model->table()->recNo();
    // A record number outside the rows, such as -1 on an empty table, leaves the selection as it
    // is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_syncing = true;
    // The current column is kept. An invalid current index (column -1) becomes column 0, and the
    // result is limited to the last column.
    const int column = std::max(0, currentIndex().column());
    const QModelIndex target = m_model->index(row, std::min(column, m_model->columnCount() - 1));
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
    m_syncing = false;
}
