#include "sync/cloud/CloudServices.h"

#include "core/config/TokenStore.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "sync/StoredPrintJobs.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudSettings.h"
#include "sync/cloud/CloudSyncService.h"
#include "sync/cloud/RealtimeChannel.h"
#include "sync/cloud/RelayInbox.h"

CloudServices::CloudServices(CloudServicesContext context, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
{
    Q_ASSERT(m_context.database && m_context.writer && m_context.prefs && m_context.tokens);
    Q_ASSERT(m_context.clock && m_context.scheduler);
}

CloudServices::~CloudServices() { stop(); }

CloudSyncService* CloudServices::cloudSync() const { return m_cloudSync; }

RelayInbox* CloudServices::relayInbox() const { return m_relayInbox; }

RealtimeChannel* CloudServices::realtime() const { return m_realtime; }

void CloudServices::start()
{
    if (m_cloudSync || m_context.mode.value_or(DeviceMode::hub) != DeviceMode::hub)
        return;
    const CloudSettings settings(*m_context.prefs, *m_context.tokens);
    std::unique_ptr<CloudClient> syncClient = settings.makeClient(m_context.scheduler);
    if (!syncClient)
        return;

    m_cloudSync =
        new CloudSyncService(*m_context.database, *m_context.writer, std::move(syncClient),
                             m_context.identity.deviceId, m_context.clock, m_context.scheduler, this);
    // Queued: a service must not be dropped inside its own call.
    connect(m_cloudSync, &CloudSyncService::credentialsRefused, this, &CloudServices::dropCredentials,
            Qt::QueuedConnection);

    if (m_context.hub) {
        std::shared_ptr<PrintJobHandler> printHandler = m_context.printHandler;
        if (!printHandler)
            printHandler = std::make_shared<StoredPrintJobs>(*m_context.database, m_context.clock);
        m_relayInbox =
            new RelayInbox(settings.makeClient(m_context.scheduler), *m_context.prefs, *m_context.hub,
                           std::move(printHandler), m_context.callerRingHandler, m_context.scheduler, this);
        connect(m_relayInbox, &RelayInbox::credentialsRefused, this, &CloudServices::dropCredentials,
                Qt::QueuedConnection);
    }
    m_realtime = new RealtimeChannel(
        settings.makeClient(m_context.scheduler),
        [this](const QString& event, const QJsonObject& data) { onRealtimeEvent(event, data); },
        m_context.scheduler, this);

    m_cloudSync->start();
    if (m_relayInbox)
        m_relayInbox->start();
    m_realtime->start();
}

void CloudServices::stop()
{
    delete m_realtime.data();
    delete m_relayInbox.data();
    delete m_cloudSync.data();
}

void CloudServices::onRealtimeEvent(const QString& event, const QJsonObject& data)
{
    if (event == QLatin1String("changed")) {
        // A change this main register pushed itself needs no pass.
        const QJsonValue origin = data.value(QStringLiteral("origin"));
        if (m_cloudSync && !(origin.isString() && origin.toString() == m_context.identity.deviceId))
            m_cloudSync->requestPass();
    } else if (event == QLatin1String("relay")) {
        if (m_relayInbox)
            m_relayInbox->requestPass();
    } else if (event == QLatin1String("online-order")) {
        if (m_context.refreshOnlineOrders)
            m_context.refreshOnlineOrders();
    }
}

void CloudServices::dropCredentials()
{
    if (!m_cloudSync)
        return;
    logWarning(QStringLiteral("Bulut anahtarı reddedildi; bulut bağlantısı kapatıldı"));
    stop();
    detachTask(m_context.tokens->writeToken(QString::fromLatin1(TokenStore::cloudToken), std::nullopt));
    emit credentialsDropped();
}
