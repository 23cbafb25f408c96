/*
 * Turns one sales summary into titled tables of typed cells, with titles and labels in Turkish or
 * English. buildExportTables makes one Texts for the language and hands it to a builder per table;
 * ids of payment methods and users become names through the lookup on the way. Money stays in
 * minor units and counts stay integers, so formatting is left to whoever reads the cells. The
 * cells of a row match the headers by position only, so a column added to one must be added to the
 * other at the same place.
 */
#include "reports/ExportTables.h"

#include "core/money/Rounding.h"
#include "reports/ReportRange.h"

namespace {

// Fixes the language once, so that the builders can write both wordings side by side and get the
// right one back. Anything but Turkish falls to English.
class Texts
{
public:
    explicit Texts(AppLanguage language)
        : m_turkish(language == AppLanguage::tr)
    {
    }
    [[nodiscard]] QString operator()(const char* english, const char* turkish) const
    {
        // The literals are read as UTF-8, which the Turkish letters need; a Latin-1 conversion
        // would garble them.
        return m_turkish ? QString::fromUtf8(turkish) : QString::fromUtf8(english);
    }

private:
    bool m_turkish;
};

ExportTable summaryTable(const SalesSummary& s, const Texts& t)
{
    return {t("Summary", "Özet"),
            {t("Metric", "Gösterge"), t("Value", "Değer")},
            {
                {ExportCell::ofText(t("Revenue", "Ciro")), ExportCell::ofMoney(s.revenue)},
                {ExportCell::ofText(t("Tickets", "Adisyon")), ExportCell::ofInt(s.tickets)},
                {ExportCell::ofText(t("Average ticket", "Ortalama adisyon")),
                 ExportCell::ofMoney(s.averageTicket())},
                {ExportCell::ofText(t("Guests", "Kişi")), ExportCell::ofInt(s.guests)},
                {ExportCell::ofText(t("Discount", "İndirim")), ExportCell::ofMoney(s.discount)},
                {ExportCell::ofText(t("Complimentary", "İkram")), ExportCell::ofMoney(s.gift)},
            }};
}

ExportTable channelTable(const SalesSummary& s, const Texts& t, AppLanguage language)
{
    ExportTable table{t("Sales channels", "Satış kanalları"),
                      {t("Channel", "Kanal"), t("Tickets", "Adisyon"), t("Amount", "Tutar")},
                      {}};
    // The fixed order gives one row per channel, also for a channel that sold nothing, so the rows
    // stay the same from one report to the next.
    for (SalesChannel channel : reportChannelOrder) {
        const ChannelTotals& totals = s.channel(channel);
        table.rows.append({ExportCell::ofText(salesChannelName(channel, language)),
                           ExportCell::ofInt(totals.tickets), ExportCell::ofMoney(totals.amount)});
    }
    // The two online counts have no amount. The empty text cell fills the third column, where a
    // money cell would show a misleading zero.
    table.rows.append({ExportCell::ofText(t("Online orders received", "Gelen online sipariş")),
                       ExportCell::ofInt(s.onlineReceived), ExportCell::ofText({})});
    table.rows.append({ExportCell::ofText(t("Rejected / cancelled", "Reddedilen / iptal")),
                       ExportCell::ofInt(s.onlineRefused), ExportCell::ofText({})});
    return table;
}

ExportTable platformTable(const SalesSummary& s, const Texts& t)
{
    ExportTable table{t("Online platforms", "Online platformlar"),
                      {QStringLiteral("Platform"), t("Received", "Gelen"),
                       t("Rejected / cancelled", "Red / iptal"), t("Tickets", "Adisyon"),
                       t("Amount", "Tutar")},
                      {}};
    for (const PlatformSales& p : s.platforms)
        table.rows.append({ExportCell::ofText(p.name), ExportCell::ofInt(p.received),
                           ExportCell::ofInt(p.refused), ExportCell::ofInt(p.tickets),
                           ExportCell::ofMoney(p.revenue)});
    return table;
}

ExportTable dailyTable(const SalesSummary& s, const Texts& t, AppLanguage language)
{
    ExportTable table{t("Daily channel breakdown", "Günlük kanal dağılımı"), {t("Date", "Tarih")}, {}};
    // The channel headers are appended in the same order as the cells below. Both loops walk
    // reportChannelOrder, so reordering that array moves header and figure together.
    for (SalesChannel channel : reportChannelOrder)
        table.headers.append(salesChannelName(channel, language));
    table.headers.append(t("Online orders received", "Gelen online sipariş"));
    table.headers.append(t("Rejected / cancelled", "Reddedilen / iptal"));
    for (const DaySales& day : s.days) {
        QList<ExportCell> row{ExportCell::ofText(formatReportDate(day.date, language))};
        // The enum's value is the index into the day's channels, so the array has to be laid out
        // by enum value and not by report order.
        for (SalesChannel channel : reportChannelOrder)
            row.append(ExportCell::ofInt(day.channels[size_t(channel)].tickets));
        row.append(ExportCell::ofInt(day.onlineReceived));
        row.append(ExportCell::ofInt(day.onlineRefused));
        table.rows.append(row);
    }
    return table;
}

ExportTable paymentTable(const SalesSummary& s, const NameLookup& lookup, const Texts& t)
{
    ExportTable table{
        t("Payment methods", "Ödeme yöntemleri"), {t("Method", "Yöntem"), t("Amount", "Tutar")}, {}};
    // An id without a name shows as "—" and its amount is still listed, so the rows keep adding up
    // to the same sum.
    for (const auto& [methodId, amount] : s.paymentsByMethod)
        table.rows.append({ExportCell::ofText(NameLookup::nameOr(lookup.methodNames, methodId)),
                           ExportCell::ofMoney(amount)});
    // Collections get rows of their own and are not added to the payments. A method named Cash
    // that is in both lists gives two rows, "Cash" and "Collection: Cash".
    for (const auto& [methodId, amount] : s.collectionsByMethod)
        table.rows.append({ExportCell::ofText(t("Collection", "Tahsilat") + QStringLiteral(": ") +
                                              NameLookup::nameOr(lookup.methodNames, methodId)),
                           ExportCell::ofMoney(amount)});
    return table;
}

// Serves products and categories alike: both are ItemSales lists and differ only in the title and
// the first header. Rows keep the order of the list; nothing is sorted or cut here.
ExportTable itemTable(const QString& title,
                      const QString& nameHeader,
                      const QList<ItemSales>& items,
                      const Texts& t)
{
    ExportTable table{title, {nameHeader, t("Quantity", "Miktar"), t("Amount", "Tutar")}, {}};
    // The quantity goes in as text because a cell's number is either money or an integer, and
    // neither kind is made for a quantity's own format.
    for (const ItemSales& item : items)
        table.rows.append({ExportCell::ofText(item.name), ExportCell::ofText(item.quantity.toString()),
                           ExportCell::ofMoney(item.amount)});
    return table;
}

ExportTable adjustmentTable(const SalesSummary& s,
                            const NameLookup& lookup,
                            const Texts& t,
                            AppLanguage language)
{
    ExportTable table{t("Void / gift / waste", "İptal / ikram / zayi"),
                      {t("Type", "Tür"), t("Product", "Ürün"), t("Quantity", "Miktar"), t("Amount", "Tutar"),
                       t("User", "Kullanıcı")},
                      {}};
    // A line without a creator is looked up under an empty id, which shows "—" as long as the
    // lookup has no such key. The line itself is kept.
    for (const AdjustmentLine& line : s.adjustmentLines)
        table.rows.append(
            {ExportCell::ofText(adjustmentKindLabel(line.kind, language)),
             ExportCell::ofText(line.productName), ExportCell::ofText(line.quantity.toString()),
             ExportCell::ofMoney(line.amount),
             ExportCell::ofText(NameLookup::nameOr(lookup.userNames, line.createdBy.value_or(QString())))});
    return table;
}

ExportTable waiterTable(const SalesSummary& s, const NameLookup& lookup, const Texts& t)
{
    ExportTable table{t("Waiter performance", "Garson performansı"),
                      {t("User", "Kullanıcı"), t("Tickets", "Adisyon"), t("Revenue", "Ciro"),
                       t("Average ticket", "Ortalama adisyon"), t("Voids", "İptal"),
                       t("Avg. time (min)", "Ort. süre (dk)")},
                      {}};
    // Both averages are worked out here from the waiter's totals, and both give 0 for a waiter
    // without tickets, so such a row needs no special case. A missing user id is treated as in the
    // adjustment table.
    for (const WaiterSales& w : s.waiters)
        table.rows.append(
            {ExportCell::ofText(NameLookup::nameOr(lookup.userNames, w.userId.value_or(QString()))),
             ExportCell::ofInt(w.tickets), ExportCell::ofMoney(w.revenue),
             ExportCell::ofMoney(averageRevenue(w)), ExportCell::ofInt(w.voids),
             ExportCell::ofInt(averageMinutes(w))});
    return table;
}

} // namespace

