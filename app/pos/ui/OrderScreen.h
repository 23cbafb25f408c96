#pragma once

// The till's order screen: the menu beside the current order of one ticket, and every action on
// that ticket. Reached as "/tables/<table id>" (optionally "?guests=N") for a dining table,
// "/sales" for a new quick sale and "/sales/<ticket id>" for a ticket without a table. The ticket
// is opened by the first product added (one ticket for quick successive taps); from then on the
// screen follows its live snapshot. Refusals of the ticket service are shown as notices in the UI
// language; a ticket closed, merged or cancelled elsewhere is announced and the screen leaves it.
#include "backoffice/CatalogRepository.h"
#include "core/errors/Result.h"
#include "data/tables/CategoriesTable.h"
#include "data/tables/ProductsTable.h"
#include "data/tables/UsersTable.h"
#include "pos/FloorPlan.h"
#include "pos/TicketSnapshot.h"
#include "pos/ui/OrderScreenServices.h"
#include "pos/ui/ProductOptionsDialog.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LiveQuery;
class QAction;
class QMenu;
struct MoveSelection;
class MenuPanel;
class ModalOverlay;
class OrderPanel;
class QLabel;
class QPushButton;
class QToolButton;
class TicketEditLock;
class TicketService;
struct OrderPanelActions;
struct UserError;

struct OrderScreenParams
{
    std::optional<QString> tableId;
    std::optional<QString> ticketId;
    int guests = 1;
};

class OrderScreen final : public QWidget
{
    Q_OBJECT

public:
    // From 1280 wide the ticket panel stands beside the menu; narrower it opens from a bar.
    static constexpr int sideBySideWidth = 1280;
    static constexpr int panelWidth = 400;

    OrderScreen(OrderScreenServices services, OrderScreenParams params, QWidget* parent = nullptr);
    // Cancels a ticket that was opened and left without anything of value.
    ~OrderScreen() override;

