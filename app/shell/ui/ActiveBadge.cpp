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

namespace {

// A badge text in one font: laid out for drawing, and the pill's size around it.
struct MeasuredBadge
{
    QStaticText laidOut;
    QSize pill;
};

// Every row shows one of two badges: each text is measured and laid out once per font, and let
// go with the application (the laid-out texts hold its fonts).
const MeasuredBadge& measuredBadge(const QString& text, const QFont& font)
{
    static QHash<QString, MeasuredBadge> measured;
    static const bool cleared = [] {
        qAddPostRoutine([] { measured.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    const QString key = font.key() + QLatin1Char('/') + text;
    auto found = measured.constFind(key);
    if (found == measured.constEnd()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font);
        const QFontMetrics metrics(font);
        found = measured.insert(key,
                                {laidOut, QSize(metrics.horizontalAdvance(text) + 20, metrics.height() + 6)});
    }
    return *found;
}

} // namespace

QSize ActiveBadgeLook::size(const QFont& font) const { return measuredBadge(text, font).pill; }

void ActiveBadgeLook::paint(QPainter& painter, const QRect& pill, const QFont& font) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colour, 0.12));
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter.setPen(colour);
    painter.setFont(font);
    const QStaticText& laidOut = measuredBadge(text, font).laidOut;
    const QSizeF size = laidOut.size();
    painter.drawStaticText(
        QPointF(pill.x() + (pill.width() - size.width()) / 2, pill.y() + (pill.height() - size.height()) / 2),
        laidOut);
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

QSize ActiveBadge::sizeHint() const { return m_look.size(font()); }

void ActiveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_look.paint(painter, rect(), font());
}
