#include "shell/ui/ActiveBadge.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>

ActiveBadge::ActiveBadge(bool active, QWidget* parent)
    : QWidget(parent)
{
    setFont(textFont(TextStyle::labelSmall, 600));
    setActive(active);
}

void ActiveBadge::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Read from the parent: a badge is made before it is placed in its row.
    const QWidget* context = parentWidget();
    const AppLocalizations l10n = AppLocalizations::of(context);
    m_text = active ? l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active"))
                    : l10n.pick(QStringLiteral("Pasif"), QStringLiteral("Inactive"));
    m_color = active ? QColor(0x16, 0xA3, 0x4A) : AppTheme::of(context).outline();
    setFixedSize(sizeHint());
    update();
}

QSize ActiveBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text) + 20, metrics.height() + 6);
}

void ActiveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_color, 0.12));
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
