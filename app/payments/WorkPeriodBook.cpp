/*
 * Keeps the book of work periods: opens a day, records cash put into or taken out of the drawer,
 * shows the running day and closes it with a stored Z report. A day's figures run from the last
 * close, not from the opening, up to just after now, and loadDayData and closeDay gather them
 * through the same range, movement, summary and drawer steps. Each close stores in its report the
 * highest `hlc` it has seen per node; the next range takes these marks as `lateAfter`, to find
 * rows that arrived after their own day was closed.
 */
#include "payments/WorkPeriodBook.h"

#include "core/enums/EnumCodes.h"
#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "payments/PaymentErrors.h"
#include "payments/PaymentLimits.h"
#include "pos/TicketRefusal.h"
#include "pos/TicketSnapshotLoader.h"
#include "reports/PagedQuery.h"
#include "reports/SalesSummaryLoader.h"
#include "sync/SyncWriteContext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace {

// The movement types as stored. addCashMovement accepts only IN and OUT; the opening float is
// written by openDay alone.
const QString openingFloat = QStringLiteral("OPENING_FLOAT");
const QString cashIn = QStringLiteral("IN");
const QString cashOut = QStringLiteral("OUT");

// A code not seen before is appended, so the sums stand in the order the currencies first appear;
// buildZReport sorts them later.
void addTo(ForeignAmounts& sums, const QString& code, Money amount)
{
    for (auto& entry : sums) {
        if (entry.first == code) {
            entry.second = entry.second.plus(amount);
            return;
        }
    }
    sums.append({code, amount});
}

QStringList idsOf(const QList<WorkPeriod>& periods)
{
    QStringList ids;
    for (const WorkPeriod& period : periods)
        ids.append(period.id);
    return ids;
}

// Nothing at all happened in the range: no sale, payment, collection, correction, online order
// or drawer movement.
bool isEmptyDay(const SalesSummary& summary, const QList<CashMovement>& movements)
{
    return summary.tickets == 0 && summary.paymentsByMethod.isEmpty() &&
           summary.collectionsByMethod.isEmpty() && summary.adjustmentsByKind.isEmpty() &&
           summary.onlineReceived == 0 && movements.isEmpty();
}

} // namespace

// Takes its clock from the writer, so period times and the rows the writer records come from one
// clock.
WorkPeriodBook::WorkPeriodBook(Connection& connection, const AppDatabase& database, SyncWriteContext& writer)
    : m_connection(connection)
    , m_database(database)
    , m_writer(&writer)
    , m_clock(writer.clock())
{
}

// For reading only: no writer is set, so a call that reaches writer() throws StateError, while the
// queries and loadDayData work.
WorkPeriodBook::WorkPeriodBook(Connection& connection,
                               const AppDatabase& database,
                               std::shared_ptr<const Clock> clock)
    : m_connection(connection)
    , m_database(database)
    , m_clock(std::move(clock))
{
}

// Writes in this class go through here, which is what keeps a read-only book from changing
// anything.
SyncWriteContext& WorkPeriodBook::writer() const
{
    if (!m_writer)
        throw StateError(QStringLiteral("Yalnızca okuma için açılmış gün defterine yazılamaz"));
    return *m_writer;
}

qint64 WorkPeriodBook::now() const { return m_clock->nowMs(); }

std::optional<WorkPeriod> WorkPeriodBook::workPeriodById(const QString& id)
{
    return m_connection.selectOne(m_database.workPeriods(), u"WHERE id = ?", {id});
}

// More than one period can be open, when devices opened days while apart. The latest opening wins
// and the id settles a tie, the same order as in openPeriods(), so this is the period that
// closeDay keeps.
std::optional<WorkPeriod> WorkPeriodBook::currentWorkPeriod()
{
    return m_connection.selectOne(
        m_database.workPeriods(),
        u"WHERE deleted_at IS NULL AND closed_at IS NULL ORDER BY opened_at DESC, id DESC "
        u"LIMIT 1");
}

