#pragma once

#include "data/tables/PairedDevicesTable.h"
#include "sync/hub/HubRuntime.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AppDatabase;
class Preferences;
class ProviderContainer;
class QVBoxLayout;
class TokenStore;

// What the main register's page uses: the hub runtime, the cloud site it names, and the paired
// devices.
struct HubDevicesServices
{
    HubRuntime& runtime;
    Preferences& prefs;
    TokenStore& tokens;
    AppDatabase& database;

    [[nodiscard]] static HubDevicesServices from(ProviderContainer& container);
};

// "Connected" in green or "Not connected" in the outline colour, on a 12 % tint of that colour.
class HubStatusChip final : public QFrame
{
    Q_OBJECT

public:
    HubStatusChip(bool connected, QWidget* parent = nullptr);
};

// The main register's "Hub & Devices" page: whether the hub runs and where it can be reached,
// the pairing code with its QR code for a new device, and the paired devices with their
// connection state and an Unpair action. Redrawn whenever the server, its state, the connected
// devices or the paired devices change.
// Keys: "pairing-qr", "pairing-code", "pairing-new-code", "hub-status", "hub-error",
// "hub-addresses", "paired-<device id>", "unpair-<device id>", "device-status-<device id>".
class HubDevicesPanel final : public QWidget
{
    Q_OBJECT

public:
    HubDevicesPanel(HubDevicesServices services, QWidget* parent = nullptr);

    // The address the QR code carries, or empty when none is shown.
    [[nodiscard]] QString qrText() const;

private:
    void followServer();
    void showHub();
    void showDevices();
    QCoro::Task<void> unpair(PairedDevice device);

    HubRuntime& m_runtime;
    QPointer<HubServer> m_server;
    QSet<QString> m_connected;
    QList<PairedDevice> m_devices;
    QString m_site;
    QWidget* m_hubCard;
    QVBoxLayout* m_hubLayout;
    QWidget* m_devicesBody;
    QVBoxLayout* m_devicesLayout;
};
