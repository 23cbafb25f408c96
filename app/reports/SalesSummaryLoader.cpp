#include "reports/SalesSummaryLoader.h"

#include "data/AppDatabase.h"
#include "data/Connection.h"
#include "pos/TicketSnapshotLoader.h"
#include "reports/PagedQuery.h"

#include <QSet>

#include <limits>

namespace {

SqlValue rowidArray(const QList<qint64>& rowids)
{
    QString json = QStringLiteral("[");
    for (qsizetype i = 0; i < rowids.size(); ++i) {
        if (i > 0)
            json += QLatin1Char(',');
        json += QString::number(rowids[i]);
    }
    json += QLatin1Char(']');
    return SqlValue(json);
}

std::optional<QString> nonEmpty(const SqlValue& value)
{
    if (value.isNull())
        return std::nullopt;
    QString text = value.toText();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

// A correction stores its quantity negative; a value that has no positive counterpart (from a
// broken or hostile row) counts as the largest one.
Quantity absoluteQuantity(qint64 milli)
{
    if (milli == std::numeric_limits<qint64>::min())
        return Quantity(std::numeric_limits<qint64>::max());
    return Quantity(milli < 0 ? -milli : milli);
}

bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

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
        const QString sql =
            QStringLiteral(
                "SELECT rowid, method_id, amount, %1, ticket_id FROM payments WHERE deleted_at IS NULL "
                "AND status = 'OK' AND %2 AND rowid > ?4 ORDER BY rowid")
                .arg(lateExpression(u"created_at"), countedCondition(u"created_at"));
        forEachPage(m_connection, sql, m_params, summaryPageSize, [&](const ResultRow& row) {
            const QString methodId = row.at(1).toText();
            const bool late = row.at(3).toInteger() != 0;
            builder.addPayment({methodId, m_methodKinds.value(methodId), Money(row.at(2).toInteger()), late});
            if (late)
                m_lateTicketIds.insert(row.at(4).toText());
        });
    }

    void readCollections(SalesSummaryBuilder& builder)
    {
        const QString sql =
            QStringLiteral("SELECT rowid, method_id, amount, %1 FROM account_transactions WHERE "
                           "deleted_at IS NULL AND type = 'CREDIT' AND %2 AND rowid > ?4 "
                           "ORDER BY rowid")
                .arg(lateExpression(u"created_at"), countedCondition(u"created_at"));
        forEachPage(m_connection, sql, m_params, summaryPageSize, [&](const ResultRow& row) {
            const QString methodId = row.at(1).toText();
            builder.addCollection({methodId, m_methodKinds.value(methodId), Money(row.at(2).toInteger()),
                                   row.at(3).toInteger() != 0});
        });
    }

    void readCorrections(SalesSummaryBuilder& builder)
    {
        const QString sql =
            QStringLiteral("SELECT rowid, kind, product_name_snapshot, quantity, unit_price, created_at, "
                           "created_by, void_reason FROM ticket_items WHERE deleted_at IS NULL AND kind IN "
                           "('VOID', 'GIFT', 'WASTE') AND %1 AND rowid > ?4 ORDER BY rowid")
                .arg(countedCondition(u"created_at"));
        forEachPage(m_connection, sql, m_params, summaryPageSize, [&](const ResultRow& row) {
            const Quantity quantity = absoluteQuantity(row.at(3).toInteger());
            AdjustmentLine line;
            line.kind = row.at(1).toText();
            line.productName = row.at(2).toText();
            line.quantity = quantity;
            line.amount = Money(row.at(4).toInteger()).timesQuantity(quantity);
            line.createdAt = row.at(5).toInteger();
            line.createdBy = nonEmpty(row.at(6));
            line.voidReason = nonEmpty(row.at(7));
            builder.addAdjustment(line);
        });
    }

    void readOnlineOrders(SalesSummaryBuilder& builder)
    {
        // Online orders are written by the main register itself as they come in: none arrives late.
        const QString sql = QStringLiteral(
            "SELECT rowid, unified_payload_json, platform, status, received_at FROM online_orders WHERE "
            "deleted_at IS NULL AND received_at >= ?1 AND received_at < ?2 AND rowid > ?3 ORDER BY rowid");
        forEachPage(m_connection, sql, {m_range.from, m_range.to}, summaryPageSize,
                    [&](const ResultRow& row) {
                        builder.addOnlineOrder({readPlatformName(row.at(1).toText(), row.at(2).toText()),
                                                row.at(3).toText(), row.at(4).toInteger()});
                    });
    }