QList<WorkPeriod> WorkPeriodBook::openPeriods()
{
    return m_connection.select(
        m_database.workPeriods(),
        u"WHERE deleted_at IS NULL AND closed_at IS NULL ORDER BY opened_at DESC, id DESC");
}

// Can be called when a day is already open: that day comes back with false, nothing is written and
// `openingCash` is ignored. Only a newly opened day gets true and its float.
OpenDayResult WorkPeriodBook::openDay(const QString& userId, Money openingCash)
{
    if (openingCash.amountMinor() < 0 || openingCash > maxTenderAmount)
        refuse(paymentErrors::invalidAmount());
    if (std::optional<WorkPeriod> open = currentWorkPeriod())
        return {std::move(*open), false};
    WorkPeriodsCompanion period;
    period.openedAt = now();
    period.openedBy = userId;
    const QString id = writer().recordUpsert(m_connection, m_database.workPeriods(), period);
    // An opening float of 0 leaves no movement row.
    if (openingCash.amountMinor() > 0) {
        CashMovementsCompanion movement;
        movement.workPeriodId = id;
        movement.type = openingFloat;
        movement.amount = openingCash.amountMinor();
        movement.userId = userId;
        writer().recordUpsert(m_connection, m_database.cashMovements(), movement);
    }
    // Read back so that the caller gets the row as it was stored, not just the fields set above.
    std::optional<WorkPeriod> written = workPeriodById(id);
    if (!written)
        throw StateError(QStringLiteral("Açılan gün okunamadı: ") + id);
    return {std::move(*written), true};
}

// Returns the id of the new movement. The checks come before openDay, so a refused movement does
// not open a day as a side effect.
QString WorkPeriodBook::addCashMovement(Money amount,
                                        const std::optional<QString>& reason,
                                        const QString& type,
                                        const QString& userId)
{
    if (type != cashIn && type != cashOut)
        refuse(paymentErrors::invalidMovementType());
    if (!isTenderAmount(amount))
        refuse(paymentErrors::invalidAmount());
    // Trimmed before it is measured, so surrounding blanks don't count towards the limit; a note
    // of blanks alone is stored as none.
    const QString note = reason.value_or(QString()).trimmed();
    if (note.size() > maxNoteLength)
        refuse(paymentErrors::noteTooLong());
    // Opens a day when none is open, since a movement has to belong to a period.
    const WorkPeriod period = openDay(userId).period;
    CashMovementsCompanion movement;
    movement.workPeriodId = period.id;
    movement.type = type;
    movement.amount = amount.amountMinor();
    movement.reason = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    movement.userId = userId;
    return writer().recordUpsert(m_connection, m_database.cashMovements(), movement);
}

// The start of the current range. With no closed period it gives 0, which closeDay takes to mean
// that this is the first close.
qint64 WorkPeriodBook::lastCloseTime()
{
    return m_connection
        .queryValue(QStringLiteral("SELECT MAX(closed_at) AS m FROM work_periods WHERE deleted_at IS NULL "
                                   "AND closed_at IS NOT NULL"))
        .toInteger();
}

// Uses the same conditions as lastCloseTime, so the report read from this period belongs to the
// close at which the range starts.
std::optional<WorkPeriod> WorkPeriodBook::lastClosedPeriod()
{
    return m_connection.selectOne(
        m_database.workPeriods(),
        u"WHERE deleted_at IS NULL AND closed_at IS NOT NULL ORDER BY closed_at DESC, id DESC LIMIT 1");
}

// Tickets still open or with the bill requested. Their number is shown for the running day, and a
// single one blocks the close.
QList<Ticket> WorkPeriodBook::openTickets()
{
    return m_connection.select(m_database.tickets(),
                               u"WHERE deleted_at IS NULL AND status IN ('OPEN', 'BILL_REQUESTED') ORDER BY "
                               u"opened_at, id");
}

