/*
 * Paints one line of text and cross-fades to a new one. setText() keeps the old text and restarts
 * the animation, whose value from 0 to 1 becomes the progress that paintEvent() turns into opacity
 * and offset. At progress 1 only the current text is drawn.
 */
#include "shell/ui/AnimatedSwapText.h"

#include "shell/ui/Animations.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

AnimatedSwapText::AnimatedSwapText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_swap(new QVariantAnimation(this))
{
    m_swap->setStartValue(0.0);
    m_swap->setEndValue(1.0);
    m_swap->setDuration(durationMs);
    connect(m_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AnimatedSwapText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_previous = m_text;
    m_text = text;
    // The size hint follows the new text at once, so the layout may resize while the old text is
    // still fading.
    updateGeometry();
    if (!animationsEnabled(this)) {
        m_progress = 1;
        update();
        return;
    }
    // A change during a running swap starts over from 0, with the text that was coming in now
    // going out.
    m_swap->stop();
    m_progress = 0;
    m_swap->start();
}

bool AnimatedSwapText::isAnimating() const { return m_swap->state() == QAbstractAnimation::Running; }

QSize AnimatedSwapText::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text) + 2, metrics.height());
}

void AnimatedSwapText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    // Only the resting text is elided to the width; during the swap both texts are drawn
    // unshortened.
    if (m_progress >= 1) {
        painter.drawText(rect(), flags, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
        return;
    }
    QEasingCurve fadeOut(QEasingCurve::BezierSpline);
    fadeOut.addCubicBezierSegment(QPointF(0.55, 0.055), QPointF(0.675, 0.19), QPointF(1, 1));
    const qreal rise = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress);
    painter.setOpacity(1 - fadeOut.valueForProgress(m_progress));
    painter.drawText(rect(), flags, m_previous);
    painter.setOpacity(rise);
    // The offset shrinks as the text rises: at height 20 and rise 0.5 it is 0.5 * 0.35 * 20 = 3.5,
    // cut to 3 pixels below its place.
    painter.drawText(rect().translated(0, int((1 - rise) * 0.35 * height())), flags, m_text);
}
