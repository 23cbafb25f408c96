#pragma once

// The current-order panel: the lines of the screen's ticket with their corrections, the sums and
// the buttons that send, bill, pay and print. It holds no state of its own: it shows the snapshot
// it was given (none before the first product) and calls the order screen back. A new snapshot
// changes only what changed: the tile of each line, keyed by its id, is added, made again or
// removed on its own, so the list keeps its scroll position and the tiles that stayed. Only the
// tiles near the list's view are built (see OrderLineList); the others keep their place.
#include "core/money/MoneyFormatter.h"
#include "pos/TicketSnapshot.h"
#include "pos/ui/OrderLineTile.h"

#include <QFrame>
#include <QHash>

#include <functional>
#include <optional>

class OrderLineList;
class OrderLineTile;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

struct OrderPanelActions
{
    std::function<void()> onSendToKitchen;
    std::function<void()> onPay;
    std::function<void()> onBackToTables; // waiter devices: in place of "Pay Now"
    std::function<void()> onPrintBill;
    std::function<void()> onSendDelivery; // screens without a table
    std::function<void()> onRequestBill;
    std::function<void()> onDiscount;
    std::function<void(const TicketItem& line)> onLineTapped;
    std::function<void(const TicketItem& line, int units)> onQuantityChanged;
};

class OrderPanel final : public QFrame
{
    Q_OBJECT

public:
    OrderPanel(OrderPanelActions actions, QWidget* parent = nullptr);

    // Product id → name in the UI language; lines fall back to their stored name.
    void setProductNames(const QHash<QString, QString>& names);
    void setSnapshot(const std::optional<TicketSnapshot>& snapshot);

    // The line's product name as the tile shows it (without the portion).
    [[nodiscard]] QString displayName(const TicketItem& line) const;

private:
    struct SumRow
    {
        QLabel* name;
        QLabel* amount;
    };

    void refresh();
    void showLines();
    void showSums();
    void showButtons();
    void showView();
    bool eventFilter(QObject* watched, QEvent* event) override;
    [[nodiscard]] OrderLineTile* makeTile(const TicketItem& line, OrderLineLook look);
    [[nodiscard]] SumRow addSum(QVBoxLayout* sums, bool large = false);
    static void showSum(const SumRow& row, const QString& label, const std::optional<QString>& value);

    OrderPanelActions m_actions;
    MoneyFormatter m_money;
    QHash<QString, QString> m_names;
    std::optional<TicketSnapshot> m_snapshot;
    QPushButton* m_discount;
    QScrollArea* m_scroll;
    OrderLineList* m_lines;
    QWidget* m_empty;
    QHash<QString, OrderLineTile*> m_tiles; // line id → its tile
    SumRow m_subtotal;
    SumRow m_discountSum;
    SumRow m_vat;
    SumRow m_paid;
    SumRow m_due;
    QPushButton* m_deliverySend;
    QPushButton* m_send;
    QPushButton* m_bill;
    QPushButton* m_pay;
    QPushButton* m_home;
    QPushButton* m_print;
};
