#pragma once

// A branch on 127.0.0.1 with real parts only, for a whole evening: the main register (hub,
// print queue, cloud services), a terminal and a waiter device paired through the pairing route;
// two kitchen printers and a bar printer as TCP listeners, routed by category; the bill printer a
// raw queue of a CUPS scheduler of the test's own; the test cloud with realtime and its online
// orders. The main register's manager is signed in (online orders are taken in their name). The
// waiter device's folder is the data folder of a home the real program can run in.
#include "BranchDevice.h"
#include "TestCloudOnlineOrders.h"
#include "TestCloudServer.h"
#include "backoffice/CurrencyService.h"
#include "core/config/TokenStore.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/PrintRoutesTable.h"
#include "data/tables/PrintersTable.h"
#include "data/tables/ProductPortionsTable.h"
#include "data/tables/ProductsTable.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrinterListener.h"
#include "printing/PrintingRepository.h"
#include "printing/PrintingServices.h"
#include "printing/PrivateCupsServer.h"
#include "shell/ProgramHome.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ChannelsProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ShellProviders.h"
#include "sync/SettingsStore.h"

#include <QSet>

class DinnerBranch
{
public:
    static constexpr double euroRate = 36.5;

    // Everything set up on the main register before the other two pair, as a new branch is.
    void setUp()
    {
        if (!cups.isRunning() || !cups.addRawQueue(QStringLiteral("kasa"), till.port()))
            throw std::runtime_error("the CUPS scheduler did not start");
        configurePrinting();
        connectCloud();
        awaitTask(hub.read(currencyServiceProvider).setAcceptedCurrencies({QStringLiteral("EUR")}));
        ExchangeRates rates;
        rates.insert(QStringLiteral("EUR"), euroRate);
        awaitTask(hub.read(currencyServiceProvider).saveRates(rates));
        hub.signIn(QStringLiteral("Yönetici"), QStringLiteral("5860"));
        hub.start({&printQueueStarterProvider, &networkServicesProvider, &cloudServicesStarterProvider});
        terminal.pairWith(hub);
        waiter.pairWith(hub);
    }

    // The id of the named row in `table` on the main register.
    QString idOf(const QString& table, const QString& name)
    {
        return hub
            .value(QStringLiteral("SELECT id FROM %1 WHERE name = ? AND deleted_at IS NULL").arg(table),
                   {name})
            .toText();
    }

    TestCloudServer cloud;
    TestCloudOnlineOrders onlineOrders{cloud};
    PrinterListener grill;  // the kitchen: soups, grills, pide, salads
    PrinterListener pastry; // the second kitchen printer: desserts
    PrinterListener bar;    // drinks
    PrinterListener till;   // behind the CUPS queue "kasa"
    PrivateCupsServer cups;
    // The waiter device's data lives where the real program finds it, so that it can run as one.
    ProgramHome waiterHome;
    BranchDevice hub;
    BranchDevice terminal{DeviceMode::terminal};
    BranchDevice waiter{DeviceMode::waiter, waiterHome.appData()};
    QString billPrinter;

private:
    QString addPrinter(const QString& name, const QString& connection, const QString& address)
    {
        PrintersCompanion printer;
        printer.name = name;
        printer.connection = connection;
        printer.address = address;
        return awaitTask(hub.read(printingServicesProvider).repository().savePrinter(printer));
    }
    // The categories whose products the route prints now, by the seeded defaults.
    QSet<QString> categoriesOn(const QString& routeId)
    {
        QSet<QString> ids;
        for (const ResultRow& row : awaitTask(hub.database().query(
                 QStringLiteral("SELECT id FROM categories WHERE default_print_route_id = ?"), {routeId})))
            ids.insert(row.at(0).toText());
        return ids;
    }

    void configurePrinting()
    {
        PrintingRepository& printing = hub.read(printingServicesProvider).repository();
        const QStringList events{KitchenEvent::orderCreated, KitchenEvent::orderUpdated,
                                 KitchenEvent::orderCancelled};
        const QString grillPrinter =
            addPrinter(QStringLiteral("Mutfak"), QStringLiteral("TCP"), grill.address());
        const QString pastryPrinter =
            addPrinter(QStringLiteral("Tatlı"), QStringLiteral("TCP"), pastry.address());
        const QString barPrinter = addPrinter(QStringLiteral("Bar"), QStringLiteral("TCP"), bar.address());
        billPrinter = addPrinter(QStringLiteral("Kasa"), QStringLiteral("USB"), QStringLiteral("kasa"));

        const QString kitchenRoute = idOf(QStringLiteral("print_routes"), QStringLiteral("Mutfak"));
        const QString barRoute = idOf(QStringLiteral("print_routes"), QStringLiteral("Bar"));
        const QString desserts = idOf(QStringLiteral("categories"), QStringLiteral("Tatlılar"));
        QSet<QString> kitchenCategories = categoriesOn(kitchenRoute);
        kitchenCategories.remove(desserts);
        awaitTask(printing.saveRoute(kitchenCategories, kitchenRoute, QStringLiteral("Mutfak"), 1,
                                     QStringList{grillPrinter}, events));
        awaitTask(printing.saveRoute({desserts}, std::nullopt, QStringLiteral("Tatlı"), 1,
                                     QStringList{pastryPrinter}, events));
        awaitTask(printing.saveRoute(categoriesOn(barRoute), barRoute, QStringLiteral("Bar"), 1,
                                     QStringList{barPrinter}, events));
        awaitTask(hub.read(settingsStoreProvider)
                      .setSetting(QStringLiteral("print.receipt_printer_id"), billPrinter));
    }

    void connectCloud()
    {
        const QString token = QStringLiteral("hub-token");
        cloud.addHubToken(token, hub.identity().deviceId);
        hub.prefs().setString(QStringLiteral("cloud.url"), cloud.baseUrl());
        awaitTask(hub.tokens().writeToken(QString::fromLatin1(TokenStore::cloudToken), token));
    }
};
