#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A circular progress indicator: a turning arc while animations run, a still one otherwise.
class BusyIndicator final : public QWidget
{
    Q_OBJECT

public:
    BusyIndicator(int size, qreal strokeWidth, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    [[nodiscard]] QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    qreal m_strokeWidth;
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation* m_spin;
};
