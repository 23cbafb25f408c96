/*
 * Lists the print routes and opens the editor for adding or changing one. Four watches deliver the
 * routes, their settings, their categories and the printer names separately; each stores its
 * answer and calls showRoutes, which hands the routes to the list page again. The page then uses
 * two callbacks, one giving a route's text and one building its row, and both read the stored
 * members at the time they run. Saving and deleting therefore need no refresh here.
 */
#include "printing/ui/PrintRoutesScreen.h"

#include "data/tables/PrintersTable.h"
#include "printing/PrintingServices.h"
#include "printing/ui/PrintRouteTexts.h"
#include "printing/ui/RouteEditor.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DeleteOutcome.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"

#include <QPointer>
#include <QVBoxLayout>

PrintRoutesScreen::PrintRoutesScreen(PrintingScreenServices services,
                                     QWidget* parent,
                                     DelayTimerFactory timers)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("printRoutesScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Yazdırma Rotaları"), QStringLiteral("Print Routes"));
    options.subtitle = l10n.pick(QStringLiteral("Kategori → yazıcı yönlendirme"),
                                 QStringLiteral("Category → printer routing"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Rota"), QStringLiteral("New Route"));
    // Without a route and with empty settings and categories the editor starts on a new route.
    options.addAction = [this] { editRoute(this, m_services, std::nullopt, {}, {}); };
    options.timers = std::move(timers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    m_items = std::make_unique<ListPageItems<PrintRoute>>(
        m_page,
        [this](const PrintRoute& route) {
            // Joins the route's name and its printers' names, such as "Drinks Bar Kitchen", so a
            // route can be matched by a printer too.
            QStringList texts{route.name};
            // The loop binds to a member of the returned temporary, which keeps that whole object
            // alive until the loop ends. Going through an accessor that returns a reference would
            // lose this.
            for (const QString& id : settingsOf(route).printers)
                texts.append(m_printerNames.value(id));
            return texts.join(QLatin1Char(' '));
        },
        [this](const PrintRoute& route, QWidget* rowParent) { return buildRow(route, rowParent); });

    PrintingRepository& repository = services.printing.repository();
    // The answers may come in any order, so each callback must work while the other members are
    // still empty.
    repository.watchRoutes(this, [this](const QList<PrintRoute>& routes) {
        m_routes = routes;
        showRoutes();
    });
    repository.watchRouteSettings(this, [this](const QHash<QString, PrintRouteSettings>& settings) {
        m_settings = settings;
        showRoutes();
    });
    repository.watchRouteCategories(this, [this](const QHash<QString, QSet<QString>>& categories) {
        m_categories = categories;
        showRoutes();
    });
    repository.watchPrinters(this, [this](const QList<Printer>& printers) {
        m_printerNames.clear();
        for (const Printer& printer : printers)
            m_printerNames.insert(printer.id, printer.name);
        showRoutes();
    });
}

// Defined here because the header only forward-declares ListPageItems, and the unique_ptr needs
// the complete type to delete it.
PrintRoutesScreen::~PrintRoutesScreen() = default;

void PrintRoutesScreen::showRoutes()
{
    // An unset list means the routes have not arrived yet, which differs from an empty list.
    // Settings or names that come first are just stored, and the page is not told that there are
    // no routes.
    if (m_routes)
        m_items->setItems(*m_routes);
}

// Routes without a settings entry get defaults derived from the route itself, so the row, its text
// and the editor all start from the same values.
PrintRouteSettings PrintRoutesScreen::settingsOf(const PrintRoute& route) const
{
    return m_settings.contains(route.id) ? m_settings.value(route.id) : defaultRouteSettings(route);
}

QWidget* PrintRoutesScreen::buildRow(const PrintRoute& route, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const PrintRouteSettings settings = settingsOf(route);
    const QSet<QString> categories = m_categories.value(route.id);
    PrintingRepository* printing = &m_services.printing.repository();
    // The handler holds a guarded pointer to the screen and its own copy of the id, as it may run
    // on after the row, or the whole screen, is gone.
    auto* remove = new DeleteButton(
        route.name,
        [printing, self = QPointer<QWidget>(this), id = route.id] {
            return deleteAndTell(self, printing->deleteRoute(id));
        },
        parent);
    auto* row =
        new SettingsListRow(QStringLiteral("route-") + route.name, nullptr, route.name,
                            routeRowSubtitle(route, settings, int(categories.size()), m_printerNames, l10n),
                            QList<QWidget*>{remove}, parent);
    const QColor primary = AppTheme::of(this).primary();
    row->setTile(namedIconPixmap(QStringLiteral("route"), primary, 22, devicePixelRatioF()), primary);
    // The route, settings and categories are copied, so the editor opens with exactly what the row
    // shows. A later change reaches the handler only because the rows are built again.
    connect(row, &SettingsListRow::clicked, this, [this, route, settings, categories] {
        editRoute(this, m_services, route, settings, categories);
    });
    return row;
}
