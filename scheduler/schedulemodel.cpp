/*
 * Keeps the grid as a vector of two-string rows whose element 0 is the header, and maps grid rows
 * to the table view's rows, which sit one lower. Each mutation wraps the vector change in the
 * matching begin/end calls or change signal so an attached view stays consistent. After any
 * mutation the vector holds at least two rows.
 */
#include "schedulemodel.h"

ScheduleModel::ScheduleModel(QObject* parent) : QAbstractTableModel(parent), m_rows(2)
{
    m_rows[0] = {QStringLiteral("Stop"), QStringLiteral("Start")};
}

const QString& ScheduleModel::cell(int col, int row) const
{
    // A static empty string lets out-of-range reads return a reference just like in-range ones.
    static const QString empty;
    if (row < 0 || row >= gridRowCount() || col < 0 || col >= kColumns)
        return empty;
    return m_rows[size_t(row)][size_t(col)];
}

void ScheduleModel::setCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= gridRowCount() || col < 0 || col >= kColumns)
        return;
    m_rows[size_t(row)][size_t(col)] = text;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, col, col);
    } else {
        // Grid row r is view row r - 1; for example, grid row 3 is view row 2.
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i);
    }
}

void ScheduleModel::setGridRowCount(int rows)
{
    rows = std::max(rows, 2);
    const int old = gridRowCount();
    if (rows > old) {
        // View rows run from 0 to old - 2, so growing from 3 to 5 grid rows inserts view rows 2 to
        // 3; shrinking mirrors this.
        beginInsertRows({}, old - 1, rows - 2);
        m_rows.resize(size_t(rows));
        endInsertRows();
    } else if (rows < old) {
        beginRemoveRows({}, rows - 1, old - 2);
        m_rows.resize(size_t(rows));
        endRemoveRows();
    }
}

void ScheduleModel::setEntryRows(std::vector<std::array<QString, kColumns>> rows)
{
    beginResetModel();
    const auto header = m_rows[0];
    m_rows = std::move(rows);
    m_rows.insert(m_rows.begin(), header);
    if (m_rows.size() < 2)
        m_rows.resize(2);
    endResetModel();
}

void ScheduleModel::setGridRows(std::vector<std::array<QString, kColumns>> rows)
{
    beginResetModel();
    // The header is moved out before the vector is replaced and then written over rows[0], so
    // whatever the caller put there is discarded.
    auto header = std::move(m_rows[0]);
    m_rows = std::move(rows);
    if (m_rows.size() < 2)
        m_rows.resize(2);
    m_rows[0] = std::move(header);
    endResetModel();
}

void ScheduleModel::appendPair(const QString& stop, const QString& start)
{
    const int n = gridRowCount();
    // The previous empty last row n - 1 receives the pair, and the row added after it becomes the
    // new empty last row.
    setGridRowCount(n + 1);
    setCell(kStop, n - 1, stop);
    setCell(kStart, n - 1, start);
}

void ScheduleModel::deleteGridRow(int row)
{
    if (row < 1 || row >= gridRowCount())
        return;
    // Removing the row itself is the same as moving the rows below it up and dropping
    // the last one, and lets the view keep its selection in place.
    beginRemoveRows({}, row - 1, row - 1);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // Deleting from a two-row grid would leave only the header, so an empty entry row is added
    // back.
    if (gridRowCount() < 2) {
        beginInsertRows({}, 0, 0);
        m_rows.resize(2);
        endInsertRows();
    }
}

int ScheduleModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : gridRowCount() - 1;
}

int ScheduleModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return cell(index.column(), index.row() + 1);
}

QVariant ScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return cell(section, 0);
    return section + 1;
}
