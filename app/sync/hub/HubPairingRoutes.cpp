// The pairing routes of the hub server and its pairing code.
#include "core/logging/FileLogger.h"
#include "data/JsonText.h"
#include "sync/SyncWriteContext.h"
#include "sync/hub/DeviceToken.h"
#include "sync/hub/HubResponder.h"
#include "sync/hub/HubServer.h"
#include "sync/hub/PairRequest.h"
#include "sync/hub/PairResponse.h"
#include "sync/hub/detail/JsonMembers.h"

QString HubServer::currentPairingCode()
{
    const std::optional<QString> before = m_pairingCode.code();
    const QString code = m_pairingCode.current();
    if (before != code)
        emit pairingCodeChanged(code);
    return code;
}

QString HubServer::newPairingCode()
{
    const QString code = m_pairingCode.replace();
    emit pairingCodeChanged(code);
    return code;
}

// A wrong code slows its peer down, and all peers together get only a few checks a second; the
// code stays valid. Refusals are logged in counts (PairingRefusalLog); neither the code nor the
// text tried is ever logged.
bool HubServer::acceptPairingCode(const QString& presented, const QString& peer)
{
    switch (m_pairingThrottle.admit(peer)) {
    case PairingThrottle::Admission::check:
        break;
    case PairingThrottle::Admission::peerWaiting:
        m_pairingRefusals.refused(peer, PairingRefusalLog::Reason::peerWaiting);
        return false;
    case PairingThrottle::Admission::allBusy:
        m_pairingRefusals.refused(peer, PairingRefusalLog::Reason::allBusy);
        return false;
    }
    if (m_pairingCode.accepts(presented))
        return true;
    m_pairingRefusals.refused(peer, PairingRefusalLog::Reason::wrongCode);
    m_pairingThrottle.recordFailure(peer);
    return false;
}

HubServer::IssuedToken HubServer::grantPairing(const QString& peer)
{
    m_pairingThrottle.recordSuccess(peer);
    newPairingCode(); // the code pairs one device only, whatever happens next
    const QString token = makeDeviceToken();
    return {token, hashDeviceToken(token)};
}

QCoro::Task<void> HubServer::handlePair(Call call)
{
    const QJsonObject body = readJsonBody(call.request);
    PairRequest request;
    try {
        request = PairRequest::fromJson(body);
    } catch (const InvalidArgument&) {
        // A mode that is no device mode at all is refused like the hub's own.
        call.responder->error(400, QLatin1StringView("INVALID_MODE"));
        co_return;
    }
    if (request.mode == DeviceMode::hub) {
        call.responder->error(400, QLatin1StringView("INVALID_MODE"));
        co_return;
    }
    // The hub's own row is not a device's to take over.
    if (request.deviceId.trimmed().isEmpty() || request.deviceId == m_writeContext.deviceId()) {
        call.responder->error(400, QLatin1StringView("BAD_REQUEST"));
        co_return;
    }
    const QString peer = call.request.remoteAddress.value_or(QString());
    if (!acceptPairingCode(request.code, peer)) {
        call.responder->error(403, QLatin1StringView("INVALID_CODE"));
        co_return;
    }
    const auto [token, tokenHash] = grantPairing(peer);
    QPointer<HubServer> self(this);
    const QString prefix = co_await m_store.registerDevice(request.deviceId, request.deviceName, request.mode,
                                                           tokenHash, m_clock->nowMs());
    if (!self)
        co_return;
    m_tokens.put(tokenHash, {request.deviceId, enumCode(request.mode)});
    call.responder->json(200, PairResponse{token, currentHubInfo(), prefix}.toJson());
}

QCoro::Task<void> HubServer::handleCallerPair(Call call)
{
    const QJsonObject body = readJsonBody(call.request);
    const std::optional<QString> code = syncDetail::optionalString(body, QStringLiteral("code"));
    const std::optional<QString> deviceId = syncDetail::optionalString(body, QStringLiteral("deviceId"));
    const QString name =
        syncDetail::optionalString(body, QStringLiteral("deviceName")).value_or(QString()).trimmed();
    if (!deviceId || deviceId->isEmpty() || name.isEmpty() || *deviceId == m_writeContext.deviceId()) {
        call.responder->error(400, QLatin1StringView("INVALID_REQUEST"));
        co_return;
    }
    const QString peer = call.request.remoteAddress.value_or(QString());
    if (!code || !acceptPairingCode(*code, peer)) {
        call.responder->error(403, QLatin1StringView("INVALID_CODE"));
        co_return;
    }
    const auto [token, tokenHash] = grantPairing(peer);
    QPointer<HubServer> self(this);
    co_await m_store.registerCaller(*deviceId, name, tokenHash, m_clock->nowMs());
    if (!self)
        co_return;
    m_tokens.put(tokenHash, {*deviceId, callerMode});
    QByteArray out("{\"token\":");
    appendJsonString(out, token);
    out.append(",\"hub\":");
    currentHubInfo().appendJson(out);
    out.append('}');
    call.responder->json(200, out);
}
