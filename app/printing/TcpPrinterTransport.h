#pragma once

// Raw TCP to a network printer (port 9100 unless the address names one). Connecting, flushing
// and closing each have the time limit: a dead printer costs the serial worker at most a few
// seconds, not the system's two-minute connect timeout.
#include "printing/PrinterTransport.h"

#include <QString>

#include <chrono>

class TcpPrinterTransport final : public PrinterTransport
{
public:
    static constexpr quint16 defaultPort = 9100;
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    TcpPrinterTransport(QString host, quint16 port, std::chrono::milliseconds timeout = defaultTimeout);

    [[nodiscard]] const QString& host() const { return m_host; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }

    // Connects, writes, flushes and closes; on any failure the socket is dropped at once and
    // PrinterTransportException(host + ":" + port + " adresindeki yazıcıya gönderilemedi") is
    // thrown with the cause.
    QCoro::Task<void> send(QByteArray bytes) override;

private:
    QString m_host;
    quint16 m_port;
    std::chrono::milliseconds m_timeout;
};

// The address trimmed. "[v6]" or "[v6]:port" for an IPv6 address with a port; an address with
// more than one colon (a bare IPv6 address) is a host on port 9100; otherwise, when the last
// colon stands after the first character and a port 1..65535 follows it, host and port,
// else the whole address on port 9100.
[[nodiscard]] TcpPrinterTransport parseTcpAddress(const QString& address);
