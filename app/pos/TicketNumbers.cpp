#include "pos/TicketNumbers.h"

#include "data/Connection.h"

QString TicketNumbers::devicePrefix(Connection& connection, const QString& deviceId)
{
    const SqlValue prefix =
        connection.queryValue(QStringLiteral("SELECT device_prefix FROM devices WHERE id = ?"), {deviceId});
    return prefix.isNull() ? QString::fromLatin1(fallbackPrefix) : prefix.toText();
}

QString TicketNumbers::next(Connection& connection, const QString& prefix)
{
    return format(prefix, highestSequence(connection, prefix) + 1);
}

qint64 TicketNumbers::highestSequence(Connection& connection, const QString& prefix)
{
    // The highest number is taken by value, not by text: past 999999 the numbers grow a digit,
    // and "K1-1000000" sorts below "K1-999999" as text, which would hand out the same number
    // again and again. The start is compared exactly (not with LIKE, whose "_" and "%" would
    // match other prefixes), and only an all-digit rest counts. Rests of more than 18 digits
    // are left out so that the next number cannot overflow.
    static const QString sql =
        QStringLiteral("SELECT MAX(CAST(substr(ticket_no, length(?1) + 2) AS INTEGER)) FROM tickets"
                       " WHERE substr(ticket_no, 1, length(?1) + 1) = ?1 || '-'"
                       " AND length(ticket_no) BETWEEN length(?1) + 2 AND length(?1) + 19"
                       " AND substr(ticket_no, length(?1) + 2) NOT GLOB '*[^0-9]*'");
    const SqlValue highest = connection.queryValue(sql, {prefix});
    return highest.isNull() ? 0 : highest.toInteger();
}

QString TicketNumbers::nextForDevice(Connection& connection, const QString& deviceId)
{
    return next(connection, devicePrefix(connection, deviceId));
}

QString TicketNumbers::format(const QString& prefix, qint64 sequence)
{
    return prefix + QLatin1Char('-') + QStringLiteral("%1").arg(sequence, 6, 10, QLatin1Char('0'));
}

QString TicketNumberHint::next(Connection& connection, const QString& prefix)
{
    // One step down the rowid tree, against a read of every ticket.
    static const QString newestSql = QStringLiteral("SELECT id FROM tickets ORDER BY rowid DESC LIMIT 1");
    const SqlValue newest = connection.queryValue(newestSql);
    const std::lock_guard lock(m_mutex);
    const bool known = !m_pending && !m_drawnFor.isEmpty() && prefix == m_prefix && !newest.isNull() &&
                       newest.toText() == m_drawnFor;
    const qint64 highest = known ? m_highest : TicketNumbers::highestSequence(connection, prefix);
    m_prefix = prefix;
    m_highest = highest + 1;
    m_drawnFor.clear();
    m_pending = true;
    return TicketNumbers::format(prefix, m_highest);
}

void TicketNumberHint::taken(const QString& ticketId)
{
    const std::lock_guard lock(m_mutex);
    if (!m_pending)
        return;
    m_drawnFor = ticketId;
    m_pending = false;
}
