#pragma once

#include <QWidget>

#include <optional>

// "Active" / "Aktif" in green, or "Inactive" / "Pasif" in the outline colour, as a small pill on
// the same colour at 12 %.
class ActiveBadge final : public QWidget
{
    Q_OBJECT

public:
    ActiveBadge(bool active, QWidget* parent = nullptr);

    void setActive(bool active);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<bool> m_active;
    QString m_text;
    QColor m_color;
};
