#include "shell/ui/ChipButton.h"

#include "shell/ui/Animations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/PillShadowEffect.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

QColor blend(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

ChipButton::ChipButton(const QString& label, bool selected, std::optional<AppIcon> icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
    , m_icon(icon)
    , m_selection(selected ? 1 : 0)
{
    setText(label);
    setFont(textFont(TextStyle::labelLarge));
    setCursor(Qt::PointingHandCursor);
    // A row holds many chips and one is selected: the shadow and the easing are made when needed.
    if (selected)
        showShadow(true);
}

void ChipButton::showShadow(bool shown)
{
    if (!graphicsEffect() && !shown)
        return;
    if (!graphicsEffect())
        setGraphicsEffect(
            new PillShadowEffect(12, QPointF(0, 2), withOpacity(AppTheme::of(this).primary(), 0.4), this));
    graphicsEffect()->setEnabled(shown);
}

void ChipButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    showShadow(selected);
    if (!animationsEnabled(this)) {
        m_selection = selected ? 1 : 0;
        update();
        return;
    }
    if (!m_ease) {
        m_ease = new QVariantAnimation(this);
        m_ease->setDuration(200);
        connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_selection = value.toDouble();
            update();
        });
    }
    m_ease->stop();
    m_ease->setStartValue(m_selection);
    m_ease->setEndValue(selected ? 1.0 : 0.0);
    m_ease->start();
}

void ChipButton::setIconFile(const QString& fileName)
{
    m_iconFile = fileName;
    updateGeometry();
    update();
}

QSize ChipButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int iconWidth = m_icon || !m_iconFile.isEmpty() ? 20 + 8 : 0;
    return QSize(22 + iconWidth + m_label.advanceOf(text(), font()) + 22,
                 14 + std::max(20, metrics.height()) + 14);
}

void ChipButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const QColor background = blend(AppColors::of(this).subtleSurface, theme.primary(), m_selection);
    const QColor foreground = blend(theme.onSurface(), theme.onPrimary(), m_selection);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? background.darker(108) : background);
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    int x = 22;
    if (!m_iconFile.isEmpty()) {
        painter.drawPixmap(x, (height() - 20) / 2,
                           namedIconPixmap(m_iconFile, foreground, 20, devicePixelRatioF()));
        x += 20 + 8;
    } else if (m_icon) {
        painter.drawPixmap(x, (height() - 20) / 2, iconPixmap(*m_icon, foreground, 20, devicePixelRatioF()));
        x += 20 + 8;
    }
    painter.setPen(foreground);
    painter.setFont(font());
    drawShapedLine(painter, shapedLabel(), QRect(x, 0, width() - x - 22, height()));
}
