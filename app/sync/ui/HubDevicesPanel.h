#pragma once

#include "data/tables/PairedDevicesTable.h"
#include "sync/hub/HubRuntime.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class ProviderContainer;
class QVBoxLayout;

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
    HubDevicesPanel(ProviderContainer& container, QWidget* parent = nullptr);

    // The address the QR code carries, or empty when none is shown.
    [[nodiscard]] QString qrText() const;

private:
    void followServer();
    void showHub();
    void showDevices();
    QCoro::Task<void> unpair(PairedDevice device);

    ProviderContainer& m_container;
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
