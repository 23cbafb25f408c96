/*
 * Runs the TCP transport against real loopback sockets. Sends have to deliver the exact bytes over
 * one connection each, and a printer that refuses, hangs, stops reading or resets has to end in a
 * PrinterTransportException that names the address. Address parsing and the choice of transport by
 * connection kind are checked as well. The hanging cases use short time limits, which bound how
 * long they take.
 */
#include "printing/TcpPrinterTransport.h"

#include "PrinterListener.h"
#include "QStringPrinter.h"
#include "core/errors/InvalidArgument.h"
#include "support/AwaitTask.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Besides the message, the underlying cause has to be present and has to follow in brackets in the
// full text. The task is moved on to the wait, so a caller passes a fresh one for each check.
void expectFailure(QCoro::Task<void> task, const QString& message)
{
    try {
        awaitTask(std::move(task));
        ADD_FAILURE() << "the send did not fail";
    } catch (const PrinterTransportException& error) {
        EXPECT_EQ(error.message(), message);
        EXPECT_TRUE(error.cause().has_value());
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("PrinterTransportException: ") + message + " ("));
    }
}

// A listening socket whose accept queue is full and never drained: the kernel drops further
// handshakes, so a connect to it hangs as one to a switched-off printer does.
class StalledListener
{
public:
    StalledListener()
    {
        // The port is left at zero, so the kernel picks a free one and tests do not compete for a
        // fixed number.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 0);
        // Reads the chosen port back into `address`, which the connects below then reuse as their
        // target.
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // With a backlog of 0, eight clients are more than the queue takes. They are non-blocking
        // because the later ones never complete and would otherwise stall the constructor itself.
        for (int i = 0; i < 8; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(client, F_SETFL, O_NONBLOCK);
            (void)::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_fillers.append(client);
        }
    }
    ~StalledListener()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    // The clients that occupy the queue. They are kept open as long as the listener and closed in
    // its destructor.
    QList<int> m_fillers;
};

} // namespace

TEST(TcpPrinterTransportTest, TheExactBytesReachTheListenerOncePerSend)
{
    PrinterListener printer;
    ASSERT_TRUE(printer.isListening());
    // Control bytes at the front show that nothing is interpreted. The 70000-byte tail is more
    // than a single TCP segment can carry, so the payload has to survive being split.
    const QByteArray bytes = QByteArray::fromHex("1b401b740d") + "Merhaba\n" + QByteArray(70000, 'x');
    TcpPrinterTransport transport = parseTcpAddress(printer.address());
    awaitTask(transport.send(bytes));
    awaitTask(transport.send(bytes));
    // Two closed connections for two sends: the transport opens one per send and closes it
    // afterwards. The received data is complete only once they are closed.
    ASSERT_TRUE(printer.waitForClosed(2));
    EXPECT_EQ(printer.received(), (QList<QByteArray>{bytes, bytes}));
}

TEST(TcpPrinterTransportTest, IPv6PrintersAreReachedByBracketedAddress)
{
    PrinterListener printer(QHostAddress::LocalHostIPv6);
    // Some machines have no IPv6 loopback, which says nothing about the transport, so the test is
    // skipped there instead of failing.
    if (!printer.isListening())
        GTEST_SKIP() << "no IPv6 loopback";
    // The spaces around the address and the brackets must both be gone from the host, as the
    // brackets serve only to set off the port.
    TcpPrinterTransport transport = parseTcpAddress(QStringLiteral(" [::1]:%1 ").arg(printer.port()));
    EXPECT_EQ(transport.host(), "::1");
    awaitTask(transport.send("v6"));
    ASSERT_TRUE(printer.waitForClosed(1));
    EXPECT_EQ(printer.received().front(), "v6");
}

TEST(TcpPrinterTransportTest, AddressesGiveHostAndPort)
{
    struct Case
    {
        QString address;
        QString host;
        quint16 port;
    };
    // Without a usable port the whole text becomes the host and the port is 9100. This holds for
    // "abc", for 70000, which exceeds 65535, and for ":9101", which has no host. Several colons
    // without brackets mean an IPv6 address, so "fe80::10:20" is not split into a host and port
    // 20.
    const Case cases[] = {
        {"192.168.1.50", "192.168.1.50", 9100},
        {"192.168.1.50:9101", "192.168.1.50", 9101},
        {"  192.168.1.50:9101 ", "192.168.1.50", 9101},
        {"printer.local:abc", "printer.local:abc", 9100},
        {":9101", ":9101", 9100},
        {"host:70000", "host:70000", 9100},
        {"::1", "::1", 9100},
        {"fe80::10:20", "fe80::10:20", 9100},
        {"[::1]:9200", "::1", 9200},
        {"[fe80::1]", "fe80::1", 9100},
        {"[::1]:x", "[::1]:x", 9100},
    };
    for (const Case& c : cases) {
        const TcpPrinterTransport transport = parseTcpAddress(c.address);
        EXPECT_EQ(transport.host(), c.host) << c.address.toStdString();
        EXPECT_EQ(transport.port(), c.port) << c.address.toStdString();
        EXPECT_EQ(transport.timeout(), 5s);
    }
}

