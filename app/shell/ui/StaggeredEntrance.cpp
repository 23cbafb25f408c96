/*
 * Animates a view's first showing through a graphics effect that reads one progress value. The
 * constructor attaches the effect and an event filter; the first show event starts the animation,
 * each tick updates the progress and asks for a repaint, and the end removes the effect. With
 * animations off nothing is attached and the progress stays 1.
 */
#include "shell/ui/StaggeredEntrance.h"

#include "shell/ui/Animations.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// Draws the view's picture at the entrance's opacity, offset and scale.
class EntranceEffect final : public QGraphicsEffect
{
public:
    EntranceEffect(const StaggeredEntrance* entrance, qreal rise)
        : m_entrance(entrance)
        , m_rise(rise)
    {
    }

protected:
    void draw(QPainter* painter) override
    {
        const qreal v = m_entrance->progress();
        QPoint offset;
        const QPixmap picture =
            sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        const QRectF area(offset, picture.deviceIndependentSize());
        painter->save();
        painter->setOpacity(v);
        // At v = 0.5 with a rise of 12, the picture is drawn 6 px low at a scale of 0.98. The two
        // translations around the scaling make it zoom about its centre, not the origin.
        painter->translate(0, (1 - v) * m_rise);
        const QPointF centre = area.center();
        painter->translate(centre);
        painter->scale(0.96 + 0.04 * v, 0.96 + 0.04 * v);
        painter->translate(-centre);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    const StaggeredEntrance* m_entrance;
    qreal m_rise;
};

} // namespace

StaggeredEntrance::StaggeredEntrance(QWidget* view, int delayMs, qreal rise)
    : QObject(view)
    , m_view(view)
    , m_delayMs(delayMs)
    , m_rise(rise)
{
    if (!animationsEnabled(view))
        return;
    // Set to 0 here so that the very first paint is already transparent.
    m_progress = 0;
    view->setGraphicsEffect(new EntranceEffect(this, rise));
    view->installEventFilter(this);
}

bool StaggeredEntrance::eventFilter(QObject* watched, QEvent* event)
{
    // `m_started` keeps a later hide and show from running the entrance again.
    if (watched == m_view && event->type() == QEvent::Show && !m_started)
        start();
    return QObject::eventFilter(watched, event);
}

void StaggeredEntrance::start()
{
    m_started = true;
    m_run = new QVariantAnimation(this);
    m_run->setStartValue(0.0);
    m_run->setEndValue(1.0);
    m_run->setDuration(m_delayMs + durationMs);
    // v stays 0 for the delay, then follows an ease-out cubic to 1.
    const qreal delayShare = qreal(m_delayMs) / (m_delayMs + durationMs);
    connect(m_run, &QVariantAnimation::valueChanged, this, [this, delayShare](const QVariant& value) {
        const qreal t = value.toDouble();
        // With a delay of 80 the run lasts 400 ms and the delay's share is 0.2; at t = 0.6 `local`
        // is 0.5, which the curve turns into 0.875.
        const qreal local = t <= delayShare ? 0 : (t - delayShare) / (1 - delayShare);
        m_progress = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(local);
        if (m_view->graphicsEffect())
            m_view->graphicsEffect()->update();
    });
    connect(m_run, &QVariantAnimation::finished, this, &StaggeredEntrance::finish);
    m_run->start();
}

// Taking the effect off the view also deletes it, so nothing may keep a pointer to it.
void StaggeredEntrance::finish()
{
    m_progress = 1;
    // Drawing through the effect costs a picture per frame: gone once the entrance is over.
    m_view->setGraphicsEffect(nullptr);
}
