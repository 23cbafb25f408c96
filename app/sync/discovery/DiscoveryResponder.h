#pragma once

#include "sync/discovery/DiscoveryProtocol.h"
#include "sync/hub/HubInfo.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QUdpSocket;

// The hub's side of LAN discovery: answers each discovery request with the hub's current
// HubInfo, sent to the address and port the request came from. Any other datagram gets no
// answer.
class DiscoveryResponder : public QObject
{
    Q_OBJECT
public:
    explicit DiscoveryResponder(std::function<HubInfo()> hubInfoSource, QObject* parent = nullptr);
    ~DiscoveryResponder() override;

    // Binds and starts answering (all IPv4 interfaces on 8788 in the program); nothing when
    // already started. A bind failure throws StateError.
    void startResponder(const QHostAddress& address = QHostAddress(QHostAddress::AnyIPv4),
                        quint16 port = discoveryPort);
    void stopResponder();
    [[nodiscard]] std::optional<quint16> port() const;

private:
    void readDatagrams();

    std::function<HubInfo()> m_hubInfoSource;
    QPointer<QUdpSocket> m_socket;
};
