/*
 * Draws a pill-shaped selectable button and lends the same look to rows that paint their chips
 * themselves. setSelected moves a selection value between 0 and 1, eased or at once, and paintChip
 * mixes the colours by it. The selected chip's shadow comes from a graphics effect on the chip or
 * from its parent; in the second case the chip has the parent repaint the shadow's area when it
 * moves, resizes, shows, hides or changes selection.
 */
#include "shell/ui/ChipButton.h"

#include "shell/ui/Animations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/PillShadowEffect.h"
#include "shell/ui/TextStyle.h"

#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <unordered_map>

namespace {

// The pill of one size and colour, drawn once and copied: a row of chips repaints on every press
// and selection, and filling an antialiased rounded shape costs many times a copy.
QPixmap chipPill(QSize size, const QColor& colour, qreal ratio)
{
    // What tells one cached pill from another. The pixel ratio is part of it, since the same
    // logical size needs more pixels on a denser screen; the colour includes its alpha.
    struct Look
    {
        QSize size;
        QRgb colour;
        qreal ratio;
        bool operator==(const Look&) const = default;
    };
    struct LookHash
    {
        size_t operator()(const Look& look) const
        {
            return qHashMulti(0, look.size.width(), look.size.height(), look.colour, look.ratio);
        }
    };
    static std::unordered_map<Look, QPixmap, LookHash> pills;
    const Look look{size, colour.rgba(), ratio};
    if (const auto found = pills.find(look); found != pills.end())
        return found->second;
    // Sizes, colours and ratios can keep changing, so the cache is emptied at 128 pills instead of
    // growing on; those still in use are drawn again at their next paint.
    if (pills.size() >= 128)
        pills.clear();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(QPointF(), QSizeF(size)), size.height() / 2.0, size.height() / 2.0);
    }
    pills.emplace(look, pixmap);
    return pixmap;
}

// Shared by the effect and by paintChipShadow, so both ways of drawing match. The blur of 12 and
// the downward offset of 2 come to 14, within the margin of 16.
constexpr int chipShadowBlur = 12;
constexpr QPointF chipShadowOffset(0, 2);
constexpr qreal chipShadowOpacity = 0.4;
constexpr int chipShadowMargin = 16; // beyond the blur's reach

} // namespace

ChipButton::ChipButton(const QString& label,
                       bool selected,
                       std::optional<AppIcon> icon,
                       QWidget* parent,
                       Shadow shadow)
    : QAbstractButton(parent)
    , m_shadow(shadow)
    , m_selected(selected)
    , m_icon(icon)
    , m_selection(selected ? 1 : 0)
{
    setText(label);
    setFont(textFont(TextStyle::labelLarge));
    setCursor(Qt::PointingHandCursor);
    // A row holds many chips and one is selected: the shadow and the easing are made when needed.
    if (selected)
        showOwnShadow(true);
}

void ChipButton::showOwnShadow(bool shown)
{
    // Nothing to do when the parent draws the shadow, or when there is no effect to hide. An
    // effect once made is disabled, not deleted, so selecting the chip again reuses it.
    if (m_shadow != Shadow::own || (!graphicsEffect() && !shown))
        return;
    if (!graphicsEffect())
        setGraphicsEffect(new PillShadowEffect(chipShadowBlur, chipShadowOffset,
                                               withOpacity(AppTheme::of(this).primary(), chipShadowOpacity),
                                               this));
    graphicsEffect()->setEnabled(shown);
}

QRect ChipButton::shadowArea(const QRect& geometry)
{
    return geometry.adjusted(-chipShadowMargin, -chipShadowMargin, chipShadowMargin, chipShadowMargin);
}

void ChipButton::paintShadow(QPainter& painter) const
{
    if (m_shadow == Shadow::byParent && m_selected)
        paintChipShadow(painter, this, geometry());
}

void ChipButton::paintChipShadow(QPainter& painter, const QObject* context, const QRect& frame)
{
    // Where the chip's own effect would put it: the same cached pill, moved by the offset.
    const int blur = chipShadowBlur;
    // The shadow's pixmap begins one blur width outside the frame, then moves by the offset: a
    // frame at (100, 50) puts it at (88, 40).
    painter.drawPixmap(QPointF(frame.topLeft()) + chipShadowOffset - QPointF(blur, blur),
                       pillShadow(frame.size(), blur,
                                  withOpacity(AppTheme::of(context).primary(), chipShadowOpacity),
                                  painter.device()->devicePixelRatioF()));
}

