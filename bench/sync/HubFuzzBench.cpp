// The fuzz driver run long: a hub runs in a child process (this program with "--serve"), and at
// least 100 000 random and broken requests from a fixed seed go to it over 16 connections at a
// time. Prints how often the hub crashed (it is then started again on a new database) and how many
// answers fell outside the statuses the hub specifies (goal: 0 and 0), and checks every database
// with PRAGMA integrity_check.
#include "../support/BenchGoals.h"
#include "HubBench.h"
#include "core/time/SystemClock.h"
#include "sync/hub/HubFuzzRequests.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

// The count when no argument is given; all lanes together share it, so it is not 100 000 for each
// lane.
constexpr int defaultRequests = 100'000;
constexpr int lanes = 16;
// Far above the head timeout set in serve(), so a request whose length lies gets the hub's own
// answer long before the driver gives up on it.
constexpr int answerDeadlineMs = 20'000;

// --- The hub side ---

int serve(const QString& folder)
{
    HubLimits limits;
    limits.headTimeoutMs = 100; // requests whose length lies wait this long
    limits.pairingFirstDelayMs = 0;
    // The run is about what the hub makes of requests, not about its caps: connections the
    // driver has closed but the hub has not yet seen go must not count against it.
    limits.maxConnectionsPerAddress = 1024;
    hubbench::LoopbackHub hub(folder, limits);
    // One caller is paired before the hub reports itself ready, so that the driver can also build
    // requests that carry a real caller token.
    const QByteArray callerPairing = "{\"code\":\"" + hub.server.currentPairingCode().toUtf8() +
                                     "\",\"deviceId\":\"" + newId().toUtf8() +
                                     "\",\"deviceName\":\"Telefon\"}";
    const hubbench::Answer caller =
        hubbench::call(hub.network, "POST", hub.url(QStringLiteral("/caller/pair")), callerPairing);
    const QString callerToken =
        QJsonDocument::fromJson(caller.body).object().value(QStringLiteral("token")).toString();
    // The word order is a contract with Driver::readHub: port, hub token, caller token, terminal
    // id and the hub's time, after READY. That makes six words, and a line with fewer is ignored
    // there.
    std::printf("READY %d %s %s %s %lld\n", hub.port, qPrintable(hub.token), qPrintable(callerToken),
                qPrintable(hub.terminalId), SystemClock().nowMs());
    // Standard output is a pipe here and therefore buffered: without the flush the line would stay
    // in this process while the event loop runs, and the driver would wait for it.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// --- The driver ---

// An answer's status line and, with its Content-Length, its end; false while incomplete.
bool answerComplete(const QByteArray& buffer, int& status)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    // Stays 0 without a Content-Length, and the answer then counts as complete at the end of its
    // head.
    qsizetype length = 0;
    for (const QByteArray& line : buffer.first(headEnd).split('\n')) {
        if (line.trimmed().toLower().startsWith("content-length:"))
            length = line.trimmed().sliced(15).trimmed().toLongLong();
    }
    // With the blank line found at offset 80 and a Content-Length of 20, the answer is complete
    // from 80 + 4 + 20 = 104 bytes on.
    if (buffer.size() < headEnd + 4 + length)
        return false;
    const QList<QByteArray> statusLine = buffer.first(buffer.indexOf("\r\n")).split(' ');
    // "HTTP/1.1 404 Not Found" gives 404. A first line of another form gives -2, which keeps a
    // garbled answer apart from 0, the driver's mark for no answer.
    status = statusLine.value(0).startsWith("HTTP/1.") && statusLine.size() >= 2 ? statusLine[1].toInt() : -2;
    return true;
}

// Keeps the lanes busy against one hub process at a time. Each lane loops through next() and
// done() on the event loop, one new connection per request. The generation number ties a request
// to the hub it was sent to, so that what a dead hub left open is not counted against its
// successor.
class Driver : public QObject
{
public:
    Driver(QString program, int total, const QTemporaryDir& dir)
        : m_program(std::move(program))
        , m_total(total)
        , m_dir(dir)
    {
    }

    void start()
    {
        m_clock.start();
        startHub();
    }

