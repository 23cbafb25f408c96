#include "HostPlatform.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace HostPlatform {

namespace {
int s_signalPipe[2] = {-1, -1};
bool s_terminationRequested = false;

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here: the event loop picks the byte up.
    [[maybe_unused]] auto written = ::write(s_signalPipe[0], &byte, 1);
}
} // namespace

void prepareProcess() {}

void quitOnTerminationRequest()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] auto got = ::read(s_signalPipe[1], &byte, 1);
        s_terminationRequested = true;
        QCoreApplication::quit(); // ignored until the event loop runs; the flag covers that
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool terminationRequested() { return s_terminationRequested; }

void releaseProcess() {}

} // namespace HostPlatform
