#pragma once

#include <QWidget>

class QVBoxLayout;

// A column of list rows, each followed by a 1 px divider in the outline colour that the column
// paints itself: a divider widget per row cost about as much to style, show and paint as the
// row. The rows are the column's layout's widgets, in order, with the spare height after them.
class RowStack final : public QWidget
{
    Q_OBJECT

public:
    explicit RowStack(QWidget* parent = nullptr);

    [[nodiscard]] int rowCount() const;
    void insertRow(int index, QWidget* row);
    void appendRow(QWidget* row) { insertRow(rowCount(), row); }
    // Takes the last row out of the column (hidden, not deleted).
    QWidget* takeLastRow();
    [[nodiscard]] QVBoxLayout* rowLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};
