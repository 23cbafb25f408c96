#pragma once

// The one aggregate of a time range that every report shows (dashboard, sales report, exports,
// printed summary, Z report), and the plain input records it is folded from. The fold is pure:
// the loader reads the rows and prices the tickets; this only adds them up.
#include "core/enums/SalesChannel.h"
#include "core/money/Money.h"
#include "core/money/Quantity.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

struct ChannelTotals
{
    qint64 tickets = 0;
    Money amount;

    friend bool operator==(const ChannelTotals&, const ChannelTotals&) = default;
};

// One entry per SalesChannel, in channel order.
using ChannelTable = std::array<ChannelTotals, 4>;

struct ItemSales
{
    QString name;
    Quantity quantity;
    Money amount;

    friend bool operator==(const ItemSales&, const ItemSales&) = default;
};

struct PlatformSales
{
    QString name;
    qint64 received = 0; // online orders received
    qint64 refused = 0;  // of those, rejected or cancelled
    qint64 tickets = 0;  // counted online tickets
    Money revenue;

    friend bool operator==(const PlatformSales&, const PlatformSales&) = default;
};

struct DaySales
{
    qint64 date = 0; // local midnight, epoch ms
    ChannelTable channels{};
    qint64 onlineReceived = 0;
    qint64 onlineRefused = 0;

    friend bool operator==(const DaySales&, const DaySales&) = default;
};

struct AdjustmentTotals
{
    qint64 count = 0;
    Quantity quantity;
    Money amount;

    friend bool operator==(const AdjustmentTotals&, const AdjustmentTotals&) = default;
};

// One correction line (VOID, GIFT or WASTE) of the range.
struct AdjustmentLine
{
    QString kind;
    QString productName;
    Quantity quantity; // the absolute value of the line's quantity
    Money amount;      // unit price x quantity, modifiers not included
    qint64 createdAt = 0;
    std::optional<QString> createdBy;
    std::optional<QString> voidReason;

    friend bool operator==(const AdjustmentLine&, const AdjustmentLine&) = default;
};

struct WaiterSales
{
    std::optional<QString> userId; // none for tickets without a waiter
    qint64 tickets = 0;
    qint64 guests = 0;
    Money revenue;
    qint64 voids = 0;      // VOID lines this user created in the range
    qint64 openTimeMs = 0; // summed open time of the user's tickets

    friend bool operator==(const WaiterSales&, const WaiterSales&) = default;
};

// What a close counts of rows stamped inside an earlier, already closed day that reached this
// register only after that close (a device that was offline): already included in every other
// figure, shown apart so the day's own sales can still be told from them.
struct LateFigures
{
    qint64 tickets = 0;
    Money revenue;
    Money payments;
    Money collections;

    [[nodiscard]] bool isEmpty() const { return *this == LateFigures{}; }
    friend bool operator==(const LateFigures&, const LateFigures&) = default;
};

// Keys with their sums, in the order each key first appeared.
using MoneyByKey = QList<std::pair<QString, Money>>;
using AdjustmentsByKind = QList<std::pair<QString, AdjustmentTotals>>;

struct SalesSummary
{
    Money revenue;
    qint64 tickets = 0;
    qint64 guests = 0;
    Money discount;
    Money gift;
    std::array<Money, 24> hourly{}; // by the local hour of the closing time
    MoneyByKey paymentsByMethod;    // payment method id
    MoneyByKey paymentsByKind;      // kind code; "" when no method row has the id
    MoneyByKey collectionsByMethod; // payment method id; "" for a collection without one
    QList<ItemSales> products;      // by amount, then quantity, highest first
    QList<ItemSales> categories;    // the same
    AdjustmentsByKind adjustmentsByKind;
    QList<AdjustmentLine> adjustmentLines; // newest first
    QList<WaiterSales> waiters;            // by revenue, highest first
    ChannelTable channels{};
    qint64 onlineReceived = 0;
    qint64 onlineRefused = 0;
    QList<DaySales> days;           // newest first
    QList<PlatformSales> platforms; // by revenue, received orders, then name
    LateFigures late;

