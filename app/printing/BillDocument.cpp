/*
 * Turns a ticket's computed print data into the input of a receipt document, used for both the
 * bill and the receipt. Item lines, totals, VAT and payments are appended in the order they print,
 * with amounts and labels formatted by the PrintContext; buildReceiptDocument() then makes the
 * Printout under the template settings. Amounts are taken as computed in the data; only the change
 * is summed here.
 */
#include "printing/BillDocument.h"

#include "data/tables/BranchesTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PaymentsTable.h"
#include "data/tables/TicketItemsTable.h"
#include "data/tables/TicketsTable.h"
#include "printing/PrintDocument.h"
#include "printing/PrintJobCodes.h"

namespace {

// 100 basis points are one percent: 2000 gives "20", 1850 gives "18.5" and 825 gives "8.25". Whole
// percents return early, so cutting zeros never reaches the decimal point.
QString rateText(int basisPoints)
{
    if (basisPoints % 100 == 0)
        return QString::number(basisPoints / 100);
    QString text = QString::number(basisPoints / 100.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

} // namespace

// Turkish puts the sign before the number: "KDV %20" against "VAT 20%".
QString vatRateLabel(int basisPoints, const PrintContext& context)
{
    return context.isTurkish() ? QStringLiteral("KDV %") + rateText(basisPoints)
                               : QStringLiteral("VAT ") + rateText(basisPoints) + QLatin1Char('%');
}

Printout buildBillOrReceipt(const TicketPrintData& data,
                            const QString& kind,
                            const std::optional<Branch>& branch,
                            const ReceiptTemplateSettings& settings,
                            const BillLookups& lookups,
                            const PrintContext& context)
{
    // Every kind other than receipt is laid out as a bill.
    const bool receipt = kind == PrintJobKind::receipt;
    const Ticket& ticket = data.ticket;
    ReceiptDocumentInput input;
    if (branch) {
        input.businessName = branch->name;
        input.businessAddress = branch->address;
        // Trimming removes the leading space left when no tax office is known.
        if (branch->taxNo)
            input.taxNumber =
                (branch->taxOffice.value_or(QString()) + QLatin1Char(' ') + *branch->taxNo).trimmed();
    }
    input.title =
        context.upper(receipt ? context.text(QStringLiteral("Tahsilat Fişi"), QStringLiteral("Receipt"))
                              : context.text(QStringLiteral("Adisyon"), QStringLiteral("Bill")));
    input.tableName = ticket.tableId && lookups.tableName
                          ? *lookups.tableName
                          : context.text(QStringLiteral("Paket"), QStringLiteral("Takeaway"));
    input.ticketNo = ticket.ticketNo;
    input.dateText = context.formatDateTime(lookups.printedAt);
    input.waiterName = lookups.waiterName;
    input.accountName = ticket.deliveryName;
    input.phone = ticket.deliveryPhone;
    input.deliveryAddress = ticket.deliveryAddress;

    for (const TicketItem& item : data.items) {
        if (item.kind != QLatin1String("NORMAL"))
            continue;
        // The effective quantity takes precedence over the item's own, and a line it brings to
        // zero or below isn't printed.
        const Quantity quantity = data.effectiveQuantity.value(item.id, Quantity(item.quantity));
        if (quantity.milli() <= 0)
            continue;
        // The looked-up name wins; the one stored with the item serves when the lookup has none.
        QString description = lookups.productNames.value(item.productId, item.productNameSnapshot);
        if (item.portionNameSnapshot)
            description += QStringLiteral(" (") + *item.portionNameSnapshot + QLatin1Char(')');
        QStringList subLines;
        for (const QString& modifier : data.modifierNames.value(item.id))
            subLines.append(QStringLiteral("+ ") + modifier);
        input.lines.append(PrintDocumentLine{quantity.toString() + QLatin1Char('x'), description,
                                             context.formatMoney(data.lineAmount.value(item.id)), subLines});
    }

    // Without a gift or discount the subtotal row is left out.
    if (data.discountTotal.amountMinor() > 0 || data.giftTotal.amountMinor() > 0)
        input.totalsRows.append({context.text(QStringLiteral("Ara toplam"), QStringLiteral("Subtotal")),
                                 context.formatMoney(data.subtotal)});
    if (data.giftTotal.amountMinor() > 0)
        input.totalsRows.append({context.text(QStringLiteral("İkram"), QStringLiteral("Complimentary")),
                                 context.formatMoney(data.giftTotal)});
    if (data.discountTotal.amountMinor() > 0)
        input.totalsRows.append({context.text(QStringLiteral("İndirim"), QStringLiteral("Discount")),
                                 QLatin1Char('-') + context.formatMoney(data.discountTotal)});
    for (auto it = data.vatByRate.constBegin(); it != data.vatByRate.constEnd(); ++it) {
        if (it.value().amountMinor() > 0)
            input.taxRows.append({vatRateLabel(it.key(), context), context.formatMoney(it.value())});
    }
    input.grandTotal = {context.upper(context.text(QStringLiteral("Toplam"), QStringLiteral("Total"))),
                        context.formatMoney(data.ticketTotal())};

    // The pointers refer to elements of `lookups`, which outlives this call; the list must not be
    // copied or changed while they are used.
    QHash<QString, const PaymentMethod*> methods;
    for (const PaymentMethod& method : lookups.paymentMethods)
        methods.insert(method.id, &method);
    Money change;
    bool cash = false;
    for (const Payment& payment : data.payments) {
        // Null for a method that isn't in the list: its payment still prints, with the looked-up
        // name or a dash, but doesn't count as cash.
        const PaymentMethod* method = methods.value(payment.methodId);
        QString label = lookups.methodNames.value(payment.methodId);
        if (label.isEmpty())
            label = method ? method->name : QStringLiteral("—");
        input.paymentRows.append({label, context.formatMoney(payment.amount)});
        // Change from several payments becomes one row: 500 and 250 minor units print as 750.
        change = change + Money(payment.change.value_or(0));
        cash = cash || (method && method->kind == QLatin1String("CASH"));
    }
    if (receipt && change.amountMinor() > 0)
        input.paymentRows.append({context.text(QStringLiteral("Para Üstü"), QStringLiteral("Change")),
                                  context.formatMoney(change)});
    // Only a partly or fully paid bill shows what remains; an unpaid one already says it in its
    // total.
    if (!receipt && data.paidTotal().amountMinor() > 0)
        input.paymentRows.append({context.text(QStringLiteral("Kalan"), QStringLiteral("Remaining")),
                                  context.formatMoney(data.remainingDue())});
    // One cash payment among several is enough, but a bill never opens the drawer.
    input.openDrawer = receipt && cash;
    return buildReceiptDocument(input, settings, context);
}
