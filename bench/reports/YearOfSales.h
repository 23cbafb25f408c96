/*
 * Fills existing tables with repeatable data: the category, products and payment methods first,
 * then ticket after ticket with its lines, modifiers, discount and payments. One generator with a
 * fixed seed supplies the random choices, so adding, removing or reordering a draw changes the
 * rows after it. The running subtotal ties the tables together: a ticket's stored total is its
 * lines less its discount, and its payments add up to exactly that. The ids are fixed and no
 * transaction is opened here, so the caller wraps the call in one and runs it once per database.
 */
#pragma once

// A busy restaurant's year of sales for the reports' benchmarks: 120 000 closed dine-in tickets of
// 2 to 6 lines (some with modifiers, some tickets discounted), each paid in one or two tenders, by
// twelve waiters.
#include "data/Connection.h"

#include <QString>

#include <random>

namespace yearOfSales {
inline constexpr int ticketCount = 120'000;
inline constexpr qint64 dayMs = 86'400'000;
} // namespace yearOfSales

// A year of closed tickets from `yearStart`, written straight into the tables: 20 products, cash
// and card, 120 000 tickets of 2 to 6 lines evenly spread over the year.
inline void seedYearOfSales(Connection& c, qint64 yearStart)
{
    std::mt19937_64 rng(7);
    // Both bounds are inclusive. The distribution's algorithm is left to the standard library, so
    // the same seed may give other rows on another one.
    const auto between = [&rng](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(rng);
    };
    // The values follow the column order of env below. Callers append the statement's own values,
    // in the order of its remaining placeholders.
    const auto envelope = [](const QString& id, qint64 at) {
        return SqlParams{id,
                         QStringLiteral("b1"),
                         at,
                         at,
                         QStringLiteral("000001700000000-00000-d1"),
                         QStringLiteral("d1")};
    };
    const QString env = QStringLiteral("id, branch_id, created_at, updated_at, hlc, origin_device_id, ");
    const QString envValues = QStringLiteral("?, ?, ?, ?, ?, ?, ");
    const QString insertTicket =
        QStringLiteral("INSERT INTO tickets (") + env +
        QStringLiteral("ticket_no, type, table_id, waiter_id, guest_count, status, opened_at, "
                       "closed_at, total) VALUES (") +
        envValues + QStringLiteral("?, ?, NULL, ?, ?, 'CLOSED', ?, ?, ?)");
    // The kind column is not listed, so it takes the table's default; the same goes for the
    // payments' status.
    const QString insertItem =
        QStringLiteral("INSERT INTO ticket_items (") + env +
        QStringLiteral("ticket_id, product_id, product_name_snapshot, unit_price, quantity, "
                       "kdv_rate_bp, created_by) VALUES (") +
        envValues + QStringLiteral("?, ?, ?, ?, ?, 1000, 'u1')");
    const QString insertModifier =
        QStringLiteral("INSERT INTO ticket_item_modifiers (") + env +
        QStringLiteral("ticket_item_id, modifier_id, name_snapshot, price_delta) VALUES (") + envValues +
        QStringLiteral("?, 'm1', 'Ekstra', ?)");
    const QString insertDiscount = QStringLiteral("INSERT INTO ticket_discounts (") + env +
                                   QStringLiteral("ticket_id, type, value) VALUES (") + envValues +
                                   QStringLiteral("?, 'AMOUNT', ?)");
    const QString insertPayment = QStringLiteral("INSERT INTO payments (") + env +
                                  QStringLiteral("ticket_id, method_id, amount, user_id) VALUES (") +
                                  envValues + QStringLiteral("?, ?, ?, 'u1')");

    c.execute(QStringLiteral("INSERT INTO categories (") + env + QStringLiteral("name) VALUES (") +
                  envValues + QStringLiteral("'Ana yemek')"),
              envelope(QStringLiteral("c1"), yearStart));
    for (int p = 0; p < 20; ++p) {
        SqlParams params = envelope(QStringLiteral("p%1").arg(p), yearStart);
        // Prices run from 1500 for p0 to 6250 for p19. The ticket lines repeat this formula
        // instead of reading the table, so the two must change together.
        params << QStringLiteral("Ürün %1").arg(p) << qint64(1500 + 250 * p);
        c.execute(QStringLiteral("INSERT INTO products (") + env +
                      QStringLiteral("category_id, name, base_price) VALUES (") + envValues +
                      QStringLiteral("'c1', ?, ?)"),
                  params);
    }
    // The kind doubles as the row's id, which lets payments use CASH or CARD as method_id.
    for (const char* kind : {"CASH", "CARD"}) {
        SqlParams params = envelope(QString::fromLatin1(kind), yearStart);
        params << QString::fromLatin1(kind) << QString::fromLatin1(kind);
        c.execute(QStringLiteral("INSERT INTO payment_methods (") + env +
                      QStringLiteral("name, kind) VALUES (") + envValues + QStringLiteral("?, ?)"),
                  params);
    }

    for (int t = 0; t < yearOfSales::ticketCount; ++t) {
        const QString ticket = QStringLiteral("t%1").arg(t, 6, 10, QLatin1Char('0'));
        // The step is 31 536 000 000 / 120 000 = 262 800 ms, a ticket about every 4.4 minutes. The
        // last ones can close shortly after day 365, so a reader's range needs some room at the
        // end.
        const qint64 openedAt = yearStart + qint64(t) * (365 * yearOfSales::dayMs / yearOfSales::ticketCount);
        const qint64 closedAt = openedAt + between(10, 90) * 60'000;
        qint64 subtotal = 0;
        const int lines = int(between(2, 6));
        for (int l = 0; l < lines; ++l) {
            const QString item = ticket + QStringLiteral("-%1").arg(l);
            const int product = int(between(0, 19));
            const qint64 price = 1500 + 250 * product;
            const qint64 quantity = between(1, 3);
            SqlParams params = envelope(item, openedAt + l);
            params << ticket << QStringLiteral("p%1").arg(product) << QStringLiteral("Ürün %1").arg(product)
                   << price << quantity * 1000;
            // Quantities are stored in thousandths, 2 pieces as 2000, while the subtotal below
            // uses whole pieces.
            c.execute(insertItem, params);
            qint64 unit = price;
            // One line in five gets a modifier, priced per piece: 2000 plus 300, times 2, adds
            // 4600 to the subtotal.
            if (between(1, 5) == 1) {
                const qint64 delta = between(1, 5) * 100;
                SqlParams modifier = envelope(item + QStringLiteral("m"), openedAt + l);
                modifier << item << delta;
                c.execute(insertModifier, modifier);
                unit += delta;
            }
            subtotal += unit * quantity;
        }
        qint64 discount = 0;
        if (between(1, 10) == 1) {
            // Prices and modifiers are multiples of 50, so a tenth is exact and nothing is rounded
            // away.
            discount = subtotal / 10;
            SqlParams params = envelope(ticket + QStringLiteral("d"), openedAt);
            params << ticket << discount;
            c.execute(insertDiscount, params);
        }
        const qint64 total = subtotal - discount;
        SqlParams params = envelope(ticket, openedAt);
        params << ticket << QStringLiteral("DINE_IN") << QStringLiteral("w%1").arg(t % 12) << between(1, 6)
               << openedAt << closedAt << total;
        // Written after the lines because the total is known only once they and the discount are
        // drawn.
        c.execute(insertTicket, params);
        // About half the tickets are paid in two parts. Halving rounds down and the second part
        // takes the remainder: 5625 becomes 2812 and 2813.
        const qint64 first = between(1, 2) == 1 ? total : total / 2;
        SqlParams payment = envelope(ticket + QStringLiteral("p0"), closedAt);
        // Every third ticket starts with cash, the others with card; a second part is always cash.
        // Payments carry the closing time, so a period filter on either time picks the same
        // tickets.
        payment << ticket << (t % 3 ? QStringLiteral("CARD") : QStringLiteral("CASH")) << first;
        c.execute(insertPayment, payment);
        if (first != total) {
            SqlParams rest = envelope(ticket + QStringLiteral("p1"), closedAt);
            rest << ticket << QStringLiteral("CASH") << total - first;
            c.execute(insertPayment, rest);
        }
    }
}
