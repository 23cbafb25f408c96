/*
 * Pairs this device with a main register and turns what goes wrong into text the form can show.
 * submitPairing checks both fields, splits the address and hands over to pairWithHub, which talks
 * to the main register, erases the local data and stores the new connection. A HubException from
 * pairing or from the caller's callback ends in pairingRefusal. The order in pairWithHub matters:
 * each step after the answer changes the device.
 */
#include "sync/client/HubPairing.h"

#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "core/errors/FormatError.h"
#include "sync/HubException.h"
#include "sync/SyncWriteContext.h"

#include <QHostInfo>

namespace {

UserError requiredError()
{
    return {QStringLiteral("REQUIRED"), QStringLiteral("Bu alan zorunlu"),
            QStringLiteral("This field is required")};
}

} // namespace

QString defaultDeviceName()
{
    const QString name = QHostInfo::localHostName().trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Brevano");
    return name;
}

QCoro::Task<HubConnection> pairWithHub(QString code,
                                       PairingDevice device,
                                       QString host,
                                       int port,
                                       PairingOptions options)
{
    HubClient client(host, port, std::nullopt, options.timeoutMs, options.scheduler);
    // The code is trimmed here as well, so a direct caller may pass raw input.
    PairRequest request{code.trimmed(), device.deviceId, options.deviceName, device.mode};
    const PairResponse response = co_await client.pair(std::move(request));
    client.close();
    // Checked before anything is erased: a connection without them would count as paired and
    // fail every call.
    if (response.token.isEmpty())
        throw FormatError(QStringLiteral("Eşleştirme yanıtında jeton yok"));
    if (response.hub.branchId.isEmpty())
        throw FormatError(QStringLiteral("Eşleştirme yanıtında şube yok"));

    // An empty std::function is skipped, since calling one throws. The hook is awaited to its end
    // before the wipe starts.
    if (options.beforeWipe)
        co_await options.beforeWipe();
    co_await wipeLocalData(device.database);
    // Host and port are those the call has just succeeded with; only token, name and branch come
    // from the answer.
    HubConnection connection{host, port, response.token, response.hub.name, response.hub.branchId};
    co_await saveHubConnection(device.prefs, device.tokens, connection);
    // Relay credentials of an earlier pairing belong to another main register: the next local
    // pass asks the new one. The token goes with the address, so no stale secret stays behind.
    device.prefs.remove(QStringLiteral("relay.url"));
    auto writing = device.tokens.writeToken(QString::fromLatin1(TokenStore::relayToken), std::nullopt);
    co_await std::move(writing);
    co_return connection;
}

PairingAddress parsePairingAddress(const QString& text)
{
    // "kasa:9000" gives host "kasa" and port 9000, and "kasa" alone keeps the default port.
    // Splitting yields at least one part even for empty text, so first() has an element to return.
    const QStringList parts = text.split(QLatin1Char(':'));
    PairingAddress address{parts.first(), HubClient::defaultPort};
    if (parts.size() >= 2) {
        bool ok = false;
        const int port = parts.at(1).toInt(&ok);
        // "kasa:abc", "kasa:0" and "kasa:70000" all keep the default port: toInt clears `ok` for
        // text that is no int, and the range drops the rest.
        if (ok && port > 0 && port <= 65535)
            address.port = port;
    }
    return address;
}

QCoro::Task<Result<HubConnection>> submitPairing(QString addressText,
                                                 QString codeText,
                                                 PairingDevice device,
                                                 std::function<QCoro::Task<void>(HubConnection)> onPaired,
                                                 PairingOptions options)
{
    const QString address = addressText.trimmed();
    const QString code = codeText.trimmed();
    // Both lengths are taken after trimming, so blanks alone count as an empty address and "
    // 123456 " passes as six characters.
    if (address.isEmpty() || code.size() != 6)
        co_return requiredError();
    const PairingAddress target = parsePairingAddress(address);
    try {
        HubConnection connection =
            co_await pairWithHub(code, device, target.host, target.port, std::move(options));
        if (onPaired)
            co_await onPaired(connection);
        co_return connection;
    } catch (const HubException& error) {
        co_return pairingRefusal(error);
    }
}

UserError pairingRefusal(const HubException& error)
{
    if (error.code() == QLatin1String("INVALID_CODE"))
        return {
            error.code(), QStringLiteral("Kod geçersiz veya süresi dolmuş. Ana kasadaki güncel kodu girin."),
            QStringLiteral("The code is invalid or expired. Enter the current code from the main register.")};
    // Without a status no answer came, so a "TIMEOUT" is also shown as "HUB_UNREACHABLE".
    if (!error.status())
        return {QStringLiteral("HUB_UNREACHABLE"),
                QStringLiteral("Hub'a ulaşılamadı. Adresi ve ağ bağlantısını kontrol edin."),
                QStringLiteral("Hub unreachable. Check the address and network connection.")};
    // For example, a 400 with "INVALID_MODE" reads "Could not connect: INVALID_MODE".
    return {QStringLiteral("CONNECT_FAILED"), QStringLiteral("Bağlanılamadı: ") + error.code(),
            QStringLiteral("Could not connect: ") + error.code()};
}
