#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One line of the top sellers: the rank in a round badge, the product's name over the quantity
// sold, the amount at the right. Painted as one widget: ten lines of five labels each, with a
// style sheet for every badge, were a quarter of the dashboard's widgets.
class TopSellerRow final : public QWidget
{
    Q_OBJECT

public:
    TopSellerRow(int rank,
                 QString name,
                 QString sold,
                 QString amount,
                 const QColor& badge,
                 QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int gap() const;

    QString m_rank;
    QString m_name;
    QString m_sold;
    QString m_amount;
    QColor m_badge;
};
