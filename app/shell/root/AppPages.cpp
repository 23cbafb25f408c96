#include "shell/root/AppPages.h"

#include "backoffice/ui/DesignCatalogScreen.h"
#include "backoffice/ui/StaffLoginScreen.h"
#include "shell/AppLocalizations.h"
#include "shell/AppProviders.h"
#include "shell/root/AppView.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/UnavailablePage.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The titles of the pages whose part of the system is not built yet.
QString unavailableTitle(RouteId id, const AppLocalizations& l10n)
{
    auto pick = [&l10n](const char* turkish, const char* english) {
        return l10n.pick(QString::fromUtf8(turkish), QString::fromUtf8(english));
    };
    switch (id) {
    case RouteId::tables:
        return pick("Masalar", "Tables");
    case RouteId::reservations:
        return pick("Rezervasyonlar", "Reservations");
    case RouteId::tableOrder:
    case RouteId::quickSale:
    case RouteId::salesTicket:
        return pick("Sipariş", "Order");
    case RouteId::online:
        return pick("Online Siparişler", "Online Orders");
    case RouteId::customers:
        return pick("Cari", "Accounts");
    case RouteId::customer:
        return pick("Cari Hesap", "Customer Account");
    case RouteId::reports:
        return pick("Raporlar", "Reports");
    case RouteId::finance:
        return pick("Finans", "Finance");
    case RouteId::settings:
        return pick("Ayarlar", "Settings");
    case RouteId::settingsCategories:
        return pick("Kategoriler", "Categories");
    case RouteId::settingsProducts:
        return pick("Ürünler", "Products");
    case RouteId::settingsModifiers:
        return pick("Seçenek Grupları", "Modifier Groups");
    case RouteId::settingsTables:
        return pick("Bölümler ve Masalar", "Sections and Tables");
    case RouteId::settingsUsers:
        return pick("Personel", "Staff");
    case RouteId::settingsRoles:
        return pick("Roller", "Roles");
    case RouteId::settingsPrinters:
        return pick("Yazıcılar", "Printers");
    case RouteId::settingsLan:
        return pick("Hub ve Cihazlar", "Hub and Devices");
    case RouteId::settingsPrintRoutes:
        return pick("Yazdırma Yönlendirmeleri", "Print Routes");
    case RouteId::settingsCurrency:
        return pick("Para Birimi", "Currency");
    case RouteId::settingsIntegrations:
        return pick("Entegrasyonlar", "Integrations");
    case RouteId::settingsApp:
        return pick("Uygulama Ayarları", "App Settings");
    case RouteId::settingsReceiptDesign:
        return pick("Fiş Tasarımı", "Receipt Design");
    case RouteId::setup:
    case RouteId::login:
    case RouteId::settingsDesign:
        break;
    }
    return {};
}

// Until the first-run wizard exists, its page says so and completes the setup when asked, as the
// wizard's last step does; the redirects then lead to the login.
QWidget* setupPage(ProviderContainer& container, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("setupPage"));
    auto* proceed =
        new QPushButton(l10n.pick(QStringLiteral("Girişe devam et"), QStringLiteral("Continue to sign-in")));
    proceed->setObjectName(QStringLiteral("setupContinue"));
    proceed->setProperty("variant", QStringLiteral("filled"));
    DeviceSettingsNotifier* device = &container.read(deviceSettingsProvider);
    QObject::connect(proceed, &QPushButton::clicked, page, [device] { device->completeSetup(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        new EmptyState(AppIcon::settings,
                       l10n.pick(QStringLiteral("Kurulum sihirbazı henüz kullanılamıyor"),
                                 QStringLiteral("The setup wizard is not available yet")),
                       l10n.pick(QStringLiteral("Bu cihaz ilk verilerle kuruldu; personel girişiyle "
                                                "devam edebilirsiniz."),
                                 QStringLiteral("This device has been set up with its initial data; "
                                                "continue with the staff login.")),
                       proceed, page));
    return page;
}

} // namespace

void installAppNavigation(ProviderContainer& container, AppView& view)
{
    view.setProperty(ModalOverlay::hostProperty, true);
    AppRouter::PageFactory pages = [&container](const RouteMatch& match, QWidget* parent) -> QWidget* {
        switch (match.id) {
        case RouteId::setup:
            return setupPage(container, parent);
        case RouteId::login:
            return new StaffLoginScreen(container, parent);
        case RouteId::settingsDesign:
            return new DesignCatalogScreen(parent);
        default:
            return new UnavailablePage(unavailableTitle(match.id, AppLocalizations::of(parent)), parent);
        }
    };
    auto* router = new AppRouter(container, view.pageArea(), std::move(pages), &view);

    // The UI language follows the signed-in member's own language.
    StaffSessionNotifier& session = container.read(staffSessionProvider);
    QObject::connect(&session, &StaffSessionNotifier::sessionChanged, &view, [&session, &view] {
        const std::optional<StaffSession>& current = session.session();
        view.setUserLocale(current ? current->user.locale : std::nullopt);
    });
    QObject::connect(&view, &AppView::languageChanged, router, &AppRouter::rebuild);
    router->start();
}
