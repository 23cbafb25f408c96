/*
 * Lays out a finished SalesSummary as tables of display texts, one builder function per report
 * section. buildSalesReportTable bundles its arguments into a Context and hands it to the builder
 * of the section. Each builder sets the headers, marks the columns to be aligned to the end and
 * appends rows whose cells must follow the header order. The figures come from the summary already
 * added up, apart from the category total, and the summary itself is not changed.
 */
#include "reports/SalesReportTables.h"

#include "reports/ExportTables.h"
#include "reports/ReportRange.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds references to the caller's objects, so it must not outlive the call that built it. It is
// filled by position, so the order of the fields matters.
struct Context
{
    const SalesSummary& summary;
    const NameLookup& lookup;
    AppLanguage language;
    const MoneyFormatter& money;

    [[nodiscard]] QString t(const char* english, const char* turkish) const
    {
        // The literals hold letters outside ASCII, so both are decoded as UTF-8.
        return language == AppLanguage::tr ? QString::fromUtf8(turkish) : QString::fromUtf8(english);
    }
    [[nodiscard]] QString channelCell(const ChannelTotals& totals) const
    {
        // A channel without tickets shows a bare "0"; otherwise the cell joins the count and the
        // amount, as in "3 · " followed by the money text.
        if (totals.tickets == 0)
            return QStringLiteral("0");
        return QString::number(totals.tickets) + QStringLiteral(" \u00b7 ") +
               money.formatMoney(totals.amount);
    }
};

// Column indexes start at 0 and column 0 holds the row's label: 4 columns give {1, 2, 3}.
QSet<int> allButFirst(int columns)
{
    QSet<int> numeric;
    for (int i = 1; i < columns; ++i)
        numeric.insert(i);
    return numeric;
}

ReportTableData daily(const Context& c)
{
    ReportTableData table;
    table.headers = {c.t("Date", "Tarih")};
    // The row lambda below walks the same reportChannelOrder, which keeps each channel's cell
    // under its header. A column added here needs its cell there at the same place.
    for (SalesChannel channel : reportChannelOrder)
        table.headers.append(salesChannelName(channel, c.language));
    table.headers.append(c.t("Online orders received", "Gelen online sipariş"));
    table.headers.append(c.t("Rejected / cancelled", "Reddedilen / iptal"));
    table.numericColumns = allButFirst(int(table.headers.size()));
    const auto row = [&c](const QString& label, const ChannelTable& channels, qint64 received,
                          qint64 refused) {
        QStringList cells{label};
        // The channel table is indexed by the enum's value, not by the position in the display
        // order.
        for (SalesChannel channel : reportChannelOrder)
            cells.append(c.channelCell(channels[size_t(channel)]));
        cells.append(QString::number(received));
        cells.append(QString::number(refused));
        return cells;
    };
    for (const DaySales& day : c.summary.days)
        table.rows.append(
            row(formatReportDate(day.date, c.language), day.channels, day.onlineReceived, day.onlineRefused));
    // With a single day the total would repeat that day's row, so it is added from two days on. It
    // reads the summary's own totals instead of adding up the rows.
    if (c.summary.days.size() >= 2)
        table.rows.append(row(c.t("Total", "Toplam"), c.summary.channels, c.summary.onlineReceived,
                              c.summary.onlineRefused));
    return table;
}

ReportTableData platforms(const Context& c)
{
    ReportTableData table;
    table.headers = {
        QStringLiteral("Platform"), c.t("Received", "Gelen"), c.t("Rejected / cancelled", "Red / iptal"),
        c.t("Tickets", "Adisyon"),  c.t("Share", "Pay"),      c.t("Amount", "Tutar")};
    table.numericColumns = allButFirst(int(table.headers.size()));
    // Shares are taken against the revenue of the whole online channel, not against the revenue of
    // all channels.
    const ChannelTotals& online = c.summary.channel(SalesChannel::online);
    for (const PlatformSales& p : c.summary.platforms)
        table.rows.append({p.name, QString::number(p.received), QString::number(p.refused),
                           QString::number(p.tickets), shareText(p.revenue, online.amount, c.money.locale()),
                           c.money.formatMoney(p.revenue)});
    // The share cell of the total stays empty but must be present, or the amount would slide into
    // its column.
    if (c.summary.platforms.size() >= 2)
        table.rows.append({c.t("Total", "Toplam"), QString::number(c.summary.onlineReceived),
                           QString::number(c.summary.onlineRefused), QString::number(online.tickets),
                           QString(), c.money.formatMoney(online.amount)});
    return table;
}

ReportTableData payments(const Context& c)
{
    ReportTableData table;
    table.headers = {c.t("Method", "Yöntem"), c.t("Share", "Pay"), c.t("Amount", "Tutar")};
    table.numericColumns = {1, 2};
    // Sorts a copy, since the summary is const and lists its methods in the order they first
    // appeared. The stable sort keeps that order between equal amounts.
    MoneyByKey sorted = c.summary.paymentsByMethod;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const Money total = c.summary.paymentsTotal();
    for (const auto& [methodId, amount] : sorted)
        table.rows.append({NameLookup::nameOr(c.lookup.methodNames, methodId),
                           shareText(amount, total, c.money.locale()), c.money.formatMoney(amount)});
    if (!sorted.isEmpty())
        table.rows.append({c.t("Total", "Toplam"), QString(), c.money.formatMoney(total)});
    // Collections follow the total row because they are not part of it: it sums payments alone.
    // They have no share for the same reason.
    for (const auto& [methodId, amount] : c.summary.collectionsByMethod)
        table.rows.append({c.t("Collection", "Tahsilat") + QStringLiteral(": ") +
                               NameLookup::nameOr(c.lookup.methodNames, methodId),
                           QString(), c.money.formatMoney(amount)});
    return table;
}

