/*
 * Runs one hub search as a coroutine: a temporary UDP socket sends the request, a timer sets the
 * listening time, and answers are gathered by hub device id while the coroutine is suspended. The
 * answers live in the coroutine's frame and the readyRead handler refers to them there, so the
 * socket must not outlive that frame.
 */
#include "sync/discovery/HubDiscovery.h"

#include "core/errors/FormatError.h"
#include "core/errors/StateError.h"
#include "core/json/JsonDocumentReader.h"

#include <QCoroTimer>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

namespace {

constexpr qint64 maxAnswerBytes = 8 * 1024;

struct Answers
{
    QList<QString> order; // hub device ids in the order they first answered
    QHash<QString, HubInfo> byHub;
};

void readAnswers(QUdpSocket& socket, Answers& answers)
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram(maxAnswerBytes);
        if (!datagram.isValid())
            continue;
        try {
            const HubInfo info = HubInfo::fromJson(readJsonObject(datagram.data(), maxAnswerBytes));
            bool isV4 = false;
            const quint32 v4 = datagram.senderAddress().toIPv4Address(&isV4);
            const QString host = isV4 ? QHostAddress(v4).toString() : datagram.senderAddress().toString();
            if (!answers.byHub.contains(info.hubDeviceId))
                answers.order.append(info.hubDeviceId);
            // A repeated answer replaces the info but keeps the hub's place: answers from A, B, A
            // give A, B with A's latest info.
            answers.byHub.insert(info.hubDeviceId, info.withHost(host));
        } catch (const FormatError&) {
            // Not an answer of a hub.
        }
    }
}

} // namespace

QCoro::Task<QList<HubInfo>> discoverHubs(QHostAddress target, quint16 port, int waitMs)
{
    auto socket = std::make_unique<QUdpSocket>();
    // Port 0 lets the system pick a free port, to which the hubs then reply.
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        throw StateError(QStringLiteral("Keşif soketi açılamadı: ") + socket->errorString());
    Answers answers;
    QObject::connect(socket.get(), &QUdpSocket::readyRead, socket.get(),
                     [socket = socket.get(), &answers] { readAnswers(*socket, answers); });
    socket->writeDatagram(discoveryRequest, target, port);

    QTimer wait;
    wait.setSingleShot(true);
    wait.start(waitMs);
    co_await wait;

    // Takes in datagrams that arrived but whose readyRead was not yet handled when the timer
    // fired.
    readAnswers(*socket, answers);
    socket->close();
    socket.reset();
    QList<HubInfo> hubs;
    hubs.reserve(answers.order.size());
    for (const QString& hubId : std::as_const(answers.order))
        hubs.append(answers.byHub.value(hubId));
    co_return hubs;
}
