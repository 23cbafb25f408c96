#pragma once

#include <QFrame>

#include <functional>

// The reports dashboard's way to the day close: "Ready to close the day?", a line on what the
// close does, and "Go to end of day" (key "dashboard-day-end"), which runs the given action.
class DashboardDayCloseCard final : public QFrame
{
    Q_OBJECT

public:
    explicit DashboardDayCloseCard(std::function<void()> onOpenDayEnd, QWidget* parent = nullptr);
};
