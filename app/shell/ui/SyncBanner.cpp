/*
 * Shows a warning strip while the feed's status calls for it and hides it otherwise. The
 * constructor builds the row, connects the feed's change signal to `showStatus()` and calls it
 * once, so the first state does not wait for a signal.
 */
#include "shell/ui/SyncBanner.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/Widgets.h"
#include "sync/device/SyncStatusFeed.h"
#include "sync/device/SyncStatusTexts.h"

#include <QHBoxLayout>
#include <QLabel>

SyncBanner::SyncBanner(std::shared_ptr<SyncStatusFeed> feed, QWidget* parent)
    : QFrame(parent)
    , m_feed(std::move(feed))
{
    setObjectName(QStringLiteral("sync-banner"));
    const AppTheme theme = AppTheme::of(parent);
    QColor strip = theme.error();
    strip.setAlphaF(0.14);
    // Written as rgba because `QColor::name()` leaves the alpha out by default. The selector by
    // object name keeps the background off the child labels.
    setStyleSheet(QStringLiteral("#sync-banner{background:rgba(%1,%2,%3,%4);}")
                      .arg(strip.red())
                      .arg(strip.green())
                      .arg(strip.blue())
                      .arg(strip.alphaF()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(AppIcon::wifiOff, theme.error(), 18, devicePixelRatioF()));
    layout->addWidget(icon);
    m_text = makeLabel(QString(), TextStyle::labelLarge, this);
    m_text->setObjectName(QStringLiteral("syncBannerText"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    if (m_feed)
        connect(m_feed.get(), &SyncStatusFeed::statusChanged, this, &SyncBanner::showStatus);
    // Has to follow the creation of `m_text`, which this call may fill.
    showStatus();
}

void SyncBanner::showStatus()
{
    const std::optional<SyncStatus> status = m_feed ? m_feed->status() : std::nullopt;
    // `status` is dereferenced further down, which relies on this test failing when there is no
    // status.
    if (!showsUnreachableBanner(status)) {
        hide();
        return;
    }
    const AppLocalizations l10n = AppLocalizations::of(this);
    QString text = l10n.pick(QStringLiteral("Hub bağlantısı yok — siparişler sıraya alındı"),
                             QStringLiteral("No hub connection — orders are queued"));
    // A count of 0 leaves the sentence without a suffix.
    if (status->pendingCount > 0)
        text += QStringLiteral(" · ") + pendingChangesText(l10n.language(), status->pendingCount);
    m_text->setText(text);
    show();
}
