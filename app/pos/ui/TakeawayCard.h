#pragma once

// An open ticket without a table on the floor's takeaway tab, in the occupied colours: its number,
// the time since it opened, the delivery name and phone, the address, and its total. A click
// opens it. Keys: "takeaway-" + ticket id, "takeaway-delivery-" + ticket id for the name line.
#include "data/tables/TicketsTable.h"

#include <QFrame>

class TakeawayCard final : public QFrame
{
    Q_OBJECT

public:
    TakeawayCard(const Ticket& ticket, qint64 nowMs, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
