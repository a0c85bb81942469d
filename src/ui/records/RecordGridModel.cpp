/*
 * Presents a Table as a Qt table model. Rows are the table's record numbers, and columns are the
 * grid's column list, matched to field numbers by name. Cell values come from `rowAt`, which reads
 * rows in blocks of kBlockRows and drops the least recently used block once kCachedBlocks are
 * held. Table signals keep it current: `dataSetChanged` resets the model and its cache,
 * `recordChanged` drops the block of the current row, and `currentChanged` moves the ▶ marker in
 * the row header and tells the grid. Column titles turn bold and red when highlighted, or when
 * they show the primary order.
 */
#include "ui/records/RecordGridModel.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/Table.h"

#include <QColor>
#include <QFont>

RecordGridModel::RecordGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordGridModel::setTable(Table* table) {
    if (m_table == table)
        return;
    // Every connection from the old table to this model is removed, so its signals no longer reach
    // this model.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    beginResetModel();
    m_table = table;
    m_blocks.clear();
    mapColumns();
    // `m_currentRow` is -1 while there is no open table.
    m_currentRow = m_table && m_table->isOpen() ? m_table->recNo() : -1;
    endResetModel();
    if (!m_table)
        return;
    connect(m_table, &Table::dataSetChanged, this, &RecordGridModel::reset);
    connect(m_table, &Table::recordChanged, this, &RecordGridModel::refreshCurrentRow);
    connect(m_table, &Table::currentChanged, this, &RecordGridModel::currentMoved);
    // When the table is destroyed, the model resets itself to empty.
    connect(m_table, &QObject::destroyed, this, [this] { setTable(nullptr); });
}

void RecordGridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_highlighted = QVector<bool>(columns.size(), false);
    mapColumns();
    endResetModel();
}

void RecordGridModel::mapColumns() {
    m_fieldOfColumn.clear();
    if (!m_table || !m_table->isOpen())
        return;
    // Each column gets the number `findField` returns for its field name. Without an open table
    // the map stays empty, so `fieldOfColumn` gives -1 for every column.
    for (int i = 0; i < m_columns.size(); ++i)
        m_fieldOfColumn.insert(i, m_table->findField(m_columns[i].fieldName));
}

void RecordGridModel::setLogicalFields(const QStringList& fieldNames) {
    m_logicalFields = fieldNames;
    // The whole cell range is reported changed, because any column may have become logical or
    // stopped being so.
    if (!m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(std::max(0, rowCount() - 1), m_columns.size() - 1));
}

bool RecordGridModel::isLogicalColumn(int column) const {
    return column >= 0 && column < m_columns.size() &&
           m_logicalFields.contains(m_columns[column].fieldName);
}

void RecordGridModel::setHighlighted(int column, bool highlighted) {
    if (column < 0 || column >= m_highlighted.size())
        return;
    m_highlighted[column] = highlighted;
    // The primary order's title gives up its highlight, so every title may change.
    emit headerDataChanged(Qt::Horizontal, 0, m_columns.size() - 1);
}

