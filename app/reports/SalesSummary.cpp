/*
 * Folds tickets, payments, collections, adjustments and online orders into one SalesSummary. Each
 * add method updates the running totals and finds or creates the rows it touches; hash indexes map
 * a key to its row's position in the summary's lists. Those positions hold only while rows are
 * appended and never moved, so sorting waits for finish, which must be the last call. Times are
 * placed in local hours and days through localTime, which caches what it learns from the time
 * zone. aggregateSalesSummary runs the whole sequence for records already in memory.
 */
#include "reports/SalesSummary.h"

#include "core/money/MoneyMath.h"

#include <QDateTime>

#include <algorithm>

namespace {

const QString noName = QStringLiteral("—");
// The waiter index is keyed by plain strings, so a missing id needs a key of its own; this one
// also keeps it apart from an id that is present but empty.
const QString noWaiterKey = QStringLiteral("\x01");
// Zone offsets and their changes fall on quarter hours, so every instant of one quarter hour
// has the same local hour and day.
constexpr qint64 quarterHourMs = 15 * 60 * 1000;
constexpr qint64 hourMs = 60 * 60 * 1000;
constexpr qint64 dayMs = 24 * hourMs;
// The waiters' open time is clamped here: a ticket open for 35 years is a broken clock.
constexpr qint64 maxOpenTimeMs = qint64(1) << 40;

// Searches the list from the front and appends an unknown key at the end, which keeps the keys in
// order of first appearance. The cost grows with the number of distinct keys.
void addTo(MoneyByKey& sums, const QString& key, Money amount)
{
    for (auto& entry : sums) {
        if (entry.first == key) {
            entry.second = entry.second.plus(amount);
            return;
        }
    }
    sums.append({key, amount});
}

// Adds to the row of `key`, creating it on first sight. The first name seen for a key stays: when
// a product is renamed between two tickets, both are summed under the name of the one added first.
void addItem(QList<ItemSales>& items,
             QHash<QString, qsizetype>& index,
             const QString& key,
             const QString& nameIfNew,
             Quantity quantity,
             Money amount)
{
    auto found = index.constFind(key);
    if (found == index.constEnd()) {
        found = index.insert(key, items.size());
        items.append(ItemSales{nameIfNew, Quantity(), Money::zero});
    }
    ItemSales& item = items[*found];
    item.quantity = item.quantity.plus(quantity);
    item.amount = item.amount.plus(amount);
}

// An absent name and a blank one both become "—", and outer spaces are dropped, so tickets and
// online orders that differ only in this share one row.
QString platformKey(const std::optional<QString>& name)
{
    if (!name)
        return noName;
    const QString trimmed = name->trimmed();
    return trimmed.isEmpty() ? noName : trimmed;
}

bool isRefused(const QString& status)
{
    return status == QLatin1String("REJECTED") || status == QLatin1String("CANCELLED");
}

// Equal amounts are ordered by quantity; rows equal in both keep the order in which they were
// first added.
void sortItems(QList<ItemSales>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const ItemSales& a, const ItemSales& b) {
        if (a.amount != b.amount)
            return a.amount > b.amount;
        return a.quantity > b.quantity;
    });
}

} // namespace

// Without the guard a range with no tickets would divide by zero. As an example, 1001 minor units
// over 2 tickets give 500.5, rounded to 501.
Money SalesSummary::averageTicket() const
{
    if (tickets == 0)
        return Money::zero;
    return mulDivMoney(revenue, 1, tickets);
}

Money SalesSummary::paymentsTotal() const
{
    Money sum;
    for (const auto& entry : paymentsByMethod)
        sum = sum.plus(entry.second);
    return sum;
}

Money SalesSummary::collectionsTotal() const
{
    Money sum;
    for (const auto& entry : collectionsByMethod)
        sum = sum.plus(entry.second);
    return sum;
}

Money SalesSummary::valueOf(const MoneyByKey& sums, const QString& key)
{
    for (const auto& entry : sums) {
        if (entry.first == key)
            return entry.second;
    }
    return Money::zero;
}

