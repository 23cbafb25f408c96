#pragma once

#include "sync/hub/RequestHead.h"

#include <QtGlobal>

// What the connection guard asks the server about a request whose head has arrived.
class RequestPolicy
{
public:
    virtual ~RequestPolicy() = default;
    // The largest body the request may carry; a longer one is refused unread.
    [[nodiscard]] virtual qint64 bodyLimit(const RequestHead& head) const = 0;
    // Whether a request asking to upgrade the connection may go on (the WebSocket route only).
    [[nodiscard]] virtual bool acceptsUpgrade(const RequestHead& head) const = 0;
    // Whether the request shows the token of an active device: its connection is then kept
    // longer when idle and counts against the part of the connection budget kept for devices.
    [[nodiscard]] virtual bool knowsSender(const RequestHead& head) const = 0;
};
