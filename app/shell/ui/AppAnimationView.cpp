/*
 * Plays a JSON animation from the resources with rlottie: a timer advances the frame index,
 * renderFrame() draws that frame into an image, and paintEvent() copies the image to the widget.
 * The timer runs only between show and hide events. If no animation was loaded, the icon is
 * painted and the timer is never started.
 */
#include "shell/ui/AppAnimationView.h"

#include "shell/ui/Animations.h"
#include "shell/ui/AppColors.h"

#include <QFile>
#include <QPainter>
#include <QTimer>

#include <rlottie.h>

QString appAnimationResource(AppAnimation animation)
{
    switch (animation) {
    case AppAnimation::loading:
        return QStringLiteral(":/animations/loading.json");
    case AppAnimation::empty:
        return QStringLiteral(":/animations/empty.json");
    case AppAnimation::success:
        break;
    }
    return QStringLiteral(":/animations/success.json");
}

bool appAnimationRepeats(AppAnimation animation) { return animation != AppAnimation::success; }

AppAnimationView::AppAnimationView(AppAnimation animation, int size, AppIcon fallback, QWidget* parent)
    : QWidget(parent)
    , m_kind(animation)
    , m_size(size)
    , m_fallback(fallback)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("appAnimationView"));
    setFixedSize(size, size);
    if (animationsEnabled(this)) {
        QFile file(appAnimationResource(animation));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray json = file.readAll();
            // The resource path serves as rlottie's cache key, so it must differ between
            // animations.
            m_animation = rlottie::Animation::loadFromData(json.toStdString(),
                                                           appAnimationResource(animation).toStdString());
        }
    }
    if (m_animation) {
        // A rate that is not positive counts as 30. The interval is cut to whole milliseconds: 60
        // frames a second give 16, 30 give 33.
        const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30;
        m_timer->setInterval(int(1000 / rate));
        connect(m_timer, &QTimer::timeout, this, [this] {
            const std::size_t total = m_animation->totalFrame();
            // Of 90 frames, index 89 is the last: a repeating animation goes back to 0, a single
            // one stops the timer and keeps its last picture.
            if (m_frameIndex + 1 >= total) {
                if (!appAnimationRepeats(m_kind)) {
                    m_timer->stop();
                    return;
                }
                m_frameIndex = 0;
            } else {
                ++m_frameIndex;
            }
            renderFrame();
        });
        // The first frame is drawn here so that a paint before the first timer tick has an image.
        renderFrame();
    }
}

AppAnimationView::~AppAnimationView() = default;

void AppAnimationView::renderFrame()
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels: a size of 48 at ratio 1.5 gives 72. Setting the ratio
    // on the image afterwards makes it paint at 48 again.
    const int pixels = int(m_size * ratio);
    m_frame = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    m_frame.fill(Qt::transparent);
    // The surface writes straight into the image's memory, so the image must not be replaced
    // before renderSync() returns.
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_frame.bits()), std::size_t(pixels),
                             std::size_t(pixels), std::size_t(m_frame.bytesPerLine()));
    m_animation->renderSync(m_frameIndex, surface);
    m_frame.setDevicePixelRatio(ratio);
    update();
}

void AppAnimationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_animation) {
        painter.drawImage(0, 0, m_frame);
        return;
    }
    // Half the widget's size but at least 16: a size of 48 gives an icon of 24 at offset 12, a
    // size of 20 gives 16 at offset 2.
    const int icon = std::max(16, m_size / 2);
    painter.drawPixmap((m_size - icon) / 2, (m_size - icon) / 2,
                       iconPixmap(m_fallback, AppColors::of(this).muted, icon, devicePixelRatioF()));
}

void AppAnimationView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Playing goes on from the frame where it was hidden. A finished single animation stops again
    // at the first tick.
    if (m_animation)
        m_timer->start();
}

void AppAnimationView::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}
