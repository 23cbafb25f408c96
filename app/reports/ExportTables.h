#pragma once

// The content both report files hold: nine titled tables of typed cells made from one summary,
// in the UI language. The writers only decide how each kind of cell looks.
#include "core/enums/AppLanguage.h"
#include "core/enums/SalesChannel.h"
#include "reports/NameLookup.h"
#include "reports/SalesSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ExportCell
{
    enum class Kind
    {
        text,
        money,   // `number` in minor units
        integer, // `number`
    };
    Kind kind = Kind::text;
    QString text;
    qint64 number = 0;

    [[nodiscard]] static ExportCell ofText(QString text) { return {Kind::text, std::move(text), 0}; }
    [[nodiscard]] static ExportCell ofMoney(Money amount) { return {Kind::money, {}, amount.amountMinor()}; }
    [[nodiscard]] static ExportCell ofInt(qint64 value) { return {Kind::integer, {}, value}; }

    friend bool operator==(const ExportCell&, const ExportCell&) = default;
};

struct ExportTable
{
    QString title;
    QStringList headers;
    QList<QList<ExportCell>> rows;
};

// Summary, sales channels, online platforms, daily channel breakdown, payment methods, top
// sellers, category sales, void / gift / waste, waiter performance: always all nine, in this
// order, also when a table has no rows.
[[nodiscard]] QList<ExportTable> buildExportTables(const SalesSummary& summary,
                                                   const NameLookup& lookup,
                                                   AppLanguage language);

// "Void", "Complimentary", "Waste" (or Turkish) for VOID, GIFT, WASTE; any other code unchanged.
[[nodiscard]] QString adjustmentKindLabel(const QString& kind, AppLanguage language);
// "Dine-in", "Takeaway", "Delivery", "Online" (or Turkish).
// The channels in the order every report lists them.
inline constexpr SalesChannel reportChannelOrder[] = {SalesChannel::dineIn, SalesChannel::takeaway,
                                                      SalesChannel::delivery, SalesChannel::online};

[[nodiscard]] QString salesChannelName(SalesChannel channel, AppLanguage language);
// Rounded to whole minutes, halves away from zero; 0 without tickets.
[[nodiscard]] qint64 averageMinutes(const WaiterSales& waiter);
// revenue ÷ tickets to the minor unit, halves away from zero; 0 without tickets.
[[nodiscard]] Money averageRevenue(const WaiterSales& waiter);
