#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// A circle with a person's initials: filled with the person's colour at 14 %, a 2 px border at
// 35 %, the initials centred in the colour at 0.34 x the size, weight 700.
class InitialsAvatar final : public QWidget
{
    Q_OBJECT

public:
    InitialsAvatar(const QString& name,
                   const std::optional<QString>& colorText,
                   int size,
                   QWidget* parent = nullptr);

    [[nodiscard]] const QString& initials() const { return m_initials; }
    // For an avatar that follows a form's name and colour fields.
    void setName(const QString& name);
    void setColorText(const std::optional<QString>& colorText);
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    QColor m_color;
    int m_size;
};
