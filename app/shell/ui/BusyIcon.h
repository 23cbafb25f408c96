#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// The busy mark of the online-store toolbar: a line drawing of a snail (stroke 2, round caps and
// joins, no fill) at 24 px, tinted with the given colour or the on-surface colour. The parsed
// drawing is kept and reused.
class BusyIcon final : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIcon(std::optional<QColor> color = std::nullopt, int size = 24, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_color;
    int m_size;
};
