// The schedule grid: a header row ("Stop", "Start"), the entry rows in list order and an
// always-empty last row. Rows are counted as the grid counts them: row 0 is the header,
// entries start at 1. The window's table view shows the entry rows, the header row as
// its column titles.
#pragma once

#include <QAbstractTableModel>
#include <QChar>
#include <QString>

#include <array>
#include <vector>

class ScheduleModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 2;
    static constexpr int kStop = 0;
    static constexpr int kStart = 1;

    explicit ScheduleModel(QObject* parent = nullptr);

    // Grid view of the content (row 0 is the header). Out-of-range cells read as empty.
    int gridRowCount() const { return int(m_rows.size()); }
    const QString& cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // Grows or shrinks the grid; never below the header and one entry row.
    void setGridRowCount(int rows);
    // Replaces all entry rows at once (the header stays).
    void setEntryRows(std::vector<std::array<QString, kColumns>> rows);
    // The same with rows counted as the grid counts them: rows[0] stands for the header
    // and is replaced by it.
    void setGridRows(std::vector<std::array<QString, kColumns>> rows);

    // Fills the empty last row with the pair and adds a new empty row after it.
    void appendPair(const QString& stop, const QString& start);
    // Moves the rows below `row` up by one and drops the last row.
    void deleteGridRow(int row);

    // Field delimiter of the list file.
    QChar ListDelimiter = QLatin1Char(',');
    // Used extent (see Genislik): highest filled entry row and column, 0 when none.
    int ListLastRow = 0;
    int ListLastCol = 0;

    // QAbstractTableModel: view row i is grid row i + 1.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<std::array<QString, kColumns>> m_rows;
};
