#pragma once

// LAN discovery: a device about to pair sends this datagram to the broadcast address on the
// discovery port, and every running hub answers with its HubInfo as compact JSON.
#include <QByteArray>
#include <QtGlobal>

inline constexpr quint16 discoveryPort = 8788;
inline const QByteArray discoveryRequest = QByteArrayLiteral("BREVANO_DISCOVER_V1");
// How long a search listens for answers.
inline constexpr int discoveryWaitMs = 2000;
