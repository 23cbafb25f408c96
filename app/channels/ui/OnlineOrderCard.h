#pragma once

// One online order as a card: the title with the waiting-for-the-cloud mark and the time, the
// items, the customer (not when compact), and the status chip, the platform-error mark and the
// total. Amber-bordered while new; the whole card opens the order. Key "online-order-" + number.
#include "channels/OnlineOrderRepository.h"

#include <QFrame>

class OnlineOrderCard final : public QFrame
{
    Q_OBJECT

public:
    OnlineOrderCard(const OnlineOrderEntry& entry, bool compact, QWidget* parent);

    [[nodiscard]] const QString& orderId() const { return m_orderId; }

signals:
    void clicked(const QString& orderId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_orderId;
};
