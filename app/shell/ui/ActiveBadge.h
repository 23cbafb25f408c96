#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// What the badge below shows for a state, in the language and theme of `context`; the list rows
// paint it themselves, without a widget of its own.
struct ActiveBadgeLook
{
    QString text;
    QColor colour;

    [[nodiscard]] static ActiveBadgeLook of(bool active, const QWidget* context);
    [[nodiscard]] static QFont font();
    // The pill's size around the text in `font` (measured once per text and font).
    [[nodiscard]] QSize size(const QFont& font) const;
    void paint(QPainter& painter, const QRect& pill, const QFont& font) const;
};

// "Active" / "Aktif" in green, or "Inactive" / "Pasif" in the outline colour, as a small pill on
// the same colour at 12 %.
class ActiveBadge final : public QWidget
{
    Q_OBJECT

public:
    ActiveBadge(bool active, QWidget* parent = nullptr);

    void setActive(bool active);

    [[nodiscard]] const QString& text() const { return m_look.text; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<bool> m_active;
    ActiveBadgeLook m_look;
};