TEST(TcpPrinterTransportTest, ARefusedConnectionFailsWithTheAddress)
{
    const quint16 port = closedPort();
    TcpPrinterTransport transport(QStringLiteral("127.0.0.1"), port);
    expectFailure(transport.send("x"),
                  QStringLiteral("127.0.0.1:%1 adresindeki yazıcıya gönderilemedi").arg(port));
}

TEST(TcpPrinterTransportTest, AConnectThatNeverCompletesEndsAtTheTimeLimit)
{
    StalledListener stalled;
    // The limit is well below the default of 5 s, to keep the test quick. The error reads the same
    // as for a refused connection.
    TcpPrinterTransport transport(QStringLiteral("127.0.0.1"), stalled.port(), 300ms);
    expectFailure(transport.send("x"),
                  QStringLiteral("127.0.0.1:%1 adresindeki yazıcıya gönderilemedi").arg(stalled.port()));
}

TEST(TcpPrinterTransportTest, APrinterThatAcceptsButNeverReadsFailsAndIsDropped)
{
    PrinterListener jammed(QHostAddress::LocalHost, false);
    // Connecting succeeds here, so the time limit has to apply to the sending as well and not just
    // to the connect.
    TcpPrinterTransport transport(QStringLiteral("127.0.0.1"), jammed.port(), 300ms);
    // Far more than the kernel buffers on both sides hold.
    expectFailure(transport.send(QByteArray(64 * 1024 * 1024, 'x')),
                  QStringLiteral("127.0.0.1:%1 adresindeki yazıcıya gönderilemedi").arg(jammed.port()));
}

TEST(TcpPrinterTransportTest, APrinterThatResetsTheConnectionFails)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Takes the first bytes, then resets the connection as a printer that reboots does.
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            const int fd = int(socket->socketDescriptor());
            // Linger switched on with a time of zero makes the close send a reset instead of an
            // orderly end. It has to be set on the descriptor before the socket is closed.
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            socket->close();
        });
    });
    TcpPrinterTransport transport(QStringLiteral("127.0.0.1"), server.serverPort(), 2s);
    // The payload is too large to sit in the kernel buffers, so the transport is still sending
    // when the reset comes. A few bytes might count as sent before it arrives.
    expectFailure(transport.send(QByteArray(64 * 1024 * 1024, 'x')),
                  QStringLiteral("127.0.0.1:%1 adresindeki yazıcıya gönderilemedi").arg(server.serverPort()));
}

TEST(TcpPrinterTransportTest, ConnectionsGetTheirTransport)
{
    // The address plays no part in which class is created; the connection kind decides, and its
    // spelling must match exactly.
    EXPECT_NE(dynamic_cast<TcpPrinterTransport*>(transportForPrinter("10.0.0.9:9100", "TCP").get()), nullptr);
    EXPECT_NE(dynamic_cast<PreviewPrinterTransport*>(transportForPrinter("preview", "PREVIEW").get()),
              nullptr);
    EXPECT_TRUE(isPreviewConnection("PREVIEW"));
    EXPECT_FALSE(isPreviewConnection("preview"));
    // A kind that is known but not supported still yields a transport, so the failure appears at
    // the send and with a message of its own.
    const auto bluetooth = transportForPrinter("AA:BB", "BLUETOOTH");
    const auto* unavailable = dynamic_cast<UnavailablePrinterTransport*>(bluetooth.get());
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(unavailable->message(), bluetoothUnavailableMessage);
    try {
        awaitTask(bluetooth->send("x"));
        ADD_FAILURE();
    } catch (const PrinterTransportException& error) {
        EXPECT_EQ(error.message(), bluetoothUnavailableMessage);
        // No socket or system call failed here, so there is no cause to report, unlike in the
        // network failures above.
        EXPECT_FALSE(error.cause().has_value());
    }
    EXPECT_EQ(
        dynamic_cast<UnavailablePrinterTransport*>(transportForPrinter("sunmi", "SUNMI").get())->message(),
        sunmiUnavailableMessage);
    // The lower-case "tcp" is an unknown kind. That is an error at creation, not a transport that
    // fails later.
    EXPECT_THROW((void)transportForPrinter("x", "tcp"), InvalidArgument);
}
