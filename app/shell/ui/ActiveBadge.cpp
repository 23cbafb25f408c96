#include "shell/ui/ActiveBadge.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>

ActiveBadgeLook ActiveBadgeLook::of(bool active, const QWidget* context)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    if (active)
        return {l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")), QColor(0x16, 0xA3, 0x4A)};
    return {l10n.pick(QStringLiteral("Pasif"), QStringLiteral("Inactive")), AppTheme::of(context).outline()};
}

QFont ActiveBadgeLook::font() { return textFont(TextStyle::labelSmall, 600); }

QSize ActiveBadgeLook::size(const QFontMetrics& metrics) const
{
    return QSize(metrics.horizontalAdvance(text) + 20, metrics.height() + 6);
}

void ActiveBadgeLook::paint(QPainter& painter, const QRect& pill, const QFont& font) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colour, 0.12));
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

ActiveBadge::ActiveBadge(bool active, QWidget* parent)
    : QWidget(parent)
{
    setFont(ActiveBadgeLook::font());
    setActive(active);
}

void ActiveBadge::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Read from the parent: a badge is made before it is placed in its row.
    m_look = ActiveBadgeLook::of(active, parentWidget());
    setFixedSize(sizeHint());
    update();
}

QSize ActiveBadge::sizeHint() const { return m_look.size(QFontMetrics(font())); }

void ActiveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_look.paint(painter, rect(), font());
}