// Starts at the last close whatever time the day was opened, so sales made between a close and the
// next opening still count. `lateAfter` stays none when there is no closed period, no report or no
// marks in it.
SummaryRange WorkPeriodBook::openDayRange(qint64 to)
{
    SummaryRange range;
    range.from = lastCloseTime();
    range.to = to;
    if (const std::optional<WorkPeriod> last = lastClosedPeriod()) {
        // A record without marks (or one that can't be read) only costs the late rows of one day
        // their place apart; the close then marks everything it holds.
        try {
            if (const std::optional<ZReport> report = zReportOf(*last))
                range.lateAfter = report->received;
        } catch (const FormatError&) {
        }
    }
    return range;
}

// Movements are chosen by their period, not by their time. The late ones are added only when the
// range has marks (?3): their `hlc` must be above the mark of their node, the part from character
// 23 on. A node without a mark compares with an empty text, so its movements in closed periods all
// count as late.
QList<CashMovement> WorkPeriodBook::movements(const QStringList& periodIds, const SummaryRange& range)
{
    SqlParams params = rangeParams(range);
    // Has to follow the range's three values, as the query reads it as ?4.
    params.append(idArray(periodIds));
    // A late movement belongs to a day already closed: its period is neither one of these nor
    // still open.
    return m_connection.select(
        m_database.cashMovements(),
        QStringLiteral("WHERE deleted_at IS NULL AND (work_period_id IN (SELECT value FROM json_each(?4)) OR "
                       "(?3 IS NOT NULL AND work_period_id NOT IN (SELECT value FROM json_each(?4)) AND "
                       "work_period_id NOT IN (SELECT id FROM work_periods WHERE closed_at IS NULL AND "
                       "deleted_at IS NULL) AND hlc > COALESCE((SELECT value FROM json_each(?3) WHERE key = "
                       "substr(hlc, 23)), ''))) ORDER BY created_at, id"),
        params);
}

// Adds up foreign cash from the PAYMENT events, per currency in its own minor units and in total
// at its store-currency value.
ForeignCashTaken WorkPeriodBook::foreignCashTaken(const SummaryRange& range)
{
    ForeignCashTaken taken;
    // The LIKE only narrows the rows; whether an event really carries a currency is decided on the
    // parsed payload below. `rowid` comes first and sets the order because the pages continue
    // after the last one read (?4).
    const QString sql =
        QStringLiteral("SELECT rowid, payload_json FROM ticket_events WHERE deleted_at IS NULL AND "
                       "type = 'PAYMENT' AND payload_json LIKE '%\"currency\"%' AND %1 AND "
                       "rowid > ?4 ORDER BY rowid")
            .arg(countedCondition(u"created_at"));
    forEachPage(m_connection, sql, rangeParams(range), summaryPageSize, [&](const ResultRow& row) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(row.at(1).toText().toUtf8(), &error);
        // An unreadable payload is passed over, so that one bad event doesn't stop the day from
        // being shown or closed.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return;
        const QJsonObject payload = document.object();
        const QJsonValue currency = payload.value(QStringLiteral("currency"));
        const QJsonValue foreignAmount = payload.value(QStringLiteral("foreignAmount"));
        if (!currency.isString() || !foreignAmount.isDouble())
            return;
        const QJsonValue paymentId = payload.value(QStringLiteral("paymentId"));
        // An event that names its payment counts only while that payment is still there with
        // status OK, so foreign cash of a cancelled payment drops out. An event without an id is
        // counted as it stands.
        if (!paymentId.isUndefined()) {
            const SqlValue live = m_connection.queryValue(
                QStringLiteral(
                    "SELECT 1 FROM payments WHERE id = ? AND deleted_at IS NULL AND status = 'OK'"),
                {paymentId.toString()});
            if (live.isNull())
                return;
        }
        addTo(taken.perCurrency, currency.toString(), Money(foreignAmount.toInteger()));
        const QJsonValue tendered = payload.value(QStringLiteral("tendered"));
        const QJsonValue amount = payload.value(QStringLiteral("amount"));
        // `amount` stands in only where the event has no `tendered`.
        const qint64 value = !tendered.isUndefined() ? tendered.toInteger() : amount.toInteger();
        taken.storeValue = taken.storeValue.plus(Money(value));
    });
    return taken;
}

