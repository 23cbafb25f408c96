#pragma once

// Many peers on one machine: each sender is an address of its own in 127.0.0.0/8 (Linux answers
// on the whole block), none of them 127.0.0.1, which the tests' devices use.
#include "support/AwaitTask.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <vector>

// Sender n's address: 127.1.0.1, 127.1.0.2, ... 127.1.0.250, 127.1.1.1, ...
inline QHostAddress loopbackSender(int n)
{
    const quint32 third = quint32(n / 250);
    const quint32 fourth = quint32(n % 250) + 1;
    return QHostAddress((127u << 24) | (1u << 16) | (third << 8) | fourth);
}

// A new connection from `address` to the hub on 127.0.0.1; connecting goes on in the background.
inline std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress& address, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(address, 0);
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return socket;
}

// Sends `request(n)` once from each sender `first` ... `first + count - 1`, `batch` connections at a
// time, and waits for each answer (the requests ask to close the connection). The status of each,
// in sender order; 0 where the connection ended without one.
inline QList<int> sendFromSenders(quint16 port,
                                  int first,
                                  int count,
                                  const std::function<QByteArray(int)>& request,
                                  int batch = 200)
{
    QList<int> statuses;
    for (int start = first; start < first + count; start += batch) {
        const int size = std::min(batch, first + count - start);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        std::vector<QByteArray> received(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            sockets.push_back(connectFrom(loopbackSender(start + i), port));
            QTcpSocket* socket = sockets.back().get();
            const QByteArray bytes = request(start + i);
            QObject::connect(socket, &QTcpSocket::connected, socket,
                             [socket, bytes] { socket->write(bytes); });
            QObject::connect(socket, &QIODevice::readyRead, socket,
                             [socket, &received, i] { received[size_t(i)] += socket->readAll(); });
        }
        waitUntil([&] {
            for (const auto& socket : sockets) {
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    return false;
            }
            return true;
        });
        for (int i = 0; i < size; ++i) {
            received[size_t(i)] += sockets[size_t(i)]->readAll();
            const QByteArray& answer = received[size_t(i)];
            const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
            statuses.append(answer.startsWith("HTTP/1.") && statusLine.size() >= 2 ? statusLine[1].toInt()
                                                                                   : 0);
        }
    }
    return statuses;
}

// An HTTP/1.1 request that asks to close the connection after its answer.
inline QByteArray closingRequest(const QByteArray& method,
                                 const QByteArray& path,
                                 const QByteArray& body = {},
                                 const QByteArray& authorization = {})
{
    QByteArray out = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!authorization.isEmpty())
        out += "Authorization: " + authorization + "\r\n";
    if (!body.isEmpty() || method == "POST")
        out +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n" + body;
    return out;
}