ReportTableData products(const Context& c)
{
    ReportTableData table;
    table.headers = {c.t("Product", "Ürün"), c.t("Quantity", "Miktar"), c.t("Amount", "Tutar")};
    table.numericColumns = {1, 2};
    for (const ItemSales& item : c.summary.products)
        table.rows.append({item.name, item.quantity.toString(), c.money.formatMoney(item.amount)});
    return table;
}

ReportTableData categories(const Context& c)
{
    ReportTableData table;
    table.headers = {c.t("Category", "Kategori"), c.t("Quantity", "Miktar"), c.t("Share", "Pay"),
                     c.t("Amount", "Tutar")};
    table.numericColumns = {1, 2, 3};
    // The total is needed before the first share can be worked out, hence two passes. Each share
    // is rounded by itself, so the column need not add up to 100: three equal categories show 33.3
    // each, 99.9 together.
    Money total;
    for (const ItemSales& item : c.summary.categories)
        total = total + item.amount;
    for (const ItemSales& item : c.summary.categories)
        table.rows.append({item.name, item.quantity.toString(),
                           shareText(item.amount, total, c.money.locale()),
                           c.money.formatMoney(item.amount)});
    return table;
}

ReportTableData adjustments(const Context& c)
{
    ReportTableData table;
    table.headers = {c.t("Product", "Ürün"), c.t("Type", "Tür"), c.t("Quantity", "Miktar"),
                     c.t("Amount", "Tutar"), c.t("User", "Kullanıcı")};
    // The type in column 1 and the user in column 4 are texts, so allButFirst does not fit here.
    table.numericColumns = {2, 3};
    for (const AdjustmentLine& line : c.summary.adjustmentLines) {
        QString product = line.productName;
        // The reason shares the product's cell, after a dot. A reason that is absent or empty
        // leaves the product name alone.
        if (line.voidReason && !line.voidReason->isEmpty())
            product += QStringLiteral(" \u00b7 ") + *line.voidReason;
        table.rows.append({product, adjustmentKindLabel(line.kind, c.language), line.quantity.toString(),
                           c.money.formatMoney(line.amount),
                           NameLookup::nameOr(c.lookup.userNames, line.createdBy.value_or(QString()))});
    }
    return table;
}

ReportTableData waiters(const Context& c)
{
    ReportTableData table;
    table.headers = {c.t("User", "Kullanıcı"), c.t("Tickets", "Adisyon"),
                     c.t("Revenue", "Ciro"),   c.t("Average ticket", "Ortalama adisyon"),
                     c.t("Voids", "İptal"),    c.t("Avg. time (min)", "Ort. süre (dk)")};
    table.numericColumns = allButFirst(int(table.headers.size()));
    // A row without a user id is looked up under an empty id, so tickets without a waiter still
    // get a row. The rows keep the summary's order, highest revenue first.
    for (const WaiterSales& w : c.summary.waiters)
        table.rows.append({NameLookup::nameOr(c.lookup.userNames, w.userId.value_or(QString())),
                           QString::number(w.tickets), c.money.formatMoney(w.revenue),
                           c.money.formatMoney(averageRevenue(w)), QString::number(w.voids),
                           QString::number(averageMinutes(w))});
    return table;
}

} // namespace

// Computes in whole tenths of a percent before formatting: 1 of 16 is 62.5 tenths, rounded to 63
// and shown as 6.3. A zero total returns early, as the division has no meaning there. The locale
// decides the decimal separator, so 12.5 may read "12,5".
QString shareText(Money amount, Money total, const QLocale& locale)
{
    if (total.isZero())
        return QStringLiteral("\u2014");
    // Tenths of a percent, halves away from zero.
    const double tenths = double(amount.amountMinor()) * 1000.0 / double(total.amountMinor());
    // floor(x + 0.5) alone would round a negative half towards zero, so the sign is taken off
    // first: -62.5 becomes -63, not -62.
    const double rounded = tenths < 0 ? -std::floor(-tenths + 0.5) : std::floor(tenths + 0.5);
    return QLatin1Char('%') + locale.toString(rounded / 10.0, 'f', 1);
}

ReportTableData buildSalesReportTable(SalesReportSection section,
                                      const SalesSummary& summary,
                                      const NameLookup& lookup,
                                      AppLanguage language,
                                      const MoneyFormatter& money)
{
    const Context c{summary, lookup, language, money};
    switch (section) {
    case SalesReportSection::channels:
        return daily(c);
    case SalesReportSection::platforms:
        return platforms(c);
    case SalesReportSection::payments:
        return payments(c);
    case SalesReportSection::products:
        return products(c);
    case SalesReportSection::categories:
        return categories(c);
    case SalesReportSection::adjustments:
        return adjustments(c);
    case SalesReportSection::waiters:
        return waiters(c);
    // The finance section has no table here and yields an empty one, without headers or rows.
    case SalesReportSection::finance:
        break;
    }
    return {};
}
