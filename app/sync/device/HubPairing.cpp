/*
 * Refuses each pairing with status 501.
 */
#include "sync/device/HubPairing.h"

#include "sync/HubException.h"

QCoro::Task<void> UnsupportedHubPairing::pair(QString, QString, quint16, DeviceMode)
{
    throw HubException(QStringLiteral("NOT_SUPPORTED"), 501);
    // Never reached, but it makes this a coroutine, so the exception arrives when the task is
    // awaited.
    co_return;
}
