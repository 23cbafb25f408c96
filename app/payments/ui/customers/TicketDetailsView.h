#pragma once

// The ticket behind an account charge: its number and time, its lines with their amounts, the
// total and the payments taken. Follows the ticket live. Keys: "ticket-details-title",
// "ticket-details-total".
#include "data/tables/PaymentMethodsTable.h"
#include "payments/ui/customers/CustomerServices.h"
#include "pos/TicketSnapshot.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QVBoxLayout;

class TicketDetailsView final : public QWidget
{
    Q_OBJECT

public:
    TicketDetailsView(const CustomerServices& services, QString ticketId, QWidget* parent = nullptr);

private:
    void rebuild();

    std::optional<TicketSnapshot> m_snapshot;
    QHash<QString, QString> m_methodNames;
    QVBoxLayout* m_column;
};

// The side panel "Ticket Details" over `context`.
void showTicketDetails(QWidget* context, const CustomerServices& services, const QString& ticketId);
