#pragma once

// Pairing an extra register or waiter device with its branch's main register: the pairing code
// goes to "/pair", and once the main register has accepted it the device erases its local data
// (the clock state stays), saves the new connection, drops relay credentials of an earlier
// pairing and hands the connection to the caller, which reloads the application. Until the main
// register has accepted, nothing of the device changes.
#include "core/enums/DeviceMode.h"
#include "core/errors/Result.h"
#include "core/time/QtScheduler.h"
#include "sync/client/HubClient.h"
#include "sync/client/HubConnection.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class AppDatabase;
class HubException;
class Preferences;
class TokenStore;

// This computer's host name, the name under which it pairs: "Brevano" when it can't be read,
// is empty or is "localhost" in any letter case.
[[nodiscard]] QString defaultDeviceName();

struct PairingOptions
{
    QString deviceName = defaultDeviceName();
    qint64 timeoutMs = HubClient::defaultTimeoutMs;
    std::shared_ptr<Scheduler> scheduler = QtScheduler::shared();
    // Runs once the main register has accepted, before the local data is erased: whatever still
    // writes to the database (the sync engine of an earlier pairing) stops here.
    std::function<QCoro::Task<void>()> beforeWipe;
};

// What the device is and where its data and settings are.
struct PairingDevice
{
    AppDatabase& database;
    QString deviceId;
    DeviceMode mode;
    Preferences& prefs;
    TokenStore& tokens;
};

// The pairing itself. Refusals of the main register arrive as HubException (403
// "INVALID_CODE", 400 "INVALID_MODE"; "UNREACHABLE" or "TIMEOUT" without a status), an answer
// without a token or branch as FormatError; in both cases nothing has changed. A failure while
// erasing or saving reaches the caller; the main register has then used up its code.
QCoro::Task<HubConnection> pairWithHub(QString code,
                                       PairingDevice device,
                                       QString host,
                                       int port,
                                       PairingOptions options = {});

struct PairingAddress
{
    QString host;
    int port = HubClient::defaultPort;

    bool operator==(const PairingAddress&) const = default;
};

// The address field: a host, or a host, ":" and a port; the part before the first ":" is the
// host, and a second part that is no port number gives 8787.
[[nodiscard]] PairingAddress parsePairingAddress(const QString& text);

// The pairing form's "Connect": an empty address or a code that is not 6 characters long is
// refused with "REQUIRED" before any call; then pairs and awaits `onPaired` with the new
// connection. A HubException of either step becomes the refusal the form shows: "INVALID_CODE",
// "HUB_UNREACHABLE" (no answer) or "CONNECT_FAILED" with the code. Other failures propagate.
// A main register's answer to a pairing as the refusal the form shows: "INVALID_CODE", no answer
// ("HUB_UNREACHABLE"), or any other code ("CONNECT_FAILED" with the code in its text).
[[nodiscard]] UserError pairingRefusal(const HubException& error);

QCoro::Task<Result<HubConnection>> submitPairing(QString addressText,
                                                 QString codeText,
                                                 PairingDevice device,
                                                 std::function<QCoro::Task<void>(HubConnection)> onPaired,
                                                 PairingOptions options = {});