SalesSummaryBuilder::SalesSummaryBuilder(QHash<QString, QString> categoryNames)
    : m_categoryNames(std::move(categoryNames))
{
}

// Tries the cheapest source first: the even day met last, then the cache of quarter-hour slots,
// then the time zone itself. Records that come roughly in time order mostly end at the first test.
SalesSummaryBuilder::LocalTime SalesSummaryBuilder::localTime(qint64 epochMs)
{
    // Asking the zone costs a look at the system's zone file each time; a year of tickets would
    // ask it hundreds of thousands of times. Within a day of exactly 24 hours the zone keeps one
    // offset (no zone moves twice in a day), so its hours follow from its start alone.
    if (epochMs >= m_day.start && epochMs < m_day.end)
        return {int((epochMs - m_day.start) / hourMs), m_day.start};

    // Floor division, so that times before 1970 fall in the right slot too.
    const qint64 slot = epochMs >= 0 ? epochMs / quarterHourMs : -((-epochMs - 1) / quarterHourMs) - 1;
    // A hit leaves m_day as it was; that day is still valid, just not the one this time falls in.
    if (const auto hit = m_localTimes.constFind(slot); hit != m_localTimes.constEnd())
        return *hit;
    // The slot's first instant stands for all of it. Slot -1 covers -900000 to -1 ms, and both
    // ends give -1 by the division above.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(slot * quarterHourMs);
    const QDate date = local.date();
    const LocalTime value{local.time().hour(), dayStart(date)};
    m_localTimes.insert(slot, value);
    const qint64 end = dayStart(date.addDays(1));
    // A day with a clock change must not be kept here: five hours after the midnight of a 25-hour
    // day the local clock may show 4, not 5. The hours of such a day come from the slots instead.
    if (end - value.dayStart == dayMs)
        m_day = {value.dayStart, end};
    return value;
}

qint64 SalesSummaryBuilder::dayStart(QDate date)
{
    const qint64 key = date.toJulianDay();
    if (const auto hit = m_dayStarts.constFind(key); hit != m_dayStarts.constEnd())
        return *hit;
    const qint64 start = QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
    m_dayStarts.insert(key, start);
    return start;
}

// Finds or creates the row of the local day holding this time. The reference points into
// m_summary.days and may dangle once another day is appended, so use it before the next call.
DaySales& SalesSummaryBuilder::day(qint64 epochMs)
{
    const qint64 start = localTime(epochMs).dayStart;
    auto found = m_dayIndex.constFind(start);
    if (found == m_dayIndex.constEnd()) {
        found = m_dayIndex.insert(start, m_summary.days.size());
        DaySales sales;
        sales.date = start;
        m_summary.days.append(sales);
    }
    return m_summary.days[*found];
}

PlatformSales& SalesSummaryBuilder::platform(const std::optional<QString>& name)
{
    const QString key = platformKey(name);
    auto found = m_platformIndex.constFind(key);
    if (found == m_platformIndex.constEnd()) {
        found = m_platformIndex.insert(key, m_summary.platforms.size());
        m_summary.platforms.append(PlatformSales{key, 0, 0, 0, Money::zero});
    }
    return m_summary.platforms[*found];
}

WaiterSales& SalesSummaryBuilder::waiter(const std::optional<QString>& userId)
{
    const QString key = userId.value_or(noWaiterKey);
    auto found = m_waiterIndex.constFind(key);
    if (found == m_waiterIndex.constEnd()) {
        found = m_waiterIndex.insert(key, m_summary.waiters.size());
        WaiterSales sales;
        sales.userId = userId;
        m_summary.waiters.append(sales);
    }
    return m_summary.waiters[*found];
}