    void readTickets(SalesSummaryBuilder& builder)
    {
        const QString sql = QStringLiteral(
            "SELECT rowid FROM tickets WHERE deleted_at IS NULL AND status = 'CLOSED' AND closed_at >= ?1 "
            "AND closed_at < ?2 AND rowid > ?3 ORDER BY rowid");
        QList<qint64> rowids;
        const auto flush = [&] {
            if (rowids.isEmpty())
                return;
            addTickets(builder,
                       m_connection.select(m_database.tickets(),
                                           u"WHERE rowid IN (SELECT value FROM json_each(?)) ORDER BY rowid",
                                           {rowidArray(rowids)}),
                       false);
            rowids.clear();
        };
        forEachPage(m_connection, sql, {m_range.from, m_range.to}, snapshotSliceSize,
                    [&](const ResultRow& row) {
                        rowids.append(row.at(0).toInteger());
                        if (rowids.size() == snapshotSliceSize)
                            flush();
                    });
        flush();

        // Tickets closed in an earlier day whose payments arrived after that day was closed.
        if (m_lateTicketIds.isEmpty())
            return;
        QStringList ids(m_lateTicketIds.begin(), m_lateTicketIds.end());
        ids.sort();
        for (qsizetype start = 0; start < ids.size(); start += snapshotSliceSize) {
            addTickets(
                builder,
                m_connection.select(m_database.tickets(),
                                    u"WHERE id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL "
                                    u"AND status = 'CLOSED' AND closed_at < ? ORDER BY rowid",
                                    {idArray(ids.mid(start, snapshotSliceSize)), m_range.from}),
                true);
        }
    }

    void addTickets(SalesSummaryBuilder& builder, const QList<Ticket>& tickets, bool late)
    {
        const QHash<QString, QString> platformNames = onlinePlatformNames(tickets);
        for (const TicketSnapshot& snapshot : loadTicketSnapshots(m_connection, m_database, tickets)) {
            const Ticket& ticket = snapshot.ticket;
            const TicketTotals& totals = snapshot.totals;
            SummaryTicket counted;
            counted.waiterId = ticket.waiterId;
            counted.openedAt = ticket.openedAt;
            counted.closedAt = ticket.closedAt.value_or(0);
            counted.revenue = totals.total();
            counted.discount = totals.discountTotal;
            counted.gift = totals.giftTotal;
            counted.guestCount = ticket.guestCount;
            counted.channel = salesChannelOf(ticket);
            if (const auto name = platformNames.constFind(ticket.id); name != platformNames.constEnd())
                counted.platformName = *name;
            counted.late = late;
            for (const TicketItem& item : snapshot.items) {
                if (item.kind != QLatin1String("NORMAL"))
                    continue;
                SummaryLine line;
                line.productId = item.productId;
                line.name = item.productNameSnapshot;
                line.categoryId = m_productCategory.value(item.productId);
                line.quantity = totals.effectiveQuantityByItem.value(item.id, Quantity(item.quantity));
                line.amount = totals.lineAmountByItem.value(item.id);
                counted.lines.append(line);
            }
            builder.addTicket(counted);
        }
    }

    QHash<QString, QString> onlinePlatformNames(const QList<Ticket>& tickets)
    {
        QStringList online;
        for (const Ticket& ticket : tickets) {
            if (ticket.type == QLatin1String("ONLINE"))
                online.append(ticket.id);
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
};

} // namespace

SalesChannel salesChannelOf(const Ticket& ticket)
{
    if (ticket.type == QLatin1String("ONLINE"))
        return SalesChannel::online;
    if (ticket.type == QLatin1String("DINE_IN"))
        return SalesChannel::dineIn;
    if (ticket.type == QLatin1String("DELIVERY") || hasText(ticket.deliveryAddress) ||
        hasText(ticket.deliveryPhone))
        return SalesChannel::delivery;
    return SalesChannel::takeaway;
}

SalesSummary loadSalesSummary(Connection& connection, const AppDatabase& database, const SummaryRange& range)
{
    return Loader(connection, database, range).run();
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