// The shadow lies outside the chip, where the chip's own update() does not reach. This acts only
// while m_selected is true, so the order of calls around a change of that flag matters.
void ChipButton::updateParentShadow(const QRect& geometry) const
{
    if (m_shadow == Shadow::byParent && m_selected && parentWidget())
        parentWidget()->update(shadowArea(geometry));
}

void ChipButton::moveEvent(QMoveEvent* event)
{
    QAbstractButton::moveEvent(event);
    // Both places are needed: the old one to wipe the shadow left there, the new one to draw it.
    updateParentShadow(QRect(event->oldPos(), size()));
    updateParentShadow(geometry());
}

void ChipButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    updateParentShadow(QRect(pos(), event->oldSize()));
    updateParentShadow(geometry());
}

void ChipButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    updateParentShadow(geometry());
}

void ChipButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    updateParentShadow(geometry());
}

void ChipButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // Must come before the flag changes, as updateParentShadow does nothing for an unselected
    // chip. The call further down covers the opposite change, to selected.
    if (m_selected)
        updateParentShadow(geometry());
    m_selected = selected;
    showOwnShadow(selected);
    updateParentShadow(geometry());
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
    // Starts from the value reached so far: a chip deselected at 0.4 on its way up eases from 0.4
    // to 0 without a jump.
    m_ease->setStartValue(m_selection);
    m_ease->setEndValue(selected ? 1.0 : 0.0);
    m_ease->start();
}

void ChipButton::setIconFile(const QString& fileName)
{
    m_iconFile = fileName;
    // A chip that had no icon becomes 28 px wider, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QFont ChipButton::labelFont() { return textFont(TextStyle::labelLarge); }

QSize ChipButton::sizeFor(int labelAdvance, const QFont& font, bool withIcon)
{
    const QFontMetrics metrics(font);
    const int iconWidth = withIcon ? 20 + 8 : 0;
    // A label of 60 in a font 17 high gives 104 x 48, or 132 x 48 with an icon; the icon's 20 px
    // is the least content height even without one.
    return QSize(22 + iconWidth + labelAdvance + 22, 14 + std::max(20, metrics.height()) + 14);
}

QSize ChipButton::sizeHint() const
{
    return sizeFor(m_label.advanceOf(text(), font()), font(), m_icon || !m_iconFile.isEmpty());
}

void ChipButton::paintChip(QPainter& painter,
                           const QObject* context,
                           const QRect& frame,
                           qreal selection,
                           bool down,
                           const QStaticText& label,
                           std::optional<AppIcon> icon,
                           const QString& iconFile)
{
    const AppTheme theme = AppTheme::of(context);
    const QColor background = mixColours(AppColors::of(context).subtleSurface, theme.primary(), selection);
    const QColor foreground = mixColours(theme.onSurface(), theme.onPrimary(), selection);
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = down ? background.darker(108) : background;
    // Only settled looks go through the cache; the in-between colours would fill it with pills
    // used once.
    if (selection == 0 || selection == 1) {
        painter.drawPixmap(frame.topLeft(), chipPill(frame.size(), fill, ratio));
    } else {
        // Easing between two looks: each frame's colour is shown once.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, frame.height() / 2.0, frame.height() / 2.0);
    }
    int x = frame.left() + 22;
    const int iconTop = frame.top() + (frame.height() - 20) / 2;
    // The icon file wins when both are set, so one icon at most is drawn, as sizeHint counts it.
    if (!iconFile.isEmpty()) {
        painter.drawPixmap(x, iconTop, namedIconPixmap(iconFile, foreground, 20, ratio));
        x += 20 + 8;
    } else if (icon) {
        painter.drawPixmap(x, iconTop, iconPixmap(*icon, foreground, 20, ratio));
        x += 20 + 8;
    }
    painter.setPen(foreground);
    // QRect's right() is left + width - 1, hence the + 1. In a frame 132 wide at 0 with an icon, x
    // is 50 and the label gets 132 - 50 - 22 = 60, the advance that sizeFor started from.
    drawShapedLine(painter, label, QRect(x, frame.top(), frame.right() + 1 - x - 22, frame.height()));
}

void ChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    paintChip(painter, this, rect(), m_selection, isDown(), shapedLabel(), m_icon, m_iconFile);
}
