#pragma once

// One delivery-platform order as the cloud sends it: the whole order object (kept as it came,
// and stored whole on the order row) with its lines read out. Every reader checks the types: a
// number where a text belongs, a line that is not an object, a quantity that is not a whole
// number above zero, throws FormatError naming the member, so a bad order is refused whole.
#include "data/tables/OnlineOrdersTable.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct OnlineOrderOption
{
    QString name;
    qint64 price = 0; // minor units added to the line's unit price
};

struct OnlineOrderItem
{
    QString externalProductId;
    QString name;
    qint64 quantity = 1;
    qint64 unitPrice = 0;
    QList<OnlineOrderOption> options;
    qint64 total = 0;
    std::optional<QString> note;
    std::optional<QString> productId;
    std::optional<QString> productName;

    [[nodiscard]] static OnlineOrderItem fromJson(const QJsonObject& object, const QString& path);
};

// The order statuses and the action word that moves an order into each.
namespace onlineStatus {
inline const QString received = QStringLiteral("RECEIVED");
inline const QString accepted = QStringLiteral("ACCEPTED");
inline const QString rejected = QStringLiteral("REJECTED");
inline const QString ready = QStringLiteral("READY");
inline const QString handedToCourier = QStringLiteral("HANDED_TO_COURIER");
inline const QString delivered = QStringLiteral("DELIVERED");
inline const QString cancelled = QStringLiteral("CANCELLED");
} // namespace onlineStatus

// "accept", "reject", "ready", "handed-to-courier", "delivered", "cancel"; none for a status no
// staff action leads to.
[[nodiscard]] std::optional<QString> actionWordFor(const QString& status);
// The statuses staff may move an order on to, in the order the screens offer them.
[[nodiscard]] QStringList nextOrderStatuses(const QString& status, bool pickup);
// Accepted on the platform: an order that has to be in the till.
[[nodiscard]] bool isAcceptedStatus(const QString& status);
// Over: nothing more happens to the order.
[[nodiscard]] bool isFinishedStatus(const QString& status);
// The built-in reasons of a refusal or cancellation.
[[nodiscard]] QStringList builtInRejectReasons();

class OnlineOrderMessage
{
public:
    // Reads and checks the whole object; throws FormatError on a missing "id" or a wrong type.
    [[nodiscard]] static OnlineOrderMessage fromPayload(QJsonObject payload,
                                                        std::optional<QString> ticketId = std::nullopt,
                                                        int pendingActionCount = 0);
    [[nodiscard]] static OnlineOrderMessage fromRow(const OnlineOrder& row, int pendingActionCount = 0);
    // A copy with the patch's keys put over the payload (a null value stays null).
    [[nodiscard]] OnlineOrderMessage withPatch(const QJsonObject& patch) const;

    [[nodiscard]] const QJsonObject& payload() const { return m_payload; }
    [[nodiscard]] const QList<OnlineOrderItem>& items() const { return m_items; }
    [[nodiscard]] const std::optional<QString>& ticketId() const { return m_ticketId; }
    [[nodiscard]] int pendingActionCount() const { return m_pendingActionCount; }

    [[nodiscard]] QString id() const;
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString platform() const;
    [[nodiscard]] QString platformName() const;
    [[nodiscard]] QString externalId() const;
    [[nodiscard]] std::optional<qint64> placedAt() const;
    [[nodiscard]] qint64 total() const;
    [[nodiscard]] qint64 subtotal() const;
    [[nodiscard]] qint64 discount() const;
    [[nodiscard]] qint64 deliveryFee() const;
    [[nodiscard]] QString paymentType() const;
    [[nodiscard]] bool isPickup() const;
    [[nodiscard]] std::optional<QString> note() const;
    [[nodiscard]] std::optional<qint64> prepMinutes() const;
    [[nodiscard]] std::optional<QString> rejectReason() const;
    [[nodiscard]] std::optional<QString> platformError() const;
    [[nodiscard]] bool isTest() const;
    [[nodiscard]] bool isAcknowledged() const;
    [[nodiscard]] std::optional<QString> customerName() const;
    [[nodiscard]] std::optional<QString> customerPhone() const;
    [[nodiscard]] std::optional<QString> customerAddress() const;
    [[nodiscard]] std::optional<QString> customerNote() const;

private:
    OnlineOrderMessage() = default;

    QJsonObject m_payload;
    QList<OnlineOrderItem> m_items;
    std::optional<QString> m_ticketId;
    int m_pendingActionCount = 0;
};
