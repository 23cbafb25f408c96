#pragma once

#include <QObject>

class QVariantAnimation;
class QWidget;

// Lets a view enter with a fade, a rise and a zoom when it is first shown: after `delayMs` a
// value v runs from 0 to 1 over 320 ms on an ease-out cubic curve; the view is drawn at opacity
// v, moved down by (1 - v) x rise and scaled by 0.96 + 0.04 v. It runs once. Without animations
// the view shows at once, fully opaque and in place. Owned by the view.
class StaggeredEntrance final : public QObject
{
    Q_OBJECT

public:
    static constexpr int durationMs = 320;

    StaggeredEntrance(QWidget* view, int delayMs, qreal rise = 12);

    [[nodiscard]] qreal progress() const { return m_progress; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void finish();

    QWidget* m_view;
    int m_delayMs;
    qreal m_rise;
    qreal m_progress = 1;
    bool m_started = false;
    QVariantAnimation* m_run = nullptr;
};
