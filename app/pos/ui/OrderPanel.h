#pragma once

// The current-order panel: the lines of the screen's ticket with their corrections, the sums and
// the buttons that send, bill, pay and print. It holds no state of its own: it shows the snapshot
// it was given (none before the first product) and calls the order screen back.
#include "core/money/MoneyFormatter.h"
#include "pos/TicketSnapshot.h"

#include <QFrame>
#include <QHash>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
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
    void rebuild();
    [[nodiscard]] QWidget* buildLine(const TicketSnapshot& snapshot, const TicketItem& line);
    void addSum(const QString& label, const QString& value, bool large = false);

    OrderPanelActions m_actions;
    MoneyFormatter m_money;
    QHash<QString, QString> m_names;
    std::optional<TicketSnapshot> m_snapshot;
    QPushButton* m_discount;
    QVBoxLayout* m_lines;
    QVBoxLayout* m_sums;
    QPushButton* m_deliverySend;
    QPushButton* m_send;
    QPushButton* m_bill;
    QPushButton* m_pay;
    QPushButton* m_home;
    QPushButton* m_print;
};
