#pragma once

// One online order in the side panel: status and notes, customer, items, totals and payment,
// the way to its ticket, and, on the device that runs the online-order service and for staff
// who manage online orders, the actions: accept with a preparation time, reject or cancel with
// a reason, ready, handed to courier, delivered, and sending refused actions again. Each action
// changes the stored order at once; the service tells the cloud on its next pass, started here.
#include "channels/OnlineOrderRepository.h"
#include "channels/ui/OnlineOrdersServices.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class ProviderContainer;
class QVBoxLayout;

class OnlineOrderDetailPane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultPrepMinutes = 20;

    OnlineOrderDetailPane(OnlineOrdersServices services, QString orderId, QWidget* parent);

private:
    void redraw();
    void addActions(const OnlineOrderEntry& entry);
    QCoro::Task<void> loadReasons();
    // Runs one action with the buttons disabled; the pass of the service follows at once.
    QCoro::Task<void> run(std::function<QCoro::Task<Result<void>>()> action,
                          std::optional<QString> successText);

    OnlineOrdersServices m_services;
    QString m_orderId;
    std::optional<OnlineOrderEntry> m_entry;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    std::optional<int> m_prepMinutes;
    std::optional<QString> m_reasonAction;
    std::optional<QString> m_reasonCode;
    QStringList m_reasons;
    bool m_busy = false;
};

// Opens the order in the side panel titled "Online Orders".
void openOnlineOrderDetail(QWidget* context, OnlineOrdersServices services, const QString& orderId);
// The same for a caller that holds the container; reads the services there.
void openOnlineOrderDetail(QWidget* context, ProviderContainer& container, const QString& orderId);