// Brings the drawer's parts together: float, cash in and cash out from the movements, sales and
// collections from the summary, and foreign cash from the events. The movements and the summary
// must have been loaded for this same `range`, or the parts would describe different days.
CashDrawer WorkPeriodBook::cashDrawer(const SalesSummary& summary,
                                      const QList<CashMovement>& movements,
                                      const SummaryRange& range,
                                      std::optional<Money> counted)
{
    CashDrawer drawer;
    for (const CashMovement& movement : movements) {
        const Money amount(movement.amount);
        if (movement.type == openingFloat)
            drawer.opening = drawer.opening.plus(amount);
        else if (movement.type == cashIn)
            drawer.cashIn = drawer.cashIn.plus(amount);
        else if (movement.type == cashOut)
            drawer.cashOut = drawer.cashOut.plus(amount);
    }
    // Payments are already summed by kind, but collections only by method, so the ids of the cash
    // methods are looked up to pick theirs out.
    drawer.sales = SalesSummary::valueOf(summary.paymentsByKind, QStringLiteral("CASH"));
    // Every cash method counts, deleted and inactive ones included.
    for (const ResultRow& row :
         m_connection.query(QStringLiteral("SELECT id FROM payment_methods WHERE kind = 'CASH'")))
        drawer.collections =
            drawer.collections.plus(SalesSummary::valueOf(summary.collectionsByMethod, row.at(0).toText()));
    drawer.counted = counted;
    const ForeignCashTaken foreign = foreignCashTaken(range);
    drawer.foreignCash = foreign.perCurrency;
    drawer.foreignStore = foreign.storeValue;
    return drawer;
}

// The running day as closeDay would count it at this moment, with nothing counted and nothing
// written. `period` is none when no day is open, yet the figures since the last close are still
// loaded.
DayData WorkPeriodBook::loadDayData()
{
    DayData day;
    day.period = currentWorkPeriod();
    // The end of the range is exclusive; the extra millisecond takes in a row stamped right now.
    const SummaryRange range = openDayRange(now() + 1);
    day.lastCloseAt = range.from;
    // Takes the movements of all open periods, not just the current one, because the close merges
    // them into one day.
    day.movements = movements(idsOf(openPeriods()), range);
    day.summary = loadSalesSummary(m_connection, m_database, range);
    day.drawer = cashDrawer(day.summary, day.movements, range, std::nullopt);
    day.openTicketCount = int(openTickets().size());
    return day;
}

