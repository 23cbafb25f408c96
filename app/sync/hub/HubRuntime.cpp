/*
 * Builds the hub server and its discovery responder as a pair, starts them in the background and
 * drops them again. start() creates both objects at once and leaves the waiting part to a
 * coroutine, which publishes one state when it finishes. stop() raises a generation counter, so a
 * start still waiting at that moment finds itself outdated and leaves the state alone. A live
 * query on the branches keeps the hub's name current while the services run.
 */
#include "sync/hub/HubRuntime.h"

#include "core/logging/FileLogger.h"
#include "data/AppDatabase.h"
#include "data/LiveQuery.h"
#include "data/tables/BranchesTable.h"
#include "sync/discovery/DiscoveryResponder.h"

#include <QNetworkInterface>
#include <QUrl>
#include <QUrlQuery>

#include <exception>

QStringList localIpv4Addresses()
{
    QStringList addresses;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
                address.isLinkLocal())
                continue;
            addresses.append(address.toString());
        }
    }
    return addresses;
}

QString hubDownloadLink(const QString& site, const QString& code, const QString& host, int port)
{
    QString base = site;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base);
    url.setPath(QStringLiteral("/indir"));
    QUrlQuery query;
    // Encoded before it enters the query, because QUrlQuery leaves a "+" as it is and many readers
    // take that for a space: "a+b" goes out as "a%2Bb".
    query.addQueryItem(QStringLiteral("host"), QString::fromLatin1(QUrl::toPercentEncoding(host)));
    query.addQueryItem(QStringLiteral("port"), QString::number(port));
    query.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

HubRuntime::HubRuntime(AppDatabase& database,
                       SyncWriteContext& writeContext,
                       HubServer::Services services,
                       HubEndpoints endpoints,
                       QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_writeContext(writeContext)
    , m_services(std::move(services))
    , m_endpoints(std::move(endpoints))
{
}

HubRuntime::~HubRuntime() { stop(); }

std::optional<quint16> HubRuntime::discoveryPort() const
{
    return m_responder ? m_responder->port() : std::nullopt;
}

void HubRuntime::start()
{
    if (m_server)
        return;
    followBranchName();
    HubServer::Services services = m_services;
    // The name is looked up at each call instead of copied once, and the QPointer covers a call
    // made after the runtime is gone.
    services.hubName = [self = QPointer<HubRuntime>(this)] {
        return self ? self->m_hubName : QString::fromLatin1(defaultHubName);
    };
    m_server = std::make_unique<HubServer>(m_database, m_writeContext, std::move(services));
    HubServer* server = m_server.get();
    // The lambda holds a bare server pointer, so the responder must go before the server; stop()
    // keeps that order.
    m_responder = std::make_unique<DiscoveryResponder>([server] { return server->currentHubInfo(); });
    emit serverChanged();
    // Runs on by itself; the state tells the screens how it ended.
    QCoro::Task<void> starting = startHub(m_generation);
    Q_UNUSED(starting);
}

void HubRuntime::stop()
{
    // Outdates a start that is still waiting: it took 0, finds 1 when it resumes and returns, even
    // if a newer start holding 1 is already under way.
    ++m_generation;
    delete m_branchWatch;
    if (!m_server)
        return;
    m_responder->stopResponder();
    m_responder.reset();
    m_server->dispose();
    m_server.reset();
    emit serverChanged();
}

QCoro::Task<void> HubRuntime::startHub(int generation)
{
    QPointer<HubRuntime> self(this);
    std::optional<QString> failure;
    std::optional<quint16> port;
    try {
        port = co_await m_server->startHttp(m_endpoints.address, m_endpoints.httpPort);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // self is tested first because m_generation is a member and the runtime may have been
    // destroyed during the wait. A stop also makes the waiting startHttp throw; that failure ends
    // here, unreported.
    if (!self || generation != m_generation)
        co_return;
    if (!failure) {
        try {
            m_responder->startResponder(m_endpoints.address, m_endpoints.discoveryPort);
        } catch (const std::exception& error) {
            // The HTTP server stays up: paired devices keep syncing, only searches go unanswered.
            failure = QString::fromUtf8(error.what());
        }
    }
    HubRuntimeState next;
    next.addresses = m_listAddresses();
    // Port and error exclude each other: a responder that cannot start gives an error, no port and
    // running false, although HTTP is bound.
    if (failure) {
        logWarning(QStringLiteral("Hub başlatılamadı"), *failure);
        next.error = failure;
    } else {
        next.running = true;
        next.port = port;
    }
    m_state = next;
    emit stateChanged(m_state);
}

void HubRuntime::followBranchName()
{
    AppDatabase& db = m_database;
    // The name outlives the watch: after a stop the last one read stands until the next watch
    // delivers.
    m_branchWatch = db.watch(
        {db.branches()},
        [&db](Connection& connection) {
            return connection.select(db.branches(), u"WHERE deleted_at IS NULL LIMIT 1");
        },
        this,
        [this](const QList<Branch>& branches) {
            // No live branch keeps the name it had.
            if (!branches.isEmpty() && !branches.first().name.isEmpty())
                m_hubName = branches.first().name;
        });
}
