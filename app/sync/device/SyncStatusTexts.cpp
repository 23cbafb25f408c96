/*
 * Turns a sync status into screen texts and two decisions, whether to show the banner and whether
 * to report clock drift. The functions keep no state, and an absent status is valid input to each
 * that takes one.
 */
#include "sync/device/SyncStatusTexts.h"

namespace {

QString pick(AppLanguage language, const char* turkish, const char* english)
{
    // Read as UTF-8 because the texts hold Turkish letters and a dash.
    return QString::fromUtf8(language == AppLanguage::tr ? turkish : english);
}

} // namespace

QString connectionRouteText(AppLanguage language, const std::optional<SyncStatus>& status)
{
    if (status && status->lastRoute) {
        if (*status->lastRoute == ConnectionRoute::cloud)
            return pick(language, "İnternet (bulut) üzerinden bağlı", "Connected via the internet (cloud)");
        return pick(language, "Yerel ağ üzerinden bağlı", "Connected via the local network");
    }
    // Reached without a status as well as without a last route.
    return pick(language, "Ana kasaya ulaşılamıyor — değişiklikler sırada bekliyor",
                "Main register unreachable — changes are queued");
}

QString pendingChangesText(AppLanguage language, qint64 count)
{
    if (count == 0)
        return pick(language, "Bekleyen değişiklik yok", "No pending changes");
    if (language == AppLanguage::tr)
        return QString::number(count) + QStringLiteral(" değişiklik gönderilmeyi bekliyor");
    // Only English needs a singular form; the Turkish text is the same for 1 and 5.
    if (count == 1)
        return QStringLiteral("1 change waiting to be sent");
    return QString::number(count) + QStringLiteral(" changes waiting to be sent");
}

bool syncWasTried(const std::optional<SyncStatus>& status)
{
    return status && (status->lastSyncAt || status->lastError);
}

bool showsUnreachableBanner(const std::optional<SyncStatus>& status)
{
    // A device that is not connected but has neither synced nor failed yet shows no banner.
    return status && !status->connected && syncWasTried(status);
}

std::optional<qint64> clockDriftSeconds(const std::optional<SyncStatus>& status)
{
    if (!status)
        return std::nullopt;
    const qint64 ms = status->clockOffsetMs;
    const qint64 magnitude = ms < 0 ? -ms : ms;
    // An offset of 29,499 ms rounds to 29 and gives none; 29,500 ms, or -29,500 ms, rounds to 30
    // and is reported. The sign is lost, so callers cannot tell fast from slow.
    const qint64 seconds = (magnitude + 500) / 1000; // halves away from zero
    if (seconds < 30)
        return std::nullopt;
    return seconds;
}