    [[nodiscard]] const std::optional<QString>& ticketId() const { return m_ticketId; }
    [[nodiscard]] const std::optional<TicketSnapshot>& snapshot() const { return m_snapshot; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // The page follows the window down to the narrowest phone; its parts shrink or scroll.
    [[nodiscard]] QSize minimumSizeHint() const override { return {}; }

    // The current ticket, opening it on first use; none when the opening was refused.
    QCoro::Task<std::optional<QString>> ensureTicket();
    // A tap on a product (a long press forces the options dialog).
    QCoro::Task<void> onProductTap(Product product, bool longPress);

signals:
    // The ticket's snapshot was shown (or the screen has none yet).
    void snapshotShown();
    // The pending ticket opening finished.
    void openingFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader(QWidget* host);
    void buildActionsMenu();
    [[nodiscard]] OrderPanelActions panelActions();
    void follow(std::optional<QString> ticketId);
    void showSnapshot(const std::optional<TicketSnapshot>& snapshot);
    void refreshHeader();
    void refreshMenuEntries();
    // The ticket is known: its snapshot arrived, or the screen found it has none.
    [[nodiscard]] bool ticketSettled() const;
    // A ticket-menu entry tapped before the ticket is settled waits and runs once it is (true);
    // false when it may run now.
    bool entryWaitsForTicket(QAction* entry);
    void runWaitingEntry();
    void showNoTicketYet();
    void applyLayout();
    void openSheet();
    void forgetTicket();
    void leaveOrderScreen();
    void goToTables();
    void showRefusal(const UserError& error);
    void showNotice(const QString& turkish, const QString& english, const QString& key = {});
    [[nodiscard]] QString displayName(const QString& productId, const QString& stored) const;
    [[nodiscard]] bool hasTable() const { return m_params.tableId.has_value(); }
    [[nodiscard]] std::optional<QString> userId() const;
    [[nodiscard]] QString userName() const;
    QCoro::Task<void> start();

    // Sends the ticket's unsent lines to the kitchen: their count, or none when the service
    // refused (the refusal is shown) or the screen went meanwhile.
    QCoro::Task<std::optional<int>> sendUnsentLines(QString ticketId);
    void showSentNotice(int count);

    // Actions of the panel, the header and the menu.
    QCoro::Task<void> sendToKitchenAction();
    QCoro::Task<void> backToTablesAction();
    QCoro::Task<void> requestBillAction();
    QCoro::Task<void> printBillAction();
    QCoro::Task<void> payAction();
    QCoro::Task<void> splitBillAction();
    QCoro::Task<void> chooseCustomerAction();
    // Pay and split under the ticket-edit lock: the kitchen send, then the payment dialog;
    // `settled` tells whether the ticket was paid in full.
    [[nodiscard]] std::function<QCoro::Task<void>()> lockedPayment(QString ticketId,
                                                                   std::shared_ptr<bool> settled,
                                                                   bool split);
    QCoro::Task<void> payUnderLock(QString ticketId, std::shared_ptr<bool> settled, bool split);
    QCoro::Task<void> discountAction();
    QCoro::Task<void> sendAsDeliveryAction();
    QCoro::Task<void> editDeliveryDetailsAction();
    QCoro::Task<void> changeQuantity(TicketItem line, int units);
    QCoro::Task<void> openItemActions(TicketItem line);
    QCoro::Task<void> removeCustomer();
    QCoro::Task<void> cancelTicketAction();
    // The moves between tables and the history (OrderScreenMoves.cpp).
    void addFloorActions(QMenu* menu);
    void moveItemsAction();
    QCoro::Task<void> openMoveItems(QString ticketId);
    QCoro::Task<bool> moveChosenItems(QString ticketId, std::shared_ptr<MoveSelection> state);
    void mergeTablesAction();
    QCoro::Task<void> mergeOtherTable(QString ticketId);
    void moveTableAction();
    QCoro::Task<void> openAfterMove(QString ticketId,
                                    std::function<QCoro::Task<void>()> step,
                                    std::shared_ptr<std::optional<QString>> landed);
    QCoro::Task<void> moveToOtherTable(QString ticketId, std::shared_ptr<std::optional<QString>> landed);
    QCoro::Task<void> historyAction();
    QCoro::Task<FloorInputs> loadFloor();
    // The lock of another table's ticket a move touches; none (with the notice) when refused.
    QCoro::Task<std::unique_ptr<TicketEditLock>> lockOtherTicket(QString ticketId);
    // The merge confirmed, approved and the other ticket locked; none when any step is refused.
    QCoro::Task<std::unique_ptr<TicketEditLock>> consentToMerge(QString ticketId,
                                                                QString absorbedTable,
                                                                QString keptTable,
                                                                QString otherTicketId);
    void showMergeOutcome(const Result<bool>& merged);
    [[nodiscard]] QString currentTableName() const;
    // Runs `action` holding the ticket-edit lock: refused (with the holder's notice) when another
    // device holds it; with a notice that the ticket is not locked when the main register
    // cannot be reached. False when the action did not run. Make `action` in a plain function,
    // never as a lambda inside a coroutine (GCC 12 destroys such captures twice).
    QCoro::Task<bool> withTicketLock(QString ticketId, std::function<QCoro::Task<void>()> action);

    OrderScreenServices m_services;
    OrderScreenParams m_params;
    std::shared_ptr<TicketService> m_tickets;
    std::optional<User> m_user;
    std::optional<QString> m_ticketId;
    std::optional<TicketSnapshot> m_snapshot;
    bool m_opening = false;
    bool m_loading = true;
    bool m_waiter = false;
    bool m_askGuestCount = false;
    // This screen closes or cancels the ticket itself: leave without the notice.
    bool m_closingHere = false;
    QString m_tableName;
    QHash<QString, QString> m_productNames;
    QHash<QString, QString> m_customerNames;
    ProductOptionNames m_optionNames;
    std::optional<ProductChoices> m_choices;
    QPointer<LiveQuery> m_snapshotWatch;
    // The last ticket-menu entry tapped while the ticket was still loading.
    QPointer<QAction> m_waitingEntry;
    std::unique_ptr<TicketEditLock> m_lock;

    QWidget* m_header = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_delivery = nullptr;
    QPushButton* m_customer = nullptr;
    QToolButton* m_actionsMenu = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_splitAction = nullptr;
    QAction* m_moveItemsAction = nullptr;
    MenuPanel* m_menu = nullptr;
    OrderPanel* m_panel = nullptr;
    QWidget* m_cartBar = nullptr;
    QPushButton* m_openCart = nullptr;
    QLabel* m_cartBadge = nullptr;
    QWidget* m_placeholder = nullptr;
    QPointer<ModalOverlay> m_sheet;
    QPointer<OrderPanel> m_sheetPanel;
};