// Gives, per node, the highest `hlc` among the rows this close has taken into account. A row of
// that node found later with a higher value is then known to have come in after the close. With
// `everything` the time range is dropped and rows from before it are marked too.
ReceivedMarks WorkPeriodBook::receivedMarks(const SummaryRange& range,
                                            const QList<CashMovement>& movements,
                                            bool everything)
{
    // Rows of the tables whose late rows a close looks for: all of them, or those it counts.
    const QString counted = everything ? QStringLiteral("1") : countedCondition(u"created_at");
    // With `everything`, deleted rows raise the marks as well, since they too are already held
    // here.
    const QString live = everything ? QStringLiteral("1") : QStringLiteral("deleted_at IS NULL");
    QString sql =
        QStringLiteral(
            "SELECT substr(h, 23), MAX(h) FROM ("
            "SELECT hlc AS h FROM payments WHERE %2 AND status = 'OK' AND (%1) "
            "UNION ALL SELECT hlc FROM account_transactions WHERE %2 AND type = 'CREDIT' AND (%1) "
            "UNION ALL SELECT hlc FROM ticket_items WHERE %2 AND kind IN ('VOID', 'GIFT', 'WASTE') AND "
            "(%1) "
            "UNION ALL SELECT hlc FROM ticket_events WHERE %2 AND type = 'PAYMENT' AND payload_json LIKE "
            "'%\"currency\"%' AND (%1)")
            .arg(counted, live);
    // Otherwise only the movements passed in count, and these are added below.
    if (everything)
        sql += QStringLiteral(" UNION ALL SELECT hlc FROM cash_movements");
    sql += QStringLiteral(") GROUP BY 1");
    ReceivedMarks marks;
    // With `everything` the conditions become plain 1 and no placeholder is left in the query, so
    // there is nothing to bind.
    for (const ResultRow& row : m_connection.query(sql, everything ? SqlParams() : rangeParams(range)))
        marks.insert(row.at(0).toText(), row.at(1).toText());
    ReceivedMarks moved;
    for (const CashMovement& movement : movements) {
        // A node seen for the first time starts with an empty mark, which any `hlc` exceeds. The
        // key has to be the same node text that the query cuts out with substr, or the two sets of
        // marks would not meet.
        QString& mark = moved[clockNode(movement.hlc)];
        if (movement.hlc > mark)
            mark = movement.hlc;
    }
    mergeMarks(marks, moved);
    return marks;
}

