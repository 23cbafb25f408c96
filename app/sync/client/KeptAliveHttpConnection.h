#pragma once

// One HTTP/1.1 connection to the main register, kept open between requests and driven on the
// caller's thread: a request goes out in one write and its answer is read by its Content-Length
// (or to the connection's end when it has none), so a push costs no thread hand-over. One request
// at a time. Bounded like the client's other calls: the time limit holds for the answer's first
// bytes and again for each further piece; the body is read up to `maxBodyBytes`; an answer that
// is no HTTP/1.x answer, or whose connection ends before it is whole, fails the request.
// Failures are the client's own: HubException "TIMEOUT" or "UNREACHABLE" without a status, or
// FormatError for an answer too large or sent in chunks. A request on a kept connection that the
// main register closed meanwhile is sent once more on a new one, when the caller allows it (the
// request is safe to repeat). No proxy is used: the main register is on the local network.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QTcpSocket;
class Scheduler;
class ScheduledTimer;

class KeptAliveHttpConnection final : public QObject
{
public:
    // Called once per request: with an error, or with the answer's status and body.
    using Done = std::function<void(std::exception_ptr error, int status, QByteArray body)>;

    KeptAliveHttpConnection(QString host,
                            int port,
                            Scheduler& scheduler,
                            qint64 timeoutMs,
                            qsizetype maxBodyBytes);
    ~KeptAliveHttpConnection() override;

    [[nodiscard]] bool isBusy() const { return static_cast<bool>(m_done); }

    // `request` is the whole request, head and body. `done` is called once, from the socket's
    // signals, a deadline or abort() (or at once when no request can be sent); it may not send
    // again or drop the connection from inside.
    void send(QByteArray request, bool repeatable, Done done);
    // Ends the request in flight as "UNREACHABLE" and closes the connection.
    void abort();

private:
    void openAndSend();
    void readAnswer();
    void connectionEnded();
    bool readHead();
    void fail(std::exception_ptr error);
    void succeed(int status, QByteArray body);
    void finish(std::exception_ptr error, int status, QByteArray body);
    void armDeadline();
    void dropConnection();

    QString m_host;
    int m_port;
    Scheduler& m_scheduler;
    qint64 m_timeoutMs;
    qsizetype m_maxBodyBytes;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<ScheduledTimer> m_deadline;

    // The request in flight.
    Done m_done;
    QByteArray m_request;
    bool m_repeatable = false;
    bool m_onKeptConnection = false;
    QByteArray m_buffer;
    bool m_headRead = false;
    int m_status = 0;
    qsizetype m_contentLength = -1; // -1: to the connection's end
    bool m_closeAfter = false;
};
