/*
 * Connects the application's parts to the main view: it fills in the hooks through which the shell
 * opens dialogs and side panels, maps each route to a new page, and ties language and theme
 * changes to the router. The router asks the page factory for a widget, and the factory collects
 * that page's services from the container at that moment. The hooks, the factory and several
 * handlers hold the container by reference, so it must outlive the view. The router is started
 * last, when everything it may need is in place.
 */
#include "shell/root/AppPages.h"

#include "backoffice/CurrencyService.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/AppSettingsScreen.h"
#include "backoffice/ui/CategoriesScreen.h"
#include "backoffice/ui/CurrencyScreen.h"
#include "backoffice/ui/DesignCatalogScreen.h"
#include "backoffice/ui/ModifierGroupsScreen.h"
#include "backoffice/ui/ProductsScreen.h"
#include "backoffice/ui/RolesScreen.h"
#include "backoffice/ui/SettingsHubScreen.h"
#include "backoffice/ui/StaffLoginScreen.h"
#include "backoffice/ui/StaffScreen.h"
#include "channels/ui/IncomingCallOverlay.h"
#include "channels/ui/IntegrationsScreen.h"
#include "channels/ui/OnlineOrdersPanel.h"
#include "channels/ui/OnlineOrdersScreen.h"
#include "core/logging/ErrorHooks.h"
#include "finance/ui/FinanceScreen.h"
#include "payments/ui/OpenDayDialog.h"
#include "payments/ui/PaymentDialogsInstall.h"
#include "payments/ui/customers/CustomerAccountScreen.h"
#include "payments/ui/customers/CustomersScreen.h"
#include "pos/ui/OrderScreen.h"
#include "pos/ui/ReservationsScreen.h"
#include "pos/ui/SectionsTablesScreen.h"
#include "pos/ui/TablesScreen.h"
#include "pos/ui/TablesScreenServices.h"
#include "printing/ui/PreviewOutputsPanel.h"
#include "printing/ui/PrintRoutesScreen.h"
#include "printing/ui/PrintersScreen.h"
#include "printing/ui/ReceiptDesignerScreen.h"
#include "reports/ui/ReportsScreen.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ShellEvents.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/root/AppView.h"
#include "shell/root/SetupWizardScreen.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/FloorPanels.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/UnavailablePage.h"
#include "sync/ui/HubSection.h"

#include <QStackedWidget>

namespace {

// The titles of the pages whose part of the system is not built yet.
QString unavailableTitle(RouteId id, const AppLocalizations& l10n)
{
    // The titles hold Turkish letters such as "ş" and "ı" that Latin-1 lacks, so the literals are
    // decoded as UTF-8.
    auto pick = [&l10n](const char* turkish, const char* english) {
        return l10n.pick(QString::fromUtf8(turkish), QString::fromUtf8(english));
    };
    switch (id) {
    case RouteId::tables:
        return pick("Masalar", "Tables");
    case RouteId::reservations:
        return pick("Rezervasyonlar", "Reservations");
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
    case RouteId::settingsLan:
    case RouteId::settingsDesign:
    case RouteId::online:
    case RouteId::tableOrder:
    case RouteId::quickSale:
    case RouteId::salesTicket:
    case RouteId::customers:
    case RouteId::customer:
        break;
    }
    return {};
}

// "/tables/:tableId": the table's ticket, or the one named by "?ticket=" (the floor names the
// ticket its tile shows, and a table that holds two lets the user choose).
OrderScreenParams tableOrderParams(const RouteMatch& match)
{
    // A missing "ticket" item and an empty one both come back as an empty string, and both end as
    // no named ticket below.
    const QString ticket = match.query.queryItemValue(QStringLiteral("ticket"));
    // "/tables/5?ticket=a1" gives table "5", ticket "a1" and one guest when the match carries no
    // guest count; "/tables/5" gives the same without a ticket.
    return {match.params.value(QStringLiteral("tableId")),
            ticket.isEmpty() ? std::nullopt : std::optional<QString>(ticket), match.guests().value_or(1)};
}

} // namespace

