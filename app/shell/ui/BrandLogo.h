#pragma once

#include <QWidget>

// The product's mark at a given height: "assets/brand/" + "brevano-icon" (icon form) or
// "brevano-logo-hor" (with the product name), + "-light" on the dark theme. The marks are vector
// drawings, so they stay sharp at every height and density.
class BrandLogo final : public QWidget
{
    Q_OBJECT

public:
    BrandLogo(int height, bool icon, QWidget* parent = nullptr);

    // ":/brand/brevano-logo-hor-light.svg" and the like.
    [[nodiscard]] static QString resourceFor(bool icon, bool darkTheme);
    [[nodiscard]] const QString& resource() const { return m_resource; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_resource;
    QSize m_size;
};
