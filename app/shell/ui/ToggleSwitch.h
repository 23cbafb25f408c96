#pragma once

#include <QAbstractButton>

// An on/off switch with its label before it, for settings and filters.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    ToggleSwitch(const QString& label, bool on, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