// Call it once per view, after the container's overrides are in place, because the dialogs, the
// floor panels, the staff session and the device settings are read from it right here.
void installAppNavigation(ProviderContainer& container, AppView& view)
{
    // Marks the view as a host for modal overlays; it is set before the dialogs and pages that may
    // look for one.
    view.setProperty(ModalOverlay::hostProperty, true);
    // The preview printer's outputs open over whatever the shell shows.
    ShellDialogs& dialogs = container.read(shellDialogsProvider);
    // The preview store is looked up when the dialog opens, so installing the hook does not build
    // the printing services. The dialog runs as a detached task: the hook returns at once and its
    // caller does not learn when the dialog closes.
    dialogs.openPreviewDialog = [&container](QWidget* screen) {
        detachTask(showPreviewDialog(screen, container.read(printingServicesProvider).previews()));
    };
    dialogs.previewDialogOpen = [] { return previewDialogOpen(); };
    // The hook receives the shell widget each time it is called, so a shell that is made anew can
    // get its own call overlay.
    dialogs.coverShell = [&container](QWidget* shell) { installIncomingCallOverlay(container, shell); };
    installPaymentDialogs(container);
    // The floor screen asks for its side panel through this hook and so needs no knowledge of
    // online orders. Each call makes a new panel, which the given parent owns and deletes.
    container.read(floorPanelsProvider).side = [&container](QWidget* parent) {
        return new OnlineOrdersPanel(OnlineOrdersPanelServices::from(container), parent);
    };
    // Each call returns a new widget owned by `parent`; nothing is cached, so a page's unsaved
    // state does not pass to the next one made for the same route. Services are gathered per call,
    // which lets a page see what the container holds at that time.
    AppRouter::PageFactory pages = [&container](const RouteMatch& match, QWidget* parent) -> QWidget* {
        switch (match.id) {
        case RouteId::setup:
            return new SetupWizardScreen(container, parent);
        case RouteId::settingsLan:
            // The one case that leaves construction to a helper; it gets the container itself, not
            // a bundle of services.
            return hubSectionFor(container, parent);
        case RouteId::login:
            return new StaffLoginScreen(StaffLoginServices::from(container), parent);
        case RouteId::settingsDesign:
            return new DesignCatalogScreen(parent);
        case RouteId::settingsCategories:
            return new CategoriesScreen(CatalogServices::from(container), parent);
        case RouteId::settingsProducts:
            return new ProductsScreen(CatalogServices::from(container), parent);
        case RouteId::settingsModifiers:
            return new ModifierGroupsScreen(CatalogServices::from(container), parent);
        case RouteId::settingsCurrency:
            // The screen is given the service itself by reference, the same one the exchange-rate
            // host works with, so both act on one object.
            return new CurrencyScreen(container.read(currencyServiceProvider), parent);
        case RouteId::settingsUsers:
            return new StaffScreen(StaffServices::from(container), parent);
        case RouteId::settingsRoles:
            return new RolesScreen(StaffServices::from(container), parent);
        case RouteId::settings:
            return new SettingsHubScreen(SettingsHubServices::from(container), parent);
        case RouteId::settingsApp:
            return new AppSettingsScreen(AppSettingsServices::from(container), parent);
        case RouteId::customers:
            return new CustomersScreen(CustomerServices::from(container), parent);
        case RouteId::customer:
            // The customer's id comes from the route's path, so two customers share this route and
            // differ only in the parameter.
            return new CustomerAccountScreen(CustomerServices::from(container),
                                             match.params.value(QStringLiteral("customerId")), parent);
        case RouteId::settingsPrinters:
            return new PrintersScreen(PrintingScreenServices::from(container), parent);
        case RouteId::settingsPrintRoutes:
            return new PrintRoutesScreen(PrintingScreenServices::from(container), parent);
        case RouteId::settingsReceiptDesign:
            return new ReceiptDesignerScreen(ReceiptDesignerServices::from(container), parent);
        case RouteId::online:
            return new OnlineOrdersScreen(OnlineOrdersServices::from(container), parent);
        case RouteId::settingsIntegrations:
            return new IntegrationsScreen(IntegrationsServices::from(container), parent);
        case RouteId::reports:
            return new ReportsScreen(ReportsServices::from(container), parent);
        case RouteId::finance:
            return new FinanceScreen(FinanceServices::from(container), parent);
        case RouteId::tableOrder:
            // Three routes open this screen and differ only in the parameters: a table with
            // perhaps a ticket here, neither for a quick sale, and a ticket without a table for a
            // sales ticket.
            return new OrderScreen(OrderScreenServices::from(container), tableOrderParams(match), parent);
        case RouteId::tables:
            return new TablesScreen(TablesScreenServices::from(container), parent);
        case RouteId::reservations:
            // Reservations and the sections-and-tables settings take the same bundle of floor
            // services.
            return new ReservationsScreen(FloorSettingsServices::from(container), parent);
        case RouteId::settingsTables:
            return new SectionsTablesScreen(FloorSettingsServices::from(container), parent);
        case RouteId::quickSale:
            // Empty braces leave the parameters at their defaults, so the screen opens with
            // neither a table nor a ticket named.
            return new OrderScreen(OrderScreenServices::from(container), {}, parent);
        case RouteId::salesTicket:
            // The order of the values matters: the first is the table, left out here, and the
            // second the ticket. "/tables/:tableId" fills the same two places in
            // `tableOrderParams`.
            return new OrderScreen(OrderScreenServices::from(container),
                                   {std::nullopt, match.params.value(QStringLiteral("ticketId"))}, parent);
        default:
            return new UnavailablePage(unavailableTitle(match.id, AppLocalizations::of(parent)), parent);
        }
    };
    // The factory is moved into the router, which is the only one to call it. The router is needed
    // by name below, for the rebuild connections and the start.
    auto* router = new AppRouter(container, view.pageArea(), std::move(pages), &view);

    // The UI language follows the signed-in member's own language.
    StaffSessionNotifier& session = container.read(staffSessionProvider);
    // Having the view as context ends the connection when the view is destroyed, so the lambda
    // never reaches a dead view.
    QObject::connect(&session, &StaffSessionNotifier::sessionChanged, &view, [&session, &view] {
        const std::optional<StaffSession>& current = session.session();
        // After a sign-out there is no session and the member's language is cleared; a member
        // without a language of their own passes an empty optional too. Someone with "en" sets
        // "en", and signing out takes it back.
        view.setUserLocale(current ? current->user.locale : std::nullopt);
    });
    // A language chosen for the device (in the setup wizard or the settings) takes effect at once.
    QObject::connect(&container.read(deviceSettingsProvider), &DeviceSettingsNotifier::changed, &view,
                     [&session, &view] {
                         // The member's language is passed again, not the device's, so a change of
                         // the device language does not replace a signed-in member's own. The
                         // session is captured by reference although the signal comes from the
                         // device settings, so it has to live as long as this connection.
                         const std::optional<StaffSession>& current = session.session();
                         view.setUserLocale(current ? current->user.locale : std::nullopt);
                     });
    // Language and theme changes reach the pages through the router's rebuild, so the pages made
    // above need no connection of their own here.
    QObject::connect(&view, &AppView::languageChanged, router, &AppRouter::rebuild);
    QObject::connect(&view, &AppView::themeChanged, router, &AppRouter::rebuild);
    // After each sign-in the shell asks whether to enter the opening cash.
    dialogs.promptOpeningCash = [&container](QWidget* screen) {
        // The day services are gathered at each prompt, and the question runs detached, so the
        // shell goes on while the dialog waits for an answer.
        detachTask(promptOpeningCash(screen, DayServices::from(container)));
    };
    // Kept last: the first page may be made from here on, and it should find the dialog hooks, the
    // floor panel and the language handlers already set.
    router->start();
}
