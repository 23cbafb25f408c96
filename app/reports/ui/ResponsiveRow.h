#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

// Children side by side, sharing the width by their weights (1 each without weights), aligned at
// the top, when the row's width reaches the breakpoint; one above the other at full width below
// it. 16 between neighbours either way.
class ResponsiveRow final : public QWidget
{
    Q_OBJECT

public:
    ResponsiveRow(const QList<QWidget*>& children,
                  const QList<int>& weights,
                  int breakpoint,
                  QWidget* parent = nullptr);
    // An empty row to build the children in (`setChildren` places them): under a style sheet,
    // every child moved in from another parent would be restyled with all it holds.
    ResponsiveRow(const QList<int>& weights, int breakpoint, QWidget* parent = nullptr);

    void setChildren(const QList<QWidget*>& children);

    [[nodiscard]] bool isRow() const { return m_row; }
    // Decides by the width of `reference` (the page the row stands in) rather than its own.
    void followWidthOf(QWidget* reference);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange(bool row);

    QList<QWidget*> m_children;
    QList<int> m_weights;
    int m_breakpoint;
    QBoxLayout* m_layout;
    QWidget* m_reference = nullptr;
    bool m_row = false;
};
