#include "reports/SalesSummaryLoader.h"

#include "core/enums/EnumCodes.h"
#include "core/errors/InvalidArgument.h"
#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "pos/TicketPricing.h"
#include "pos/TicketSnapshotLoader.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

std::optional<QString> textOrNone(const SqlValue& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toText());
}

std::optional<QString> nonEmpty(const SqlValue& value)
{
    if (value.isNull())
        return std::nullopt;
    QString text = value.toText();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

std::optional<QString> nonEmpty(const RowCursor& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    QString text = row.text(column);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

// The texts of an id column, decoded once each and shared by every row that repeats them: a year
// of payments names a handful of methods, a year of lines a few hundred products.
class SharedTexts
{
public:
    QString of(const RowCursor& row, int column)
    {
        if (row.isNull(column))
            return {};
        const QByteArrayView bytes = row.bytes(column);
        // Looked up without copying the bytes; copied once, when first met.
        const auto found = m_texts.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (found != m_texts.constEnd())
            return *found;
        QString text = row.text(column);
        m_texts.insert(bytes.toByteArray(), text);
        return text;
    }

private:
    QHash<QByteArray, QString> m_texts;
};

// A correction stores its quantity negative; a value that has no positive counterpart (from a
// broken or hostile row) counts as the largest one.
Quantity absoluteQuantity(qint64 milli)
{
    if (milli == std::numeric_limits<qint64>::min())
        return Quantity(std::numeric_limits<qint64>::max());
    return Quantity(milli < 0 ? -milli : milli);
}

bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// The line kinds in the order the reading query numbers them.
TicketItemKind kindOf(qint64 number)
{
    static constexpr std::array<TicketItemKind, 4> kinds{TicketItemKind::normal, TicketItemKind::gift,
                                                         TicketItemKind::voided, TicketItemKind::waste};
    return kinds[size_t(number)];
}

SalesChannel channelOf(const QString& type,
                       const std::optional<QString>& deliveryAddress,
                       const std::optional<QString>& deliveryPhone)
{
    if (type == QLatin1String("ONLINE"))
        return SalesChannel::online;
    if (type == QLatin1String("DINE_IN"))
        return SalesChannel::dineIn;
    if (type == QLatin1String("DELIVERY") || hasText(deliveryAddress) || hasText(deliveryPhone))
        return SalesChannel::delivery;
    return SalesChannel::takeaway;
}

// The statements of the loader, kept by key on the connection: each runs once per slice or once
// per summary, and a statement kept by key stays prepared while other statements come and go.
// Rows are read in storage order, so that what comes first in the summary (the first method of
// the payments, the first kind of the corrections) is the same on every run.
enum LoaderStatement
{
    PaymentRows,
    CollectionRows,
    CorrectionRows,
    OnlineOrderRows,
    SliceLines,
};
const char loaderScope = 0;

// What a counted ticket contributes besides its lines, after its rowid: 1 id, 2 type,
// 3 waiter_id, 4 guest_count, 5 opened_at, 6 closed_at, 7 delivery_address, 8 delivery_phone.
const QString ticketColumns = QStringLiteral(
    "id, type, waiter_id, guest_count, opened_at, closed_at, delivery_address, delivery_phone");

class Loader
{
public:
    Loader(Connection& connection, const AppDatabase& database, const SummaryRange& range)
        : m_connection(connection)
        , m_database(database)
        , m_range(range)
        , m_params(rangeParams(range))
    {
    }

    SalesSummary run()
    {
        readCatalog();
        SalesSummaryBuilder builder(m_categoryNames);
        readPayments(builder);
        readCollections(builder);
        readCorrections(builder);
        readOnlineOrders(builder);
        readTickets(builder);
        return builder.finish();
    }

private:
    // Runs `sql` (kept under `kind`) and hands each row to `onRow(const RowCursor&)` as SQLite
    // steps to it: one row in memory at a time, however long the range.
    template <typename OnRow>
    void forEachRowOf(LoaderStatement kind, const QString& sql, const SqlParams& params, OnRow&& onRow)
    {
        // A range with marks reads through another statement (see countedCondition).
        const quint64 variant = m_range.lateAfter ? 1 : 0;
        Statement& statement = m_connection.cachedStatement(
            StatementKey{&loaderScope, nullptr, variant, kind}, [&sql] { return sql; });
        statement.bindAll(params.constData(), params.size());
        m_connection.forEachRow(statement, std::forward<OnRow>(onRow));
    }

    void readCatalog()
    {
        for (const ResultRow& row :
             m_connection.query(QStringLiteral("SELECT id, category_id FROM products")))
            m_productCategory.insert(row.at(0).toText(), nonEmpty(row.at(1)));
        for (const ResultRow& row : m_connection.query(QStringLiteral("SELECT id, name FROM categories")))
            m_categoryNames.insert(row.at(0).toText(), row.at(1).toText());
        for (const ResultRow& row :
             m_connection.query(QStringLiteral("SELECT id, kind FROM payment_methods")))
            m_methodKinds.insert(row.at(0).toText(), row.at(1).toText());
    }

    void readPayments(SalesSummaryBuilder& builder)
    {
        forEachRowOf(PaymentRows, summaryRangeReads(m_range).payments, m_params, [&](const RowCursor& row) {
            const QString methodId = m_methodIds.of(row, 0);
            const bool late = row.integer(2) != 0;
            builder.addPayment({methodId, m_methodKinds.value(methodId), Money(row.integer(1)), late});
            if (late)
                m_lateTicketIds.insert(row.text(3));
        });
    }

    void readCollections(SalesSummaryBuilder& builder)
    {
        forEachRowOf(CollectionRows, summaryRangeReads(m_range).collections, m_params,
                     [&](const RowCursor& row) {
                         const QString methodId = m_methodIds.of(row, 0);
                         builder.addCollection({methodId, m_methodKinds.value(methodId),
                                                Money(row.integer(1)), row.integer(2) != 0});
                     });
    }

    void readCorrections(SalesSummaryBuilder& builder)
    {
        const QString sql =
            QStringLiteral("SELECT kind, product_name_snapshot, quantity, unit_price, created_at, "
                           "created_by, void_reason FROM ticket_items WHERE deleted_at IS NULL AND kind IN "
                           "('VOID', 'GIFT', 'WASTE') AND %1 ORDER BY rowid")
                .arg(countedCondition(m_range, u"created_at"));
        forEachRowOf(CorrectionRows, sql, m_params, [&](const RowCursor& row) {
            const Quantity quantity = absoluteQuantity(row.integer(2));
            AdjustmentLine line;
            line.kind = row.text(0);
            line.productName = row.text(1);
            line.quantity = quantity;
            line.amount = Money(row.integer(3)).timesQuantity(quantity);
            line.createdAt = row.integer(4);
            line.createdBy = nonEmpty(row, 5);
            line.voidReason = nonEmpty(row, 6);
            builder.addAdjustment(line);
        });
    }

    void readOnlineOrders(SalesSummaryBuilder& builder)
    {
        // Online orders are written by the main register itself as they come in: none arrives late.
        const QString sql = QStringLiteral(
            "SELECT unified_payload_json, platform, status, received_at FROM online_orders WHERE "
            "deleted_at IS NULL AND received_at >= ?1 AND received_at < ?2 ORDER BY rowid");
        forEachRowOf(OnlineOrderRows, sql, {m_range.from, m_range.to}, [&](const RowCursor& row) {
            builder.addOnlineOrder({readPlatformName(row.text(0), row.text(1)), row.text(2), row.integer(3)});
        });
    }

    void readTickets(SalesSummaryBuilder& builder)
    {
        // The range's tickets are found through their index by time, then read in slices in
        // storage order. Walking the index page after page would go through the whole range again
        // for every page: a year's summary read its range some sixty times over.
        std::vector<qint64> rowids;
        for (const ResultRow& row :
             m_connection.query(summaryRangeReads(m_range).closedTickets, {m_range.from, m_range.to}))
            rowids.push_back(row.at(0).toInteger());
        std::sort(rowids.begin(), rowids.end());
        const QString sliceRead =
            QStringLiteral("SELECT rowid, ") + ticketColumns +
            QStringLiteral(" FROM tickets WHERE rowid IN (SELECT value FROM json_each(?)) "
                           "ORDER BY rowid");
        for (std::size_t start = 0; start < rowids.size(); start += snapshotSliceSize) {
            const std::size_t end = std::min(rowids.size(), start + std::size_t(snapshotSliceSize));
            QByteArray list = "[";
            for (std::size_t i = start; i < end; ++i) {
                if (i > start)
                    list += ',';
                list += QByteArray::number(rowids[i]);
            }
            list += ']';
            addTickets(builder, m_connection.query(sliceRead, {QString::fromLatin1(list)}), false);
        }

        // Tickets closed in an earlier day whose payments arrived after that day was closed.
        if (m_lateTicketIds.isEmpty())
            return;
        QStringList ids(m_lateTicketIds.begin(), m_lateTicketIds.end());
        ids.sort();
        for (qsizetype start = 0; start < ids.size(); start += snapshotSliceSize) {
            addTickets(
                builder,
                m_connection.query(QStringLiteral("SELECT rowid, ") + ticketColumns +
                                       QStringLiteral(" FROM tickets WHERE id IN (SELECT value FROM "
                                                      "json_each(?)) AND deleted_at IS NULL AND status = "
                                                      "'CLOSED' AND closed_at < ? ORDER BY rowid"),
                                   {idArray(ids.mid(start, snapshotSliceSize)), m_range.from}),
                true);
        }
    }

    // One slice of tickets (rows of ticketColumns after the rowid), re-priced from their live
    // lines, modifiers and ticket discounts as their snapshots would be: lines by creation, a
    // correction worth its source line's unit with modifiers, discounts in the order written.
    // Only the columns the summary needs are read, and no payment: those count by their own time.
    // The lines arrive ticket by ticket and each ticket is folded in as soon as its lines are
    // read, in buffers that the next ticket reuses.
    void addTickets(SalesSummaryBuilder& builder, const QList<ResultRow>& rows, bool isLate)
    {
        if (rows.isEmpty())
            return;
        QStringList ids;
        ids.reserve(rows.size());
        for (const ResultRow& row : rows)
            ids.append(row.at(1).toText());
        // Rows name their ticket by its place in this list (the key of json_each).
        const SqlParams slice{idArray(ids)};

        std::vector<QList<TicketDiscountSpec>> discounts(size_t(ids.size()));
        for (const ResultRow& row : m_connection.query(
                 QStringLiteral(
                     "SELECT j.key, d.type, d.value FROM json_each(?) j JOIN ticket_discounts d ON "
                     "d.ticket_id = j.value WHERE d.deleted_at IS NULL AND d.ticket_item_id IS NULL "
                     "ORDER BY d.rowid"),
                 slice)) {
            TicketDiscountSpec spec;
            if (row.at(1).toText() == QLatin1String("PERCENT"))
                spec.percentBp = row.at(2).toInteger();
            else
                spec.amount = Money(row.at(2).toInteger());
            discounts[size_t(row.at(0).toInteger())].append(spec);
        }
        const QHash<QString, QString> platformNames = onlinePlatformNames(rows);

        TicketLines lines;
        qsizetype next = 0; // the first ticket of the slice not folded in yet
        const auto foldUpTo = [&](qsizetype end) {
            for (; next < end; ++next) {
                const ResultRow& row = rows[next];
                const auto name = platformNames.constFind(ids[next]);
                addTicket(builder, row, lines, discounts[size_t(next)],
                          name == platformNames.constEnd() ? std::nullopt : std::optional<QString>(*name),
                          isLate);
                lines.clear();
            }
        };
        // Lines are named by their rowid, and a correction's source by its source's rowid: the
        // text ids are only ever compared, so the numbers serve and nothing has to be decoded.
        forEachRowOf(
            SliceLines,
            QStringLiteral(
                "SELECT j.key, i.rowid, "
                "CASE i.kind WHEN 'NORMAL' THEN 0 WHEN 'GIFT' THEN 1 WHEN 'VOID' THEN 2 WHEN 'WASTE' "
                "THEN 3 END, "
                "i.unit_price, i.quantity, "
                "CASE WHEN i.source_item_id IS NOT NULL THEN "
                "COALESCE((SELECT s.rowid FROM ticket_items s WHERE s.id = i.source_item_id), 0) END, "
                "i.product_id, "
                "(SELECT SUM(m.price_delta) FROM ticket_item_modifiers m "
                "WHERE m.ticket_item_id = i.id AND m.deleted_at IS NULL), "
                "i.product_name_snapshot "
                "FROM json_each(?) j JOIN ticket_items i ON i.ticket_id = j.value "
                "WHERE i.deleted_at IS NULL ORDER BY j.key, i.created_at, i.id"),
            slice, [&](const RowCursor& row) {
                const qsizetype t = row.integer(0);
                if (t != next) {
                    foldUpTo(t);
                }
                PricedLine line;
                if (row.isNull(2))
                    throw InvalidArgument(QStringLiteral("code"), QStringLiteral("Bilinmeyen kod"));
                line.kind = kindOf(row.integer(2));
                line.unitPrice = Money(row.integer(3));
                line.quantity = Quantity(row.integer(4));
                if (!row.isNull(5)) {
                    // 0: the source is no line at all, so it matches none.
                    line.sourceItemId = QString::number(row.integer(5));
                    lines.corrected = true;
                }
                // The line's own modifiers; a correction takes its source's below.
                line.modifierUnitTotal = Money(row.integer(7));
                const QString productId = m_productIds.of(row, 6);
                // A product keeps the name of the first line that counts it: only a product not
                // named yet needs its line's name.
                lines.names.append(m_namedProducts.contains(productId) ? QString() : row.text(8));
                lines.priced.append(std::move(line));
                lines.rowids.append(row.integer(1));
                lines.productIds.append(productId);
            });
        // The ticket of the last line read, and those after it that have no lines.
        foldUpTo(rows.size());
    }

    // The live lines of one ticket, in creation order, as read for its pricing.
    struct TicketLines
    {
        QList<PricedLine> priced;
        QList<qint64> rowids;
        QStringList productIds;
        QStringList names; // empty for a product already named
        bool corrected = false;

        void clear()
        {
            priced.clear();
            rowids.clear();
            productIds.clear();
            names.clear();
            corrected = false;
        }
    };

    void addTicket(SalesSummaryBuilder& builder,
                   const ResultRow& row,
                   TicketLines& lines,
                   const QList<TicketDiscountSpec>& discounts,
                   std::optional<QString> platformName,
                   bool isLate)
    {
        QList<PricedLine>& priced = lines.priced;
        if (lines.corrected) {
            QHash<QString, Money> ownModifiers;
            for (qsizetype l = 0; l < priced.size(); ++l) {
                priced[l].itemId = QString::number(lines.rowids[l]);
                ownModifiers.insert(priced[l].itemId, priced[l].modifierUnitTotal);
            }
            for (PricedLine& line : priced) {
                if (line.sourceItemId)
                    line.modifierUnitTotal = ownModifiers.value(*line.sourceItemId);
            }
        }
        const LineFigures totals = computeLineFigures(priced, discounts);

        m_ticket.waiterId = textOrNone(row.at(3));
        m_ticket.openedAt = row.at(5).toInteger();
        m_ticket.closedAt = row.at(6).toInteger();
        m_ticket.revenue = totals.total();
        m_ticket.discount = totals.discountTotal;
        m_ticket.gift = totals.giftTotal;
        m_ticket.guestCount = row.at(4).toInteger();
        m_ticket.channel = channelOf(row.at(2).toText(), textOrNone(row.at(7)), textOrNone(row.at(8)));
        m_ticket.platformName = std::move(platformName);
        m_ticket.late = isLate;
        m_ticket.lines.clear();
        for (qsizetype l = 0; l < priced.size(); ++l) {
            if (priced[l].kind != TicketItemKind::normal)
                continue;
            const QString& productId = lines.productIds[l];
            const auto& [quantity, amount] = totals.lines[l];
            SummaryLine summaryLine;
            summaryLine.productId = productId;
            if ((quantity.milli() > 0 || amount.amountMinor() > 0) && !m_namedProducts.contains(productId)) {
                m_namedProducts.insert(productId);
                summaryLine.name = lines.names[l];
            }
            summaryLine.categoryId = m_productCategory.value(productId);
            summaryLine.quantity = quantity;
            summaryLine.amount = amount;
            m_ticket.lines.append(std::move(summaryLine));
        }
        builder.addTicket(m_ticket);
    }

    QHash<QString, QString> onlinePlatformNames(const QList<ResultRow>& tickets)
    {
        QStringList online;
        for (const ResultRow& ticket : tickets) {
            if (ticket.at(2).toText() == QLatin1String("ONLINE"))
                online.append(ticket.at(1).toText());
        }
        QHash<QString, QString> names;
        for (qsizetype start = 0; start < online.size(); start += snapshotSliceSize) {
            // In storage order, so that of several orders naming one ticket the last one wins.
            const QList<ResultRow> rows = m_connection.query(
                QStringLiteral("SELECT ticket_id, unified_payload_json, platform FROM online_orders WHERE "
                               "deleted_at IS NULL AND ticket_id IN (SELECT value FROM json_each(?)) "
                               "ORDER BY rowid"),
                {idArray(online.mid(start, snapshotSliceSize))});
            for (const ResultRow& row : rows)
                names.insert(row.at(0).toText(), readPlatformName(row.at(1).toText(), row.at(2).toText()));
        }
        return names;
    }

    Connection& m_connection;
    const AppDatabase& m_database;
    const SummaryRange& m_range;
    SqlParams m_params;
    QHash<QString, std::optional<QString>> m_productCategory;
    QHash<QString, QString> m_categoryNames;
    QHash<QString, QString> m_methodKinds;
    QSet<QString> m_lateTicketIds;
    QSet<QString> m_namedProducts;
    SharedTexts m_methodIds;
    SummaryTicket m_ticket; // the ticket being folded in, its line list reused
    SharedTexts m_productIds;
};

} // namespace

SummaryRangeReads summaryRangeReads(const SummaryRange& range)
{
    const QString late = lateExpression(u"created_at");
    const QString counted = countedCondition(range, u"created_at");
    return {QStringLiteral("SELECT method_id, amount, %1, ticket_id FROM payments WHERE deleted_at IS NULL "
                           "AND status = 'OK' AND %2 ORDER BY rowid")
                .arg(late, counted),
            QStringLiteral("SELECT method_id, amount, %1 FROM account_transactions WHERE deleted_at IS NULL "
                           "AND type = 'CREDIT' AND %2 ORDER BY rowid")
                .arg(late, counted),
            // Named: left to itself the planner walks every closed ticket by status and rowid to
            // spare the page its sort, reading the whole year for one day.
            QStringLiteral(
                "SELECT rowid FROM tickets INDEXED BY idx_tickets_status_closed WHERE deleted_at IS NULL "
                "AND status = 'CLOSED' AND closed_at >= ?1 AND closed_at < ?2")};
}

SalesChannel salesChannelOf(const Ticket& ticket)
{
    return channelOf(ticket.type, ticket.deliveryAddress, ticket.deliveryPhone);
}

SalesSummary loadSalesSummary(Connection& connection, const AppDatabase& database, const SummaryRange& range)
{
    if (connection.inTransaction())
        return Loader(connection, database, range).run();
    // One read transaction for all the reads: the file is checked once, not once per query.
    connection.execute(QStringLiteral("BEGIN"));
    try {
        SalesSummary summary = Loader(connection, database, range).run();
        connection.execute(QStringLiteral("COMMIT"));
        return summary;
    } catch (...) {
        connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

NameLookup loadNameLookup(Connection& connection)
{
    NameLookup names;
    for (const ResultRow& row :
         connection.query(QStringLiteral("SELECT id, name, kind FROM payment_methods"))) {
        names.methodNames.insert(row.at(0).toText(), row.at(1).toText());
        names.methodKinds.insert(row.at(0).toText(), row.at(2).toText());
    }
    for (const ResultRow& row : connection.query(QStringLiteral("SELECT id, name FROM users")))
        names.userNames.insert(row.at(0).toText(), row.at(1).toText());
    return names;
}

QString NameLookup::nameOr(const QHash<QString, QString>& names, const QString& id)
{
    const auto found = names.constFind(id);
    return found == names.constEnd() ? QStringLiteral("—") : *found;
}
