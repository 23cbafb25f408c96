#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows like words in a paragraph, starting a new row when the next item
// does not fit: the wraps of header actions, staff tiles, chips, swatches and dialog buttons.
// Rows are aligned to the start, the centre or the end; items of a row are centred vertically.
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;

    void setRowAlignment(Qt::Alignment alignment) { m_rowAlignment = alignment; }
    // Items of a row are centred vertically unless told to align to the row's top.
    void setItemsAlignedTop(bool top) { m_itemsTop = top; }

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return int(m_items.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    Qt::Alignment m_rowAlignment = Qt::AlignLeft;
    bool m_itemsTop = false;
};
