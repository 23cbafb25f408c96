#include "shell/ui/ActiveBadge.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/HexColor.h"
#include "shell/ui/TextStyle.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QStaticText>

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

namespace {

// Every row shows one of two badges: each text is laid out once per font, and let go with the
// application (the laid-out texts hold its fonts).
QHash<QString, QStaticText>& laidOutBadgeTexts()
{
    static QHash<QString, QStaticText> texts;
    static const bool cleared = [] {
        qAddPostRoutine([] { texts.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return texts;
}

} // namespace

void ActiveBadgeLook::paint(QPainter& painter, const QRect& pill, const QFont& font) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colour, 0.12));
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter.setPen(colour);
    painter.setFont(font);
    QHash<QString, QStaticText>& laidOut = laidOutBadgeTexts();
    const QString key = font.key() + QLatin1Char('/') + text;
    auto found = laidOut.find(key);
    if (found == laidOut.end()) {
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), font);
        found = laidOut.insert(key, shaped);
    }
    const QSizeF size = found->size();
    painter.drawStaticText(
        QPointF(pill.x() + (pill.width() - size.width()) / 2, pill.y() + (pill.height() - size.height()) / 2),
        *found);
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
