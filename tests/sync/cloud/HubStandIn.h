/*
 * Answers the relay mailbox from a test site's own database. A test pairs devices with pair() and
 * may withdraw them with revoke(); the lookup reads the table anew for each push, so a revocation
 * counts from the next one. The push path and the print path have separate failure counters,
 * checked before the database is touched, so an injected failure leaves no row behind. The site
 * must outlive this object, and this object must outlive the print functions it hands out, since
 * they hold it by plain pointer.
 */
#pragma once

// What the relay mailbox calls on the main register, built as the hub server does it: the
// paired-device lookup in `paired_devices` and the relayed push through the change applier in
// hub mode under the sender's checks; and the print queue's entry point (insert or ignore by
// job id). A test can make the next pushes or print jobs fail as a full disk would.
#include "CloudFixture.h"
#include "core/enums/DeviceMode.h"
#include "data/DbError.h"
#include "sync/RemoteChangeApplier.h"
#include "sync/cloud/RelayMailboxHost.h"

#include <QJsonDocument>

class HubStandIn : public RelayMailboxHost
{
public:
    HubStandIn(Site& hub, std::shared_ptr<ManualClock> clock)
        : m_hub(hub)
        , m_clock(clock)
        , m_applier(*hub.database, *hub.context, true, clock)
    {
    }

    // Where the row conflicts with a stored one the insert is ignored: the old mode stays and a
    // revocation is not lifted.
    void pair(const QString& deviceId, const QString& mode = QStringLiteral("TERMINAL"))
    {
        PairedDevicesCompanion device;
        device.deviceId = deviceId;
        device.name = QStringLiteral("Kasa ") + deviceId.right(2);
        device.mode = mode;
        device.tokenHash = QStringLiteral("hash");
        device.devicePrefix = QStringLiteral("K2");
        device.pairedAt = m_clock->nowMs();
        awaitTask(m_hub.database->insert(m_hub.database->pairedDevices(), device, InsertMode::OrIgnore));
    }
    void revoke(const QString& deviceId)
    {
        // The lookup tests revoked_at for NULL, so 1 serves as well as a real time.
        awaitTask(m_hub.database->execute(
            QStringLiteral("UPDATE paired_devices SET revoked_at = 1 WHERE device_id = ?"), {deviceId}));
    }
    // Dereferences the lookup's result unchecked: the device must be paired and not revoked.
    PairedDevice paired(const QString& deviceId) { return *awaitTask(findActivePairedDevice(deviceId)); }

    QCoro::Task<std::optional<PairedDevice>> findActivePairedDevice(QString deviceId) override
    {
        SqlParams params{SqlValue(deviceId)};
        co_return co_await m_hub.database->selectOne(
            m_hub.database->pairedDevices(), QStringLiteral("WHERE device_id = ? AND revoked_at IS NULL"),
            params);
    }

    QCoro::Task<PushResponse> applyRelayedPush(PushRequest push, QString senderDeviceId) override
    {
        // Counted before the failure check, so failed and refused pushes are included.
        ++pushesSeen;
        // With failPushes at 2, the next two pushes throw and the third goes through.
        if (failPushes > 0) {
            --failPushes;
            throw DbError(13, 13, QStringLiteral("database or disk is full"));
        }
        const std::optional<PairedDevice> sender = co_await findActivePairedDevice(senderDeviceId);
        // The last condition stops a paired device from pushing changes under another device's id.
        if (!sender || sender->mode == QLatin1String("CALLER") || push.deviceId != senderDeviceId) {
            // A refusal is an ordinary answer that rejects the changes one by one, not an
            // exception, so the caller can tell it from a push worth repeating.
            PushResponse refused;
            for (const ChangeRecord& change : push.changes)
                refused.rejected.append({change.changeId, QStringLiteral("UNAUTHORIZED")});
            refused.serverTime = m_clock->nowMs();
            co_return refused;
        }
        const DeviceMode mode = enumByCode<DeviceMode>(sender->mode);
        co_return co_await m_applier.applyIncomingChanges(std::move(push.changes), mode);
    }

    EnqueuePrintJob printQueue()
    {
        return [this](QString kind, QJsonObject payload, std::optional<QString> routeId,
                      std::optional<QString> printerId, std::optional<QString> jobId) -> QCoro::Task<void> {
            return enqueue(this, std::move(kind), std::move(payload), std::move(routeId),
                           std::move(printerId), std::move(jobId));
        };
    }

    int failPushes = 0;
    int failPrints = 0;
    int pushesSeen = 0;

private:
    // A free coroutine: its state lives in its parameters, not in a lambda's captures.
    static QCoro::Task<void> enqueue(HubStandIn* self,
                                     QString kind,
                                     QJsonObject payload,
                                     std::optional<QString> routeId,
                                     std::optional<QString> printerId,
                                     std::optional<QString> jobId)
    {
        if (self->failPrints > 0) {
            --self->failPrints;
            throw DbError(13, 13, QStringLiteral("database or disk is full"));
        }
        PrintJobsCompanion job;
        // Jobs without an id share this one, so a second such job meets the first and is ignored.
        job.id = jobId.value_or(QStringLiteral("generated"));
        job.kind = kind;
        // Compact form has no spaces or line breaks, so a stored payload can be compared as text,
        // such as {"lines":2}.
        job.payloadJson = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        job.routeId = routeId;
        job.printerId = printerId;
        job.createdAt = self->m_clock->nowMs();
        job.updatedAt = self->m_clock->nowMs();
        co_await self->m_hub.database->insert(self->m_hub.database->printJobs(), job, InsertMode::OrIgnore);
    }

    Site& m_hub;
    std::shared_ptr<ManualClock> m_clock;
    RemoteChangeApplier m_applier;
};
