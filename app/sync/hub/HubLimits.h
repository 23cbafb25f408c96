#pragma once

#include <QtGlobal>

// What one peer on the network may take of the hub. The defaults let the largest push batch of a
// device through and keep a slow or hostile peer from holding or exhausting the hub; tests make
// the times short.
struct HubLimits
{
    // The request line and headers of one request.
    qsizetype maxHeadBytes = 16 * 1024;
    // The body of any request the hub does not know the sender of, and of the small routes.
    qint64 smallBodyBytes = 64 * 1024;
    // "/print" of a known device: a receipt with its lines.
    qint64 printBodyBytes = 1024 * 1024;
    // "/sync/push" of a known device: a batch of 200 whole rows; the largest JSON document the
    // program reads from another device.
    qint64 pushBodyBytes = 32 * 1024 * 1024;

    // A request's head must arrive within this time of its first byte...
    int headTimeoutMs = 10'000;
    // ...and its body at no less than this rate, on top of the head's time.
    qint64 minBodyBytesPerSecond = 64 * 1024;
    // A kept-alive connection without a request is closed after this time.
    int idleTimeoutMs = 60'000;

    int maxConnections = 512;
    int maxConnectionsPerAddress = 32;
    // Open "/sync/ws" sockets of one device; a further one closes its oldest.
    int maxSocketsPerDevice = 4;
    // The server sends on its sockets and ignores what devices send; a larger message closes one.
    qint64 maxSocketMessageBytes = 4 * 1024;

    // The wait after a peer's wrong pairing codes: doubled from the first to the last.
    qint64 pairingFirstDelayMs = 1000;
    qint64 pairingMaxDelayMs = 60'000;
};
