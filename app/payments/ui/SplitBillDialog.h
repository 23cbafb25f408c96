#pragma once

// Paying one ticket in parts: by chosen items and quantities, in equal shares, or by a typed
// amount; each part goes through the checkout with its cap and split group. After a part is paid
// the choice is cleared and, for equal shares, the number of people goes down by one. The dialog
// closes itself only when nothing is left due; closing it earlier keeps what was paid.
// Keys: "splitBill", "split-close", "split-remaining", the modes "split-byItem", "split-equal",
// "split-byAmount", "split-item-<line name>" (each holding a stepper), "split-people",
// "split-share", "split-amount", "split-pay", "split-all-paid".
#include "payments/SplitBill.h"
#include "payments/ui/CheckoutServices.h"
#include "pos/TicketSnapshot.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class ModalOverlay;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QuantityStepper;
class SegmentedChoice;

class SplitBillDialog final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 640;
    static constexpr int maxHeight = 720;

    static SplitBillDialog* open(QWidget* context, CheckoutServices services, QString ticketId);
    ~SplitBillDialog() override;

    // Whether the ticket became fully paid; readable after the dialog has gone.
    [[nodiscard]] std::shared_ptr<bool> outcome() const { return m_fullyPaid; }
    [[nodiscard]] QSize sizeHint() const override { return {maxWidth, maxHeight}; }
    void finish(bool fullyPaid);

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SplitBillDialog(CheckoutServices services, QString ticketId);
    void build();
    QWidget* buildItemsPage();
    QWidget* buildEqualPage();
    QWidget* buildAmountPage();
    void rebuildItems();
    void refresh();
    // The part the button pays now: its amount, split group and lines.
    struct Part
    {
        Money amount;
        QString group;
        ItemQuantities items;
    };
    [[nodiscard]] Part currentPart() const;
    QCoro::Task<void> payPart();

    CheckoutServices m_services;
    QString m_ticketId;
    QPointer<ModalOverlay> m_overlay;
    std::optional<TicketSnapshot> m_snapshot;
    SplitMode m_mode = SplitMode::items;
    int m_people = 2;
    QHash<QString, int> m_chosen;
    bool m_finished = false;
    std::shared_ptr<bool> m_fullyPaid = std::make_shared<bool>(false);
    bool m_paying = false;

    QLabel* m_remaining = nullptr;
    QStackedWidget* m_pages = nullptr;
    QVBoxLayout* m_itemRows = nullptr;
    QuantityStepper* m_peopleStepper = nullptr;
    QLabel* m_share = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_pay = nullptr;
};

// True only when the ticket became fully paid.
[[nodiscard]] QCoro::Task<bool> showSplitBillDialog(QWidget* context,
                                                    CheckoutServices services,
                                                    QString ticketId);