bool RecordGridModel::isHighlighted(int column) const {
    if (column < 0 || column >= m_highlighted.size())
        return false;
    // An explicitly set highlight wins without further checks.
    if (m_highlighted[column])
        return true;
    // Without a chosen order the table runs in its primary order, shown on its key's column.
    if (m_highlighted.contains(true) || !m_table || !m_table->isOpen() ||
        !m_table->indexName().isEmpty())
        return false;
    const int field = fieldOfColumn(column);
    if (field < 0)
        return false;
    // The fallback only counts a primary index of exactly one field, compared case-insensitively.
    // For example, a primary index on "ID" lights the ID column when no highlight is set and no
    // index name is chosen.
    for (const IndexDef& index : m_table->indexes()) {
        const QStringList names = index.fieldNames();
        if (index.primary && names.size() == 1 &&
            names.first().compare(m_table->fields()[field].name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void RecordGridModel::clearHighlights() {
    m_highlighted.fill(false);
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, m_columns.size() - 1);
}

void RecordGridModel::reset() {
    beginResetModel();
    m_blocks.clear();
    mapColumns();
    m_currentRow = m_table && m_table->isOpen() ? m_table->recNo() : -1;
    endResetModel();
}

void RecordGridModel::refreshCurrentRow() {
    if (!m_table || !m_table->isOpen() || m_table->recNo() < 0)
        return;
    const int row = m_table->recNo();
    // Row 300 lies in block 2 (300 / 128), so rows 256 to 383 are read again the next time any of
    // them is shown.
    m_blocks.remove(row / kBlockRows);
    if (row < rowCount() && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, m_columns.size() - 1));
}

void RecordGridModel::currentMoved() {
    const int previous = m_currentRow;
    m_currentRow = m_table && m_table->isOpen() ? m_table->recNo() : -1;
    // Both the old and the new row headers are repainted, so the ▶ marker moves.
    if (previous >= 0 && previous < rowCount())
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (m_currentRow >= 0 && m_currentRow < rowCount())
        emit headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
    emit currentRecordMoved();
}

int RecordGridModel::rowCount(const QModelIndex& parent) const {
    // A model with no columns shows no rows either.
    if (parent.isValid() || !m_table || !m_table->isOpen() || m_columns.isEmpty())
        return 0;
    return m_table->recordCount();
}

int RecordGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns.size();
}

const QVector<QVariant>& RecordGridModel::rowAt(int row) const {
    const int blockNumber = row / kBlockRows;
    auto it = m_blocks.find(blockNumber);
    if (it == m_blocks.end()) {
        // When the cache is full, a linear scan finds the block with the smallest use stamp, and
        // that block is dropped.
        if (m_blocks.size() >= kCachedBlocks) {
            auto oldest = m_blocks.begin();
            for (auto b = m_blocks.begin(); b != m_blocks.end(); ++b)
                if (b->lastUse < oldest->lastUse)
                    oldest = b;
            m_blocks.erase(oldest);
        }
        Block block;
        const int first = blockNumber * kBlockRows;
        // The last block may be short: with 300 records, block 2 holds rows 256 to 299.
        const int last = std::min(m_table->recordCount(), first + kBlockRows);
        block.rows.reserve(last - first);
        for (int r = first; r < last; ++r)
            block.rows.append(m_table->rowValues(r));
        it = m_blocks.insert(blockNumber, block);
    }
    // Every access stamps the block with a rising counter, and that stamp drives eviction. The
    // counter is mutable because `data` is const.
    it->lastUse = ++m_useCounter;
    // The reference points into `m_blocks` and stays valid only until the next `rowAt` changes the
    // cache, so `data` copies the value at once.
    return it->rows[row - blockNumber * kBlockRows];
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_table || !m_table->isOpen())
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    if (role == Qt::TextAlignmentRole) {
        switch (m_table->fields()[field].kind) {
        case FieldKind::Integer:
        case FieldKind::AutoInc:
        case FieldKind::Float:
        case FieldKind::Currency:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole && role != LogicalRole && role != Qt::ToolTipRole)
        return {};
    // The row being edited reads its live value from the table, because the cache holds the values
    // as they were when the block was read.
    const bool editingHere =
        index.row() == m_table->recNo() && (m_table->state() == Table::State::Edit);
    const QVariant value = editingHere ? m_table->value(field) : [&] {
        const QVector<QVariant>& values = rowAt(index.row());
        return field < values.size() ? values[field] : QVariant();
    }();
    // A null value counts as false for the picture.
    if (role == LogicalRole)
        return value.isNull() ? false : value.toBool();
    // Logical columns give no text, so only their picture is shown.
    if (isLogicalColumn(index.column()))
        return {};
    return FieldValues::toText(m_table->fields()[field], value);
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The vertical header shows ▶ on the table's current record and nothing on other rows.
        if (role == Qt::DisplayRole)
            return section == m_currentRow ? QStringLiteral("▶") : QString();
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].title;
    case Qt::ForegroundRole:
        return isHighlighted(section) ? QColor(Qt::red) : QColor(Qt::black);
    case Qt::FontRole:
        if (isHighlighted(section)) {
            QFont font = m_titleFont;
            font.setBold(true);
            return font;
        }
        return m_titleFont;
    default:
        return {};
    }
}
