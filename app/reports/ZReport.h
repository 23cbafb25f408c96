#pragma once

// The figures of a closed day, frozen by the close and stored as JSON in
// `work_periods.totals_json`; the Z report list, its detail and the printed Z report read it back.
// Money in minor units, times in epoch ms.
#include "data/tables/WorkPeriodsTable.h"
#include "reports/SummaryRange.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct ZReport
{
    struct Payment
    {
        QString name;
        QString kind;
        qint64 amount = 0;
        friend bool operator==(const Payment&, const Payment&) = default;
    };
    struct Collection
    {
        QString name;
        qint64 amount = 0;
        friend bool operator==(const Collection&, const Collection&) = default;
    };
    struct Adjustment
    {
        QString kind; // "VOID", "GIFT", "WASTE"
        qint64 count = 0;
        qint64 amount = 0;
        friend bool operator==(const Adjustment&, const Adjustment&) = default;
    };
    struct Movement
    {
        QString type; // "IN", "OUT"
        qint64 amount = 0;
        std::optional<QString> reason;
        friend bool operator==(const Movement&, const Movement&) = default;
    };
    struct Channel
    {
        QString name; // "dineIn", "takeaway", "delivery", "online"
        qint64 tickets = 0;
        qint64 revenue = 0;
        friend bool operator==(const Channel&, const Channel&) = default;
    };
    struct Platform
    {
        QString name;
        qint64 received = 0;
        qint64 refused = 0;
        qint64 tickets = 0;
        qint64 revenue = 0;
        friend bool operator==(const Platform&, const Platform&) = default;
    };
    // Rows stamped inside an earlier closed day that arrived after its close; already part of
    // the figures above, stored apart so that the report can say so.
    struct Late
    {
        qint64 tickets = 0;
        qint64 revenue = 0;
        qint64 payments = 0;
        qint64 collections = 0;
        [[nodiscard]] bool isEmpty() const { return *this == Late{}; }
        friend bool operator==(const Late&, const Late&) = default;
    };

    qint64 zNo = 0;
    qint64 from = 0;
    qint64 to = 0; // exclusive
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
    QList<Adjustment> adjustments;                         // VOID, GIFT, WASTE, then others by code
    QList<std::pair<QString, std::optional<qint64>>> cash; // a stored null stays, without value
    QList<Movement> movements;
    QList<Channel> channels; // in channel order
    QList<Platform> platforms;
    QList<std::pair<QString, qint64>> foreignCash; // by currency code
    Late late;
    // What the close had received of each device, for the next close to find what came late;
    // none in a record that predates the marks.
    std::optional<ReceivedMarks> received;

    // The value of a cash key: none when absent, and none when stored as null.
    [[nodiscard]] std::optional<qint64> cashValue(const QString& key) const;
    [[nodiscard]] bool hasCashKey(const QString& key) const;

    // Compact JSON with the members in their fixed order: zNo, from, to, openedBy, closedBy,
    // revenue, tickets, guests, average, discount, gift, payments, collections, adjustments, cash,
    // movements, channels, platforms, foreignCash, then "late" (only when something came late)
    // and "received" (when known).
    [[nodiscard]] QByteArray toJson() const;
    // Missing numbers read 0, missing names "—", unknown members are ignored; any JSON number
    // counts by its integer part; a value of the wrong JSON type throws FormatError.
    [[nodiscard]] static ZReport fromJson(const QJsonObject& object);

    friend bool operator==(const ZReport&, const ZReport&) = default;
};

// The stored record of a closed period; none while the period is open. Text that is not a JSON
// object, or that holds a value of the wrong type, throws FormatError.
[[nodiscard]] std::optional<ZReport> zReportOf(const WorkPeriod& period);