// Counts one ticket into the overall totals, its closing hour, its channel, its closing day, its
// waiter and the lines' products and categories; online tickets also count for their platform.
// Adding the same ticket twice counts it twice, as nothing here checks for duplicates.
void SalesSummaryBuilder::addTicket(const SummaryTicket& ticket)
{
    SalesSummary& s = m_summary;
    s.revenue = s.revenue.plus(ticket.revenue);
    s.tickets += 1;
    s.guests += ticket.guestCount;
    s.discount = s.discount.plus(ticket.discount);
    s.gift = s.gift.plus(ticket.gift);
    const int hour = localTime(ticket.closedAt).hour;
    s.hourly[size_t(hour)] = s.hourly[size_t(hour)].plus(ticket.revenue);

    ChannelTotals& channel = s.channels[size_t(ticket.channel)];
    channel.tickets += 1;
    channel.amount = channel.amount.plus(ticket.revenue);
    ChannelTotals& dayChannel = day(ticket.closedAt).channels[size_t(ticket.channel)];
    dayChannel.tickets += 1;
    dayChannel.amount = dayChannel.amount.plus(ticket.revenue);

    if (ticket.channel == SalesChannel::online) {
        PlatformSales& sales = platform(ticket.platformName);
        sales.tickets += 1;
        sales.revenue = sales.revenue.plus(ticket.revenue);
    }

    WaiterSales& sales = waiter(ticket.waiterId);
    sales.tickets += 1;
    sales.guests += ticket.guestCount;
    sales.revenue = sales.revenue.plus(ticket.revenue);
    // A ticket closed at or before its opening time counts as 0 ms, so a clock set back cannot
    // reduce the sum.
    const qint64 open = ticket.closedAt > ticket.openedAt ? ticket.closedAt - ticket.openedAt : 0;
    // The clamp also protects the sum from overflow: at 2^40 ms each, it would take 2^23 tickets,
    // over eight million, to reach the limit of a qint64.
    sales.openTimeMs += std::min(open, maxOpenTimeMs);

    for (const SummaryLine& line : ticket.lines) {
        // A line is skipped when neither its quantity nor its amount is positive. One with a
        // quantity but a zero amount still counts, so free items show up in the quantities.
        if (line.quantity.milli() <= 0 && line.amount.amountMinor() <= 0)
            continue;
        addItem(s.products, m_productIndex, line.productId, line.name, line.quantity, line.amount);
        const QString categoryKey = line.categoryId.value_or(QString());
        const auto name = m_categoryNames.constFind(categoryKey);
        // Rows are kept by category id, not by name: two ids without a known name give two rows,
        // both called "—".
        addItem(s.categories, m_categoryIndex, categoryKey,
                name == m_categoryNames.constEnd() ? noName : *name, line.quantity, line.amount);
    }

    // Added on top of the figures above, not in place of them, so the late figures must not be
    // added to the revenue again.
    if (ticket.late) {
        s.late.tickets += 1;
        s.late.revenue = s.late.revenue.plus(ticket.revenue);
    }
}

// Each payment goes into two breakdowns of the same money, by method and by kind; adding the two
// together would count it twice.
void SalesSummaryBuilder::addPayment(const SummaryMoneyLine& payment)
{
    addTo(m_summary.paymentsByMethod, payment.methodId, payment.amount);
    addTo(m_summary.paymentsByKind, payment.kind, payment.amount);
    if (payment.late)
        m_summary.late.payments = m_summary.late.payments.plus(payment.amount);
}

// Collections are kept out of the payment sums and have no breakdown by kind.
void SalesSummaryBuilder::addCollection(const SummaryMoneyLine& collection)
{
    addTo(m_summary.collectionsByMethod, collection.methodId, collection.amount);
    if (collection.late)
        m_summary.late.collections = m_summary.late.collections.plus(collection.amount);
}