// Closes the day in a fixed order: check, gather the figures, build the report, merge the other
// open periods, then stamp the one that is kept. The figures are read before the first period is
// closed or removed, because those writes change what the range and movement queries return.
CloseDayResult WorkPeriodBook::closeDay(std::optional<Money> counted, const QString& userId)
{
    if (counted && (counted->amountMinor() < 0 || *counted > maxTenderAmount))
        refuse(paymentErrors::invalidAmount());
    // Open tickets are an ordinary answer with their number, not a refusal, and are checked before
    // anything is written.
    const QList<Ticket> active = openTickets();
    if (!active.isEmpty())
        return CloseDayBlocked{int(active.size())};

    QList<WorkPeriod> periods = openPeriods();
    const bool hadOpenDay = !periods.isEmpty();
    // Sales can exist without an opened day, and they need a period to be closed into. If it turns
    // out below that nothing happened, the close is refused after this write, so the caller has to
    // run it in a transaction that the refusal rolls back; otherwise the new period stays.
    if (!hadOpenDay)
        periods.append(openDay(userId).period);
    // The latest opened period is the one that is kept. This is a reference into `periods`, so the
    // list must not change from here on.
    const WorkPeriod& period = periods.first();
    const QStringList periodIds = idsOf(periods);

    // The range ends just after this moment, and the next day starts exactly there: every row
    // is stamped either before the close's end or at it or after, never both.
    const qint64 end = now() + 1;
    // Must be read before the period is closed: afterwards lastCloseTime would return this very
    // close and the range would be empty.
    const SummaryRange range = openDayRange(end);
    const QList<CashMovement> dayMovements = movements(periodIds, range);
    const SalesSummary summary = loadSalesSummary(m_connection, m_database, range);
    if (!hadOpenDay && isEmptyDay(summary, dayMovements))
        refuse(paymentErrors::noOpenDay());
    const CashDrawer drawer = cashDrawer(summary, dayMovements, range, counted);
    const NameLookup names = loadNameLookup(m_connection);
    // With no numbered period yet the maximum reads as 0 and the first report gets 1; after 7
    // comes 8. Periods that were merged away are deleted and don't count.
    const qint64 zNo =
        m_connection
            .queryValue(QStringLiteral("SELECT MAX(z_no) AS z FROM work_periods WHERE deleted_at IS NULL"))
            .toInteger() +
        1;

    // Only the start printed on the report. On the first close the range begins at 0, so the
    // earliest opening is shown instead: with periods opened at 09:00 and 08:40, that is 08:40.
    // What is counted still follows `range`.
    qint64 shownFrom = range.from;
    if (shownFrom == 0) {
        shownFrom = period.openedAt;
        for (const WorkPeriod& other : periods)
            shownFrom = std::min(shownFrom, other.openedAt);
    }
    ZReport report =
        buildZReport(drawer, NameLookup::nameOr(names.userNames, userId), shownFrom, dayMovements, names,
                     NameLookup::nameOr(names.userNames, period.openedBy), summary, end, zNo);
    // Without the previous close's marks (the first close, or one made before them) everything
    // held now counts as received.
    const bool knowsPrevious = range.lateAfter.has_value();
    // Starts from the previous marks so that a device with no new rows keeps its own. Were it
    // dropped, the device's movements from closed days would all look late at the next close.
    ReceivedMarks marks = range.lateAfter.value_or(ReceivedMarks());
    // Three cases: with previous marks, or on the first close, whose range starts at 0, the
    // counted rows are enough. After an earlier close without marks, the rows from before the
    // range need marking too, or the next close would take them for late ones.
    mergeMarks(marks, receivedMarks(range, dayMovements, !knowsPrevious && range.from != 0));
    report.received = marks;

    // Days that devices opened while apart close into this one: their movements move over.
    for (qsizetype i = 1; i < periods.size(); ++i) {
        for (const CashMovement& movement : dayMovements) {
            // `dayMovements` can also hold late movements of days already closed; they match none
            // of these periods and stay where they are.
            if (movement.workPeriodId != periods[i].id)
                continue;
            // Only the period is set and the movement's own id is passed, so the existing row is
            // changed and its amount, type and reason are left alone.
            CashMovementsCompanion moved;
            moved.workPeriodId = period.id;
            writer().recordUpsert(m_connection, m_database.cashMovements(), moved, movement.id);
        }
        // Deleted rather than closed: a second closed period would look like a close of its own to
        // lastCloseTime and lastClosedPeriod. Its movements have moved by now, so none of them is
        // left behind.
        writer().softDeleteRow(m_connection, m_database.workPeriods(), periods[i].id);
    }

    WorkPeriodsCompanion closed;
    // The same `end` as the range and the report: the next range starts from this value, so a gap
    // or an overlap between them would lose rows or count them twice.
    closed.closedAt = end;
    closed.closedBy = std::optional<QString>(userId);
    closed.zNo = std::optional<qint64>(zNo);
    // Holds the marks as well as the figures; openDayRange reads them back for the next day.
    closed.totalsJson = std::optional<QString>(QString::fromUtf8(report.toJson()));
    writer().recordUpsert(m_connection, m_database.workPeriods(), closed, period.id);
    std::optional<WorkPeriod> written = workPeriodById(period.id);
    if (!written)
        throw StateError(QStringLiteral("Kapatılan gün okunamadı: ") + period.id);
    return CloseDayDone{std::move(*written)};
}