QString adjustmentKindLabel(const QString& kind, AppLanguage language)
{
    const Texts t(language);
    if (kind == QLatin1String("VOID"))
        return t("Void", "İptal");
    if (kind == QLatin1String("GIFT"))
        return t("Complimentary", "İkram");
    if (kind == QLatin1String("WASTE"))
        return t("Waste", "Zayi");
    // Showing the raw code keeps a line of an unknown kind recognisable in the report.
    return kind;
}

QString salesChannelName(SalesChannel channel, AppLanguage language)
{
    const Texts t(language);
    switch (channel) {
    case SalesChannel::dineIn:
        return t("Dine-in", "Masa");
    case SalesChannel::takeaway:
        return t("Takeaway", "Gel-al");
    case SalesChannel::delivery:
        return t("Delivery", "Paket servis");
    case SalesChannel::online:
        // Leaves the switch for the shared return below, since the word is the same in both
        // languages. That return also gives the function a result for a value outside the enum.
        break;
    }
    return QStringLiteral("Online");
}

qint64 averageMinutes(const WaiterSales& waiter)
{
    // openTimeMs is the total over the waiter's tickets, and 60000 turns milliseconds into
    // minutes. Dividing once by both rounds only once: 3 tickets and 450000 ms give 450000 /
    // 180000 = 2.5, so 3. The check for 0 tickets avoids a division by zero.
    return waiter.tickets == 0 ? 0 : divRoundHalfAwayFromZero(waiter.openTimeMs, waiter.tickets * 60000);
}

Money averageRevenue(const WaiterSales& waiter)
{
    // Works on minor units, so no floating point is involved: 1001 over 2 tickets is 500.5 and
    // becomes 501, while 1000 over 3 becomes 333.
    return waiter.tickets == 0
               ? Money::zero
               : Money(divRoundHalfAwayFromZero(waiter.revenue.amountMinor(), waiter.tickets));
}

QList<ExportTable> buildExportTables(const SalesSummary& summary,
                                     const NameLookup& lookup,
                                     AppLanguage language)
{
    const Texts t(language);
    // The position in this list is the order in which the tables reach the writers. They are
    // returned by value and own their texts, so they outlive the local Texts.
    return {summaryTable(summary, t),
            channelTable(summary, t, language),
            platformTable(summary, t),
            dailyTable(summary, t, language),
            paymentTable(summary, lookup, t),
            itemTable(t("Top sellers", "En çok satanlar"), t("Product", "Ürün"), summary.products, t),
            itemTable(t("Category sales", "Kategori satışları"), t("Category", "Kategori"),
                      summary.categories, t),
            adjustmentTable(summary, lookup, t, language),
            waiterTable(summary, lookup, t)};
}
