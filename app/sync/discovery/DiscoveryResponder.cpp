/*
 * Answers LAN discovery requests over one UDP socket that exists only between a successful start
 * and the next stop. The socket pointer doubles as the running flag: start, stop and the port
 * query all decide by it. Incoming datagrams arrive through the socket's readyRead signal, and the
 * hub info is asked for anew for each answer, so a change shows up without a restart.
 */
#include "sync/discovery/DiscoveryResponder.h"

#include "core/errors/StateError.h"
#include "sync/discovery/DiscoveryProtocol.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

// A request is 19 bytes; anything much longer is not one.
constexpr qint64 maxRequestBytes = 256;

} // namespace

DiscoveryResponder::DiscoveryResponder(std::function<HubInfo()> hubInfoSource, QObject* parent)
    : QObject(parent)
    , m_hubInfoSource(std::move(hubInfoSource))
{
}

DiscoveryResponder::~DiscoveryResponder() { stopResponder(); }

void DiscoveryResponder::startResponder(const QHostAddress& address, quint16 port)
{
    if (m_socket)
        return;
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        const QString reason = socket->errorString();
        delete socket;
        throw StateError(QStringLiteral("Keşif yanıtlayıcısı başlatılamadı: ") + reason);
    }
    connect(socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::readDatagrams);
    // Stored only after the bind succeeded, so a failed start leaves the responder stopped and it
    // can be started again.
    m_socket = socket;
}

void DiscoveryResponder::stopResponder()
{
    if (!m_socket)
        return;
    m_socket->close();
    delete m_socket.data();
}

std::optional<quint16> DiscoveryResponder::port() const
{
    if (!m_socket)
        return std::nullopt;
    return m_socket->localPort();
}

void DiscoveryResponder::readDatagrams()
{
    // Drains the whole queue, since one readyRead may stand for several datagrams. The pointer is
    // checked again each round.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(maxRequestBytes);
        if (!datagram.isValid())
            continue;
        // Malformed UTF-8 is replaced, not refused: only the exact text counts anyway.
        const QString text = QString::fromUtf8(datagram.data()).trimmed();
        if (text != QLatin1StringView(discoveryRequest))
            continue;
        m_socket->writeDatagram(m_hubInfoSource().toJson(), datagram.senderAddress(),
                                quint16(datagram.senderPort()));
    }
}