// Copies the gathered figures into the report without reading the database. Names are resolved
// here and stored as text, so a later rename of a user or a payment method leaves a closed report
// as it was.
ZReport buildZReport(const CashDrawer& drawer,
                     const QString& closedBy,
                     qint64 from,
                     const QList<CashMovement>& movements,
                     const NameLookup& names,
                     const QString& openedBy,
                     const SalesSummary& summary,
                     qint64 to,
                     qint64 zNo)
{
    ZReport r;
    r.zNo = zNo;
    r.from = from;
    r.to = to;
    r.openedBy = openedBy;
    r.closedBy = closedBy;
    r.revenue = summary.revenue.amountMinor();
    r.tickets = summary.tickets;
    r.guests = summary.guests;
    r.average = summary.averageTicket().amountMinor();
    r.discount = summary.discount.amountMinor();
    r.gift = summary.gift.amountMinor();
    for (const auto& [methodId, amount] : summary.paymentsByMethod)
        r.payments.append({NameLookup::nameOr(names.methodNames, methodId), names.methodKinds.value(methodId),
                           amount.amountMinor()});
    for (const auto& [methodId, amount] : summary.collectionsByMethod)
        r.collections.append({NameLookup::nameOr(names.methodNames, methodId), amount.amountMinor()});

    // VOID, GIFT, WASTE first, as a reader of the stored record lists them.
    AdjustmentsByKind kinds = summary.adjustmentsByKind;
    const QStringList order{QStringLiteral("VOID"), QStringLiteral("GIFT"), QStringLiteral("WASTE")};
    // Each kind sorts by its place in `order`, and a kind not listed there gets 3, the size of the
    // list, and so comes last, by name among its like. WASTE, X, VOID have 2, 3, 0 and come out as
    // VOID, WASTE, X.
    std::stable_sort(kinds.begin(), kinds.end(), [&order](const auto& a, const auto& b) {
        const qsizetype ia = order.contains(a.first) ? order.indexOf(a.first) : order.size();
        const qsizetype ib = order.contains(b.first) ? order.indexOf(b.first) : order.size();
        if (ia != ib)
            return ia < ib;
        return ia == order.size() && a.first < b.first;
    });
    for (const auto& [kind, totals] : kinds)
        r.adjustments.append({kind, totals.count, totals.amount.amountMinor()});

    // Keeps an amount that was never counted apart from a counted 0: the first stays empty in the
    // report.
    const auto optionalMinor = [](const std::optional<Money>& value) {
        return value ? std::optional<qint64>(value->amountMinor()) : std::nullopt;
    };
    r.cash = {{QStringLiteral("opening"), drawer.opening.amountMinor()},
              {QStringLiteral("sales"), drawer.sales.amountMinor()},
              {QStringLiteral("collections"), drawer.collections.amountMinor()},
              {QStringLiteral("in"), drawer.cashIn.amountMinor()},
              {QStringLiteral("out"), drawer.cashOut.amountMinor()},
              {QStringLiteral("expected"), drawer.expected().amountMinor()},
              {QStringLiteral("counted"), optionalMinor(drawer.counted)},
              {QStringLiteral("difference"), optionalMinor(drawer.difference())}};
    // The entry is there only when foreign cash was taken, so a reader has to cope without it.
    if (drawer.foreignStore.amountMinor() > 0)
        r.cash.append({QStringLiteral("foreignStore"), drawer.foreignStore.amountMinor()});

    for (const CashMovement& movement : movements) {
        // The float is already in the cash block as `opening`; listing it here would show it
        // twice.
        if (movement.type != openingFloat)
            r.movements.append({movement.type, movement.amount, movement.reason});
    }
    // Goes through the channels of the enum rather than those with sales, so a channel without any
    // still gets its row.
    for (const EnumEntry<SalesChannel>& entry : enumEntries<SalesChannel>()) {
        const ChannelTotals& totals = summary.channel(entry.value);
        r.channels.append({QString::fromLatin1(entry.name), totals.tickets, totals.amount.amountMinor()});
    }
    for (const PlatformSales& platform : summary.platforms)
        r.platforms.append({platform.name, platform.received, platform.refused, platform.tickets,
                            platform.revenue.amountMinor()});
    for (const auto& [code, amount] : drawer.foreignCash)
        r.foreignCash.append({code, amount.amountMinor()});
    // The sums come in the order the currencies were first taken; sorting makes the stored order
    // independent of that.
    std::sort(r.foreignCash.begin(), r.foreignCash.end());
    // Totals of the rows that belong to days already closed, given separately so that the report
    // shows how much came in late.
    r.late = {summary.late.tickets, summary.late.revenue.amountMinor(), summary.late.payments.amountMinor(),
              summary.late.collections.amountMinor()};
    return r;
}