    // revenue ÷ tickets to the nearest minor unit, halves away from zero; 0 without tickets.
    [[nodiscard]] Money averageTicket() const;
    [[nodiscard]] Money paymentsTotal() const;
    [[nodiscard]] Money collectionsTotal() const;
    [[nodiscard]] const ChannelTotals& channel(SalesChannel value) const { return channels[size_t(value)]; }
    // The sum under a key; 0 when the key is absent.
    [[nodiscard]] static Money valueOf(const MoneyByKey& sums, const QString& key);

    friend bool operator==(const SalesSummary&, const SalesSummary&) = default;
};

// --- The input records ---

struct SummaryLine
{
    QString productId;
    QString name;
    std::optional<QString> categoryId;
    Quantity quantity;
    Money amount;
};

// A counted ticket: a live "CLOSED" ticket of the range, re-priced.
struct SummaryTicket
{
    std::optional<QString> waiterId;
    qint64 openedAt = 0;
    qint64 closedAt = 0;
    Money revenue; // subtotal − discount total of the priced totals
    Money discount;
    Money gift;
    qint64 guestCount = 0;
    QList<SummaryLine> lines; // the NORMAL lines
    SalesChannel channel = SalesChannel::takeaway;
    std::optional<QString> platformName; // online tickets whose online order was found
    bool late = false;
};

struct SummaryOnlineOrder
{
    QString platformName;
    QString status;
    qint64 receivedAt = 0;
};

// An accepted payment or an account collection.
struct SummaryMoneyLine
{
    QString methodId;
    QString kind;
    Money amount;
    bool late = false;
};

// Folds the records one at a time, so a loader can feed a year of tickets slice by slice without
// holding them; the order of the calls between the kinds of record does not matter.
class SalesSummaryBuilder
{
public:
    explicit SalesSummaryBuilder(QHash<QString, QString> categoryNames = {});

    void addTicket(const SummaryTicket& ticket);
    void addPayment(const SummaryMoneyLine& payment);
    void addCollection(const SummaryMoneyLine& collection);
    void addAdjustment(const AdjustmentLine& line);
    void addOnlineOrder(const SummaryOnlineOrder& order);

    // The summary with its lists ordered; the builder is spent.
    [[nodiscard]] SalesSummary finish();

private:
    struct LocalTime
    {
        int hour = 0;
        qint64 dayStart = 0;
    };
    // An even local day: 24 hours from its local midnight, the zone's offset the same throughout.
    struct EvenDay
    {
        qint64 start = 0;
        qint64 end = 0; // exclusive; an empty day until one is met
    };
    [[nodiscard]] LocalTime localTime(qint64 epochMs);
    [[nodiscard]] qint64 dayStart(QDate date);
    DaySales& day(qint64 epochMs);
    PlatformSales& platform(const std::optional<QString>& name);
    WaiterSales& waiter(const std::optional<QString>& userId);

    SalesSummary m_summary;
    QHash<QString, QString> m_categoryNames;
    QHash<QString, qsizetype> m_productIndex;
    QHash<QString, qsizetype> m_categoryIndex;
    QHash<qint64, qsizetype> m_dayIndex;
    QHash<QString, qsizetype> m_platformIndex;
    QHash<QString, qsizetype> m_waiterIndex; // the waiter id, "\x01" for none
    QList<std::pair<std::optional<QString>, qint64>> m_voidCounts;
    QHash<qint64, LocalTime> m_localTimes; // by 15-minute slot: no zone moves inside one
    QHash<qint64, qint64> m_dayStarts;     // local midnight by Julian day
    EvenDay m_day;                         // the even day met last
};

// The summary of the given records (the corrections, the category names, the collections, the
// online orders, the payments and the tickets).
[[nodiscard]] SalesSummary aggregateSalesSummary(const QList<AdjustmentLine>& adjustments,
                                                 const QHash<QString, QString>& categoryNames,
                                                 const QList<SummaryMoneyLine>& collections,
                                                 const QList<SummaryOnlineOrder>& onlineOrders,
                                                 const QList<SummaryMoneyLine>& payments,
                                                 const QList<SummaryTicket>& tickets);