    int crashes = 0;
    int outside = 0;
    int noAnswer = 0;
    // Requests that ended only after a newer hub had been started; they appear in neither the
    // statuses nor the outside count.
    int lostToCrash = 0;
    std::map<int, int> statuses;
    // One folder per hub started, in order; main() checks the database in each once the run is
    // over.
    QStringList folders;

private:
    struct Lane
    {
        // Null while the lane is idle. Signal handlers compare it with their own socket to
        // recognise signals of a request already settled.
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        // Kept only to print the request if no answer comes.
        QByteArray request;
        QTimer deadline;
        int generation = 0;
        bool busy = false;
    };

    void startHub()
    {
        // Raised before anything else, so that requests still open from the last hub no longer
        // match it.
        ++m_generation;
        m_ready = false;
        const QString folder = hubbench::folder(m_dir, QStringLiteral("hub-%1").arg(m_generation));
        folders.append(folder);
        m_hub = new QProcess(this);
        m_hub->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The handlers hold the process they belong to, because m_hub may already point to the
        // next one when a late signal arrives.
        connect(m_hub, &QProcess::readyReadStandardOutput, this, [this, hub = m_hub] { readHub(hub); });
        connect(m_hub, &QProcess::finished, this,
                [this, hub = m_hub](int, QProcess::ExitStatus) { hubEnded(hub); });
        m_hub->start(m_program, {QStringLiteral("--serve"), folder});
    }

    void readHub(QProcess* hub)
    {
        while (hub == m_hub && hub->canReadLine()) {
            const QList<QByteArray> words = hub->readLine().trimmed().split(' ');
            if (words.value(0) != "READY" || words.size() < 6)
                continue;
            m_port = quint16(words[1].toInt());
            // The seed moves with the generation, so a restarted hub gets a different series from
            // the one its predecessor ended on, while the seeds stay the same from run to run. The
            // identity must be renewed too, as tokens and terminal id come from the new hub.
            m_requests = std::make_unique<HubFuzzRequests>(
                20241217 + m_generation,
                HubFuzzRequests::Identity{QString::fromLatin1(words[4]), QString::fromLatin1(words[2]),
                                          QString::fromLatin1(words[3]), words[5].toLongLong()});
            m_ready = true;
            // Starts all lanes the first time. After a restart it wakes those that found no hub
            // ready; busy ones come back through done().
            for (Lane& lane : m_lanes) {
                if (!lane.busy)
                    next(lane);
            }
        }
    }

    // Any end of the current hub counts as a crash, even with exit code 0, unless finish() caused
    // it.
    void hubEnded(QProcess* hub)
    {
        hub->deleteLater();
        if (hub != m_hub || m_stopping)
            return;
        ++crashes;
        std::fprintf(stderr, "the hub ended after %d requests (exit %d)\n", m_issued, hub->exitCode());
        startHub();
    }

