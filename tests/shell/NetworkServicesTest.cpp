#include "shell/NetworkServices.h"

#include "support/SeededScope.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

// Waits for the runtime's start to end; its state.
HubRuntimeState awaitStart(HubRuntime& runtime)
{
    QSignalSpy spy(&runtime, &HubRuntime::stateChanged);
    EXPECT_TRUE(spy.wait(10000));
    return runtime.state();
}

} // namespace

TEST(NetworkServicesTest, TheHubRunsOnlyWhileTheDeviceIsTheMainRegisterAndFreesItsPortsWhenThatChanges)
{
    SeededScope scope;
    HubRuntime& runtime = scope.container().read(hubRuntimeProvider);
    DeviceSettingsNotifier& device = scope.container().read(deviceSettingsProvider);
    BackgroundService& services = scope.container().read(networkServicesProvider);
    EXPECT_FALSE(runtime.isActive()); // nothing runs before the login or the shell starts it

    services.start(); // no mode stored yet: a main register
    const HubRuntimeState state = awaitStart(runtime);
    ASSERT_TRUE(state.running) << state.error.value_or(QString()).toStdString();
    const quint16 httpPort = *state.port;
    const quint16 udpPort = *runtime.discoveryPort();

    device.setDeviceMode(DeviceMode::terminal);
    EXPECT_FALSE(runtime.isActive());
    QTcpServer tcp;
    EXPECT_TRUE(tcp.listen(loopback, httpPort));
    tcp.close();
    QUdpSocket udp;
    EXPECT_TRUE(udp.bind(loopback, udpPort));
    udp.close();

    device.setDeviceMode(DeviceMode::hub);
    ASSERT_TRUE(runtime.isActive());
    EXPECT_TRUE(awaitStart(runtime).running);
}

TEST(NetworkServicesTest, ATerminalStartsNoHub)
{
    SeededScope scope;
    scope.container().read(deviceSettingsProvider).setDeviceMode(DeviceMode::waiter);
    scope.container().read(networkServicesProvider).start();
    EXPECT_FALSE(scope.container().read(hubRuntimeProvider).isActive());
}
