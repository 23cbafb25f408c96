/*
 * Derives the paid and remaining amounts from the ticket's stored totals and payments on each
 * call, without caching.
 */
#include "printing/TicketPrintData.h"

#include "data/tables/PaymentsTable.h"

Money TicketPrintData::paidTotal() const
{
    Money sum;
    for (const Payment& payment : payments)
        sum = sum + Money(payment.amount);
    return sum;
}

Money TicketPrintData::remainingDue() const
{
    const Money due = subtotal - discountTotal - paidTotal();
    // An overpaid ticket gives zero: 100 less 10 discount and 95 paid is -5.
    return due.amountMinor() > 0 ? due : Money();
}
