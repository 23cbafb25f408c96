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

    // A request's head must arrive within this time: of its first byte on a connection whose
    // sender has shown a device token, else of the moment the connection was free for it (so a
    // connection that never sends a whole head is closed after this time)...
    int headTimeoutMs = 5'000;
    // ...and its body at no less than this rate, on top of the head's time.
    qint64 minBodyBytesPerSecond = 64 * 1024;
    // A kept-alive connection of a sender that has shown a device token is closed after this time
    // without a request.
    int idleTimeoutMs = 60'000;

    int maxConnections = 512;
    // Kept for connections that have shown a device token: the others together hold at most
    // maxConnections - reservedConnections, and a further one closes the oldest of them.
    int reservedConnections = 64;
    int maxConnectionsPerAddress = 32;
    // Open "/sync/ws" sockets of one device; a further one closes its oldest.
    int maxSocketsPerDevice = 4;
    // The server sends on its sockets and ignores what devices send; a larger message closes one.
    qint64 maxSocketMessageBytes = 4 * 1024;

    // The wait after a peer's wrong pairing codes: doubled from the first to the last.
    qint64 pairingFirstDelayMs = 1000;
    qint64 pairingMaxDelayMs = 60'000;
    // Pairing codes of all peers together are checked at most once per interval, with a burst of
    // a few, so that no number of addresses can walk the six-digit code.
    qint64 pairingCheckIntervalMs = 500;
    int pairingCheckBurst = 10;
    // Refused pairing tries are logged once per peer and interval, with their count.
    qint64 pairingLogIntervalMs = 60'000;

    // A pull page ends early once its changes reach this size; a change larger than
    // maxChangeBytes is refused at push ("TOO_LARGE"), so every page holds at least one change.
    qint64 pullPageBytes = 8 * 1024 * 1024;
    qint64 maxChangeBytes = 2 * 1024 * 1024;
};
