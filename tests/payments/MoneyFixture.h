/*
 * Adds money handling to the ticket fixture: a test creates a ticket with ticketOf, pays it
 * through pay, and checks the stored result with status and count. Everything shares the database
 * and writer of the base fixture, so payments, accounts and work periods see the same rows.
 */
#pragma once

// The ticket fixture (a real database file, a hand-driven clock, a menu and a floor) with the
// payment methods of a till, a credit customer, and the payment, account and work-period services
// of the main register.
#include "payments/CustomerAccountRepository.h"
#include "payments/PaymentService.h"
#include "payments/WorkPeriodRepository.h"
#include "pos/PosFixture.h"

class MoneyFixture : public PosFixture
{
protected:
    // The base runs first because the services are built on its ticket service, database and
    // writer. The methods and the customer are then written to that database.
    void SetUp() override
    {
        PosFixture::SetUp();
        m_payments = std::make_unique<PaymentService>(*m_service);
        m_accounts = std::make_unique<CustomerAccountRepository>(*m_database, *m_writer);
        m_days = std::make_unique<WorkPeriodRepository>(*m_database, *m_writer, DeviceMode::hub);
        cash = method(QStringLiteral("Nakit"), QStringLiteral("CASH"));
        card = method(QStringLiteral("Kart"), QStringLiteral("CARD"));
        account = method(QStringLiteral("Cari"), QStringLiteral("ACCOUNT"));
        customerId = customer(QStringLiteral("Demir Ltd"));
    }

    // Reads the row back after writing it, so the returned method carries its stored id. Pass
    // active as false for a method that payments must refuse.
    PaymentMethod method(const QString& name, const QString& kind, bool active = true)
    {
        const QString id = write(m_database->paymentMethods(), {{QStringLiteral("name"), name},
                                                                {QStringLiteral("kind"), kind},
                                                                {QStringLiteral("is_active"), active}});
        return *awaitTask(
            m_database->selectOne(m_database->paymentMethods(), QStringLiteral("WHERE id = ?"), {id}));
    }
    // Without a limit the credit_limit column is left out of the write, which is not the same as a
    // limit of 0.
    QString customer(const QString& name, std::optional<qint64> limit = std::nullopt)
    {
        ValueMap values{{QStringLiteral("name"), name}};
        if (limit)
            values.append(QStringLiteral("credit_limit"), *limit);
        return write(m_database->customers(), values);
    }

    // The amount is what is handed over, in minor units; a cap or customer goes in the options.
    Result<TenderSplit> pay(const PaymentMethod& by,
                            qint64 amount,
                            const QString& ticketId,
                            PaymentOptions options = {})
    {
        return awaitTask(m_payments->recordPayment(by, Money(amount), ticketId, userId, std::move(options)));
    }
    // A takeaway ticket of the given lines (unit prices in minor units), sent to the kitchen.
    QString ticketOf(const QList<qint64>& prices)
    {
        const QString id = openTakeaway();
        // Quantity(1000) is one unit, so the ticket owes the sum of the prices: {2000, 1240} comes
        // to 3240.
        for (qint64 price : prices)
            ok(m_service->addExternalItem(id, kebab.id, QStringLiteral("Ürün"), Quantity(1000), Money(price),
                                          userId));
        return id;
    }
    QString status(const QString& ticketId)
    {
        return value(QStringLiteral("SELECT status FROM tickets WHERE id = ?"), {ticketId}).toText();
    }
    qint64 count(const QString& table)
    {
        // A table name cannot be a bound parameter, so it is joined into the SQL; pass literal
        // names.
        return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInteger();
    }

    std::unique_ptr<PaymentService> m_payments;
    std::unique_ptr<CustomerAccountRepository> m_accounts;
    std::unique_ptr<WorkPeriodRepository> m_days;
    PaymentMethod cash, card, account;
    QString customerId;
};