    void next(Lane& lane)
    {
        if (!m_ready)
            return;
        // With all requests issued, lanes fall idle one by one, and the last one ends the run. If
        // the hub dies at that point, the run ends only once its successor is ready and readHub()
        // calls here again.
        if (m_issued >= m_total) {
            if (std::none_of(std::begin(m_lanes), std::end(m_lanes), [](const Lane& l) { return l.busy; }))
                finish();
            return;
        }
        if (++m_issued % 20'000 == 0)
            std::fprintf(stderr, "  %d requests, %.0f s\n", m_issued, m_clock.elapsed() / 1000.0);
        lane.busy = true;
        lane.buffer.clear();
        lane.generation = m_generation;
        const QByteArray bytes = m_requests->next();
        lane.request = bytes;
        lane.socket = new QTcpSocket(this);
        QTcpSocket* socket = lane.socket;
        connect(socket, &QTcpSocket::connected, this, [socket, bytes] { socket->write(bytes); });
        connect(socket, &QTcpSocket::readyRead, this, [this, &lane, socket] {
            if (lane.socket != socket)
                return;
            lane.buffer += socket->readAll();
            int status = 0;
            if (answerComplete(lane.buffer, status))
                done(lane, status);
        });
        // Reads what arrived just before the close; an answer still incomplete then counts as
        // none.
        connect(socket, &QTcpSocket::disconnected, this, [this, &lane, socket] {
            if (lane.socket != socket)
                return;
            lane.buffer += socket->readAll();
            int status = 0;
            done(lane, answerComplete(lane.buffer, status) ? status : 0);
        });
        // A close by the hub is left to the disconnected handler, which still reads the rest.
        // Other errors, such as a refused connection, may come without a disconnect and must
        // settle the lane here.
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, &lane, socket](QAbstractSocket::SocketError error) {
                    if (lane.socket == socket && error != QAbstractSocket::RemoteHostClosedError)
                        done(lane, 0);
                });
        lane.deadline.setSingleShot(true);
        // The timer outlives the request, unlike the socket, so the previous timeout handler has
        // to go or they would pile up with each request.
        lane.deadline.disconnect();
        connect(&lane.deadline, &QTimer::timeout, this, [this, &lane, socket] {
            if (lane.socket == socket)
                done(lane, 0);
        });
        lane.deadline.start(answerDeadlineMs);
        socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
    }

    void done(Lane& lane, int status)
    {
        lane.deadline.stop();
        // The lane lets go of the socket before abort(), which can emit disconnected at once; that
        // handler would otherwise settle the same request twice.
        QTcpSocket* socket = std::exchange(lane.socket, nullptr);
        socket->abort();
        socket->deleteLater();
        lane.busy = false;
        if (lane.generation != m_generation) {
            ++lostToCrash;
        } else {
            ++statuses[status];
            // Only the first three are shown, cut to 300 bytes and percent-encoded, since a fuzzed
            // request may hold unprintable bytes.
            if (status == 0 && ++noAnswer <= 3)
                std::fprintf(stderr, "no answer to: %s\n",
                             lane.request.left(300).toPercentEncoding(" {}\":,[]/=;-").constData());
            if (!HubFuzzRequests::isSpecifiedStatus(status))
                ++outside;
        }
        // Goes through the event loop so that requests do not nest inside socket signals. By then
        // readHub() may have given the lane new work, hence the check.
        QTimer::singleShot(0, this, [this, &lane] {
            if (!lane.busy)
                next(lane);
        });
    }

    void finish()
    {
        // Several idle lanes can get here in a row; only the first call acts.
        if (m_stopping)
            return;
        // Set before the kill, or hubEnded() would count it as a crash and start another hub.
        m_stopping = true;
        if (m_hub) {
            m_hub->kill();
            m_hub->waitForFinished(10'000);
        }
        QCoreApplication::quit();
    }

    QString m_program;
    int m_total;
    const QTemporaryDir& m_dir;
    QElapsedTimer m_clock;
    QProcess* m_hub = nullptr;
    int m_generation = 0;
    bool m_ready = false;
    bool m_stopping = false;
    quint16 m_port = 0;
    int m_issued = 0;
    std::unique_ptr<HubFuzzRequests> m_requests;
    // Handlers hold references to these lanes, so they must keep their addresses for the whole
    // run.
    Lane m_lanes[lanes];
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--serve"))
        return serve(arguments.value(2));

    // An argument that is not a number becomes 0 and ends the program with 1 below.
    const int total = arguments.size() > 1 ? arguments[1].toInt() : defaultRequests;
    QTemporaryDir dir;
    if (!dir.isValid() || total <= 0)
        return 1;
    QElapsedTimer timer;
    timer.start();
    Driver driver(QCoreApplication::applicationFilePath(), total, dir);
    driver.start();
    QCoreApplication::exec();

    // Runs after the event loop has ended, when finish() has killed the last hub and waited for
    // it.
    int unsound = 0;
    for (const QString& folder : std::as_const(driver.folders)) {
        AppDatabase database(folder);
        if (awaitTask(database.queryValue(QStringLiteral("PRAGMA integrity_check"))).toText() !=
            QLatin1String("ok"))
            ++unsound;
        database.close();
    }
    std::printf("%d fuzzed requests against a running hub in %.0f s, %d at a time\n", total,
                timer.elapsed() / 1000.0, lanes);
    for (const auto& [status, count] : driver.statuses)
        std::printf("  status %3d: %6d\n", status, count);
    std::printf("  crashes of the hub:                 %d (goal 0)\n", driver.crashes);
    std::printf("  answers outside the specified ones: %d (goal 0), of which no answer at all: %d\n",
                driver.outside, driver.noAnswer);
    std::printf("  requests lost to a crash:           %d\n", driver.lostToCrash);
    std::printf("  databases failing integrity_check:  %d of %lld\n", unsound,
                qlonglong(driver.folders.size()));
    reportResult(benchGoals::hubFuzzCrashes, driver.crashes + driver.outside + unsound, total, "requests");
    // 2 means a goal was missed, 1 that the run could not start.
    return driver.crashes == 0 && driver.outside == 0 && unsound == 0 ? 0 : 2;
}
