/*
 * Checks missingSessionBus() against combinations of DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR.
 * The test binds a socket in a temporary folder, sets or unsets both variables for each row of a
 * table, and compares whether the function gave a reason. No reason means that a bus counts as
 * present. The old values are put back at the end.
 */
#include "plugins/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening socket file at `path`, as a bus daemon leaves one; closed with the object.
class SocketFile
{
public:
    explicit SocketFile(const QString& path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        // Zeroed first, so that the copied path ends in a zero byte.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        // bind() is what creates the socket file. A constructor has no return value, so the result
        // is kept for bound().
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~SocketFile() { ::close(m_fd); }
    [[nodiscard]] bool bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

} // namespace

TEST(SessionBusTest, ABusCountsOnlyWhereNothingWouldBeStartedToReachIt)
{
    QTemporaryDir runtime;
    QTemporaryDir emptyRuntime;
    SocketFile bus(runtime.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(bus.bound());
    const QByteArray socketPath = QFile::encodeName(runtime.filePath(QStringLiteral("bus")));
    // With no address, the file named bus in the runtime folder decides. A unix:path entry counts
    // if its socket exists, and one such entry in a list is enough. autolaunch does not count,
    // while the abstract and tcp addresses count without a file to look for.
    const struct
    {
        const char* what;
        QByteArray address; // empty: not set
        QByteArray runtimeDir;
        bool present;
    } cases[] = {
        {"no address, no user bus", {}, QFile::encodeName(emptyRuntime.path()), false},
        {"no address, no runtime folder", {}, {}, false},
        {"no address, the user bus", {}, QFile::encodeName(runtime.path()), true},
        {"a socket that is there", "unix:path=" + socketPath, {}, true},
        {"a socket that is not there", "unix:path=/nonexistent/bus", {}, false},
        {"autolaunch", "autolaunch:", {}, false},
        {"the second of two entries", "unix:path=/nonexistent/bus;unix:path=" + socketPath, {}, true},
        {"an abstract socket", "unix:abstract=/tmp/dbus-x", {}, true},
        {"tcp", "tcp:host=127.0.0.1,port=1", {}, true},
    };
    // The environment belongs to the whole process, so changes would reach tests that run later.
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.address.isEmpty() ? qunsetenv("DBUS_SESSION_BUS_ADDRESS")
                            : qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
        c.runtimeDir.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", c.runtimeDir);
        const std::optional<QString> missing = missingSessionBus();
        // EXPECT and not ASSERT inside the loop: a failed ASSERT would leave the test before the
        // variables are put back.
        EXPECT_EQ(!missing.has_value(), c.present) << (missing ? missing->toStdString() : std::string());
        if (missing) {
            EXPECT_TRUE(missing->contains(QStringLiteral("no desktop session bus")));
        }
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}
