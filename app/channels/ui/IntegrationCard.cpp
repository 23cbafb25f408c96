/*
 * Draws one platform's connection as a clickable row and supplies the wording and colour for its
 * state. The constructor derives the status from the platform once and feeds it to both helpers,
 * so subtitle and chip share one colour. Nothing is kept afterwards: a changed platform needs a
 * new card, and a click carries no data, so the receiver must know which platform the card stands
 * for.
 */
#include "channels/ui/IntegrationCard.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/IconCircle.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

// The switch has no default; connected breaks out to the last return, which also gives the
// function a result on every path.
QString integrationStatusText(IntegrationStatus status, const AppLocalizations& l10n)
{
    switch (status) {
    case IntegrationStatus::notSetUp:
        return l10n.pick(QStringLiteral("Kurulmadı"), QStringLiteral("Not set up"));
    case IntegrationStatus::error:
        return l10n.pick(QStringLiteral("Hata"), QStringLiteral("Error"));
    case IntegrationStatus::off:
        return l10n.pick(QStringLiteral("Kapalı"), QStringLiteral("Off"));
    case IntegrationStatus::connected:
        break;
    }
    return l10n.pick(QStringLiteral("Bağlı"), QStringLiteral("Connected"));
}

// Off and not set up share the muted theme colour because neither is a fault. The green is fixed
// and does not follow the theme.
QColor integrationStatusColor(IntegrationStatus status, const QWidget* context)
{
    switch (status) {
    case IntegrationStatus::error:
        return AppTheme::of(context).error();
    case IntegrationStatus::connected:
        return QColor(0x16, 0xA3, 0x4A);
    case IntegrationStatus::notSetUp:
    case IntegrationStatus::off:
        break;
    }
    return AppColors::of(context).muted;
}

IntegrationCard::IntegrationCard(const IntegrationPlatform& platform, QWidget* parent)
    : QFrame(parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const IntegrationStatus status = integrationStatus(platform);
    const QColor colour = integrationStatusColor(status, parent);
    const QString statusText = integrationStatusText(status, l10n);
    // The style sheet below selects by this name, so it must be set first. QLabel is itself a
    // QFrame, and a plain QFrame selector would draw the border around the labels too.
    setObjectName(QStringLiteral("integration-") + platform.code);
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; }")
                      .arg(objectName(), AppTheme::of(parent).outlineVariant().name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new IconCircle(AppIcon::globe, 20, 8, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(platform.label, this);
    title->setFont(textFont(TextStyle::titleMedium, 600));
    texts->addWidget(title);
    // A stored error replaces the status text here, while the chip still shows the status.
    auto* subtitle = makeLabel(platform.lastError.value_or(statusText), TextStyle::bodySmall, this);
    subtitle->setObjectName(QStringLiteral("integration-subtitle"));
    subtitle->setWordWrap(true);
    // Room for two lines: with a line spacing of 16 the limit is 34 pixels.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    // Ignoring the width hint keeps a long error text from widening the row.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextColor(subtitle, colour);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    auto* chip = makeLabel(statusText, TextStyle::bodySmall, this, 600);
    chip->setObjectName(QStringLiteral("integration-status"));
    QColor background = colour;
    background.setAlphaF(0.12);
    // The fill is the text colour at 12% opacity. HexArgb is needed because the default colour
    // name drops the alpha.
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; "
                       "font-size: 12px; }")
            .arg(colour.name(), background.name(QColor::HexArgb)));
    row->addWidget(chip);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(
        iconPixmap(AppIcon::chevronRight, AppColors::of(parent).muted, 20, devicePixelRatioF()));
    row->addWidget(chevron);
}

void IntegrationCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the card before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
