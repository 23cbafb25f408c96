/*
 * Lists the platforms fetched from the cloud and lets each be edited. The constructor and the
 * refresh button both go through refresh, which shows a busy mark and starts load; load then puts
 * the cards, a missing-cloud notice or an error into the same panel. Clicking a card runs edit,
 * which refreshes again after a successful save. Since load and edit suspend, each checks on
 * resuming that the screen still exists, and load also that no newer load has begun.
 */
#include "channels/ui/IntegrationsScreen.h"

#include "channels/ui/IntegrationCard.h"
#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "core/errors/FormatError.h"
#include "core/logging/ErrorHooks.h"
#include "shell/AppLocalizations.h"
#include "shell/RootProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/IconMessage.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudErrorMessage.h"
#include "sync/cloud/CloudException.h"
#include "sync/cloud/CloudSettings.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The providers are read at each call, not once here, so every request starts from their current
// values. The container is captured by reference and must outlive the returned services.
IntegrationsServices IntegrationsServices::from(ProviderContainer& container)
{
    IntegrationsServices services;
    services.cloud = [&container] {
        return CloudSettings(container.read(sharedPreferencesProvider), container.read(tokenStoreProvider))
            .makeClient();
    };
    return services;
}

IntegrationsScreen::IntegrationsScreen(IntegrationsServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("integrationsScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* refreshButton =
        makeActionButton(l10n.pick(QStringLiteral("Yenile"), QStringLiteral("Refresh")),
                         QStringLiteral("integrations-refresh"), QStringLiteral("outlined"), this,
                         appIcon(AppIcon::refresh, AppTheme::of(parent).primary(), 18));
    connect(refreshButton, &QPushButton::clicked, this, &IntegrationsScreen::refresh);
    // Starts with an empty body as a placeholder; refresh sets the first real one.
    m_panel = new DataPanel(std::nullopt, {}, new QWidget(this), nullptr, false, this);
    PageLayout::Options page;
    page.title = l10n.pick(QStringLiteral("Online sipariş entegrasyonları"),
                           QStringLiteral("Online order integrations"));
    page.subtitle = l10n.pick(QStringLiteral("XYemek, FeedMe, Yemeksepeti bağlantıları"),
                              QStringLiteral("XYemek, FeedMe, Yemeksepeti connections"));
    page.headerActions = {refreshButton};
    page.sections = {m_panel};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageLayout(std::move(page), this));
    // Comes last because refresh writes into m_panel, which must exist by then.
    refresh();
}

// Safe to call again while a load is running: the newer load makes the older one drop its result.
void IntegrationsScreen::refresh()
{
    auto* loading = new QWidget(m_panel);
    auto* column = new QVBoxLayout(loading);
    column->addWidget(new BusyIndicator(32, 3, loading), 0, Qt::AlignCenter);
    // Must precede load, which runs at once up to its first suspension. Without a client it sets
    // its own body before returning, and a busy mark set afterwards would cover that.
    m_panel->setBody(loading);
    detachTask(load());
}

// Fetches the platforms and shows the outcome, unless the screen is gone or a later load has
// started by then.
QCoro::Task<void> IntegrationsScreen::load()
{
    QPointer<IntegrationsScreen> self = this;
    // Numbers this load. If refresh is pressed twice, the first load holds 1 and the second raises
    // the member to 2; when the first resumes, 1 no longer matches and it leaves the panel alone.
    const int generation = ++m_generation;
    // Taken before the await, so the error texts below need no access to the screen, which may be
    // gone when they are made.
    const AppLanguage language = AppLocalizations::of(this).language();
    // Held in the coroutine until it ends, because the fetch works on a reference to it.
    std::unique_ptr<CloudClient> client = m_services.cloud ? m_services.cloud() : nullptr;
    if (!client) {
        showPlatforms({}, true);
        co_return;
    }
    // Stays empty on failure, which keeps a failed fetch apart from a successful one that returned
    // no platforms.
    std::optional<QList<IntegrationPlatform>> platforms;
    QString failure;
    try {
        QCoro::Task<QList<IntegrationPlatform>> fetching = fetchIntegrations(*client);
        platforms = co_await std::move(fetching);
    } catch (const CloudException& error) {
        failure = cloudErrorMessage(language, error);
    } catch (const FormatError&) {
        failure = language == AppLanguage::en ? QStringLiteral("The server's answer could not be read.")
                                              : QStringLiteral("Sunucunun yanıtı okunamadı.");
    }
    // The pointer is tested first because m_generation belongs to the screen and may not be read
    // once that is destroyed.
    if (!self || generation != m_generation)
        co_return;
    if (platforms) {
        showPlatforms(*platforms, false);
        co_return;
    }
    auto* message = new IconMessage(AppIcon::cloud, failure, m_panel);
    message->setObjectName(QStringLiteral("integrations-error"));
    m_panel->setBody(message);
}

// Builds a complete new body each time. The introduction is always shown; with cloudMissing set,
// the notice follows it and the caller passes an empty list.
void IntegrationsScreen::showPlatforms(const QList<IntegrationPlatform>& platforms, bool cloudMissing)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* body = new QWidget(m_panel);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* intro = makeLabel(
        l10n.pick(
            QStringLiteral("Platformdan aldığınız kendi bilgilerinizi girin. Siparişler Brevano sunucusu "
                           "üzerinden alınır ve kasaya düşer."),
            QStringLiteral("Enter your own credentials from the platform. Orders are received through the "
                           "Brevano server and reach the POS.")),
        TextStyle::bodyMedium, body);
    intro->setWordWrap(true);
    setMuted(intro);
    column->addWidget(intro);
    if (cloudMissing) {
        auto* missing =
            makeLabel(l10n.pick(QStringLiteral("Bulut bağlantısı kurulmamış: önce uygulama ayarlarından "
                                               "bulut adresini ve anahtarını girin."),
                                QStringLiteral("The cloud connection is not set up: enter the cloud "
                                               "address and token in the app settings first.")),
                      TextStyle::bodyMedium, body);
        missing->setObjectName(QStringLiteral("integrations-no-cloud"));
        missing->setWordWrap(true);
        column->addWidget(missing);
    }
    for (const IntegrationPlatform& platform : platforms) {
        auto* card = new IntegrationCard(platform, body);
        // The platform is captured by value because the list belongs to the caller and is gone
        // when the click comes. The editor thus opens with the values this card was built from.
        connect(card, &IntegrationCard::clicked, this, [this, platform] { detachTask(edit(platform)); });
        column->addWidget(card);
    }
    column->addStretch();
    m_panel->setBody(body);
}

// Waits for the editor and changes nothing when it ends without saving.
QCoro::Task<void> IntegrationsScreen::edit(IntegrationPlatform platform)
{
    QPointer<IntegrationsScreen> self = this;
    QCoro::Task<bool> editing = editIntegration(this, m_services.cloud, std::move(platform));
    const bool saved = co_await std::move(editing);
    // The screen may have been destroyed while the editor was open, so this check has to come
    // before any member is used.
    if (!self || !saved)
        co_return;
    // Asks the cloud again instead of altering the card, so the list shows what the server now
    // holds.
    refresh();
    showSavedSnackBar(this);
}