void SalesSummaryBuilder::addAdjustment(const AdjustmentLine& line)
{
    // Voids are counted aside and joined to the waiter rows in finish. Rows made by tickets
    // therefore come before those of users who only voided, whichever records were fed first.
    if (line.kind == QLatin1String("VOID")) {
        auto found = std::find_if(m_voidCounts.begin(), m_voidCounts.end(),
                                  [&line](const auto& entry) { return entry.first == line.createdBy; });
        if (found == m_voidCounts.end())
            m_voidCounts.append({line.createdBy, 1});
        else
            found->second += 1;
    }
    AdjustmentsByKind& kinds = m_summary.adjustmentsByKind;
    auto found = std::find_if(kinds.begin(), kinds.end(),
                              [&line](const auto& entry) { return entry.first == line.kind; });
    if (found == kinds.end()) {
        kinds.append({line.kind, AdjustmentTotals{}});
        // append may move the list's storage, which invalidates the earlier iterator, so it is
        // taken anew at the added entry.
        found = kinds.end() - 1;
    }
    AdjustmentTotals& totals = found->second;
    totals.count += 1;
    totals.quantity = totals.quantity.plus(line.quantity);
    totals.amount = totals.amount.plus(line.amount);
    m_summary.adjustmentLines.append(line);
}

// Counts the order on the day it was received, while addTicket uses the closing time: an order
// received before midnight and closed after it appears in two day rows. Refused orders stay in the
// received count, so 10 received with 2 refused means 8 others.
void SalesSummaryBuilder::addOnlineOrder(const SummaryOnlineOrder& order)
{
    const bool refused = isRefused(order.status);
    PlatformSales& sales = platform(order.platformName);
    // Both references can be held at once because they point into different lists; creating a day
    // row does not move the platform rows.
    DaySales& sameDay = day(order.receivedAt);
    sales.received += 1;
    m_summary.onlineReceived += 1;
    sameDay.onlineReceived += 1;
    if (refused) {
        sales.refused += 1;
        m_summary.onlineRefused += 1;
        sameDay.onlineRefused += 1;
    }
}

// Joins the void counts to the waiters, then sorts. The voids must come first, as waiter() finds
// rows by their position and may append new ones.
SalesSummary SalesSummaryBuilder::finish()
{
    // A user who only voided lines is listed too.
    for (const auto& [userId, count] : m_voidCounts)
        waiter(userId).voids += count;

    SalesSummary& s = m_summary;
    std::stable_sort(
        s.adjustmentLines.begin(), s.adjustmentLines.end(),
        [](const AdjustmentLine& a, const AdjustmentLine& b) { return a.createdAt > b.createdAt; });
    std::stable_sort(s.days.begin(), s.days.end(),
                     [](const DaySales& a, const DaySales& b) { return a.date > b.date; });
    // Platform names are unique here, so the last comparison settles every tie and the order does
    // not depend on which platform came first.
    std::stable_sort(s.platforms.begin(), s.platforms.end(),
                     [](const PlatformSales& a, const PlatformSales& b) {
                         if (a.revenue != b.revenue)
                             return a.revenue > b.revenue;
                         if (a.received != b.received)
                             return a.received > b.received;
                         return a.name < b.name;
                     });
    sortItems(s.products);
    sortItems(s.categories);
    std::stable_sort(s.waiters.begin(), s.waiters.end(),
                     [](const WaiterSales& a, const WaiterSales& b) { return a.revenue > b.revenue; });
    // Moves the lists out while the indexes still hold their old positions, so the builder must
    // not be used after this.
    return std::move(m_summary);
}

// Payments and collections have the same type, so swapping the two arguments compiles and silently
// exchanges their figures.
SalesSummary aggregateSalesSummary(const QList<AdjustmentLine>& adjustments,
                                   const QHash<QString, QString>& categoryNames,
                                   const QList<SummaryMoneyLine>& collections,
                                   const QList<SummaryOnlineOrder>& onlineOrders,
                                   const QList<SummaryMoneyLine>& payments,
                                   const QList<SummaryTicket>& tickets)
{
    SalesSummaryBuilder builder(categoryNames);
    for (const SummaryTicket& ticket : tickets)
        builder.addTicket(ticket);
    for (const SummaryMoneyLine& payment : payments)
        builder.addPayment(payment);
    for (const SummaryMoneyLine& collection : collections)
        builder.addCollection(collection);
    for (const AdjustmentLine& line : adjustments)
        builder.addAdjustment(line);
    for (const SummaryOnlineOrder& order : onlineOrders)
        builder.addOnlineOrder(order);
    return builder.finish();
}
