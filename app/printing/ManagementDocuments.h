#pragma once

// The two management documents on the bill printer: the Z report of a closed day, from the
// figures frozen when the day was closed, and the account statement of a credit customer. Both
// use the built-in bill template and never open the drawer.
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "printing/OnlinePlatformFigures.h"
#include "printing/PrintContext.h"
#include "printing/Printout.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The day's figures as the day close stores them in `work_periods.totals_json` (money in minor
// units, times in epoch ms).
struct ZReportPrintData
{
    struct Payment
    {
        QString name;
        QString kind;
        qint64 amount = 0;
    };
    struct Collection
    {
        QString name;
        qint64 amount = 0;
    };
    struct Adjustment
    {
        QString kind;
        qint64 count = 0;
        qint64 amount = 0;
    };
    struct Channel
    {
        QString name; // "dineIn", "takeaway", "delivery", "online"
        qint64 tickets = 0;
        qint64 revenue = 0;
    };
    using Platform = OnlinePlatformFigures;

    qint64 zNo = 0;
    qint64 from = 0;
    qint64 to = 0;
    QString openedBy = QStringLiteral("—");
    QString closedBy = QStringLiteral("—");
    qint64 revenue = 0;
    qint64 tickets = 0;
    qint64 guests = 0;
    qint64 average = 0;
    qint64 discount = 0;
    qint64 gift = 0;
    QList<Payment> payments;
    QList<Collection> collections;
    QList<Adjustment> adjustments;
    QList<std::pair<QString, std::optional<qint64>>> cash; // a present null stays without value
    QList<Channel> channels;
    QList<Platform> platforms;
    QList<std::pair<QString, qint64>> foreignCash; // currency code -> minor units

    // The value of a cash key: none when absent, and none when stored as null.
    [[nodiscard]] std::optional<qint64> cashValue(const QString& key) const;
    [[nodiscard]] bool hasCashKey(const QString& key) const;
};

// Reads the stored record: numbers truncated, missing numbers 0, missing names "—", unknown keys
// ignored; a value of the wrong JSON type throws FormatError. Corrections come VOID, GIFT, WASTE
// first, other kinds and the currencies by code.
[[nodiscard]] ZReportPrintData zReportPrintDataFromJson(const QJsonObject& object);

[[nodiscard]] Printout buildZReportPrintout(const ZReportPrintData& report,
                                            const std::optional<Branch>& branch,
                                            const PrintContext& context);

// "Void" / "İptal", "Complimentary" / "İkram", "Waste" / "Zayi"; any other code unchanged.
[[nodiscard]] QString correctionKindLabel(const QString& kind, const PrintContext& context);

// One customer's account as the statement prints it.
struct AccountStatementData
{
    Customer customer;
    QList<AccountTransaction> transactions; // live, by created_at then id
    QHash<QString, QString> ticketNoById;   // of the tickets the charges refer to

    [[nodiscard]] qint64 totalDebits() const;
    [[nodiscard]] qint64 totalCredits() const;
    [[nodiscard]] qint64 balance() const { return totalDebits() - totalCredits(); }
};

[[nodiscard]] Printout buildAccountStatementPrintout(const AccountStatementData& account,
                                                     const QList<PaymentMethod>& methods,
                                                     const std::optional<Branch>& branch,
                                                     const PrintContext& context,
                                                     qint64 printedAt);
