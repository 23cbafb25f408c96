#pragma once

#include "sync/discovery/DiscoveryProtocol.h"
#include "sync/hub/HubInfo.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QList>

// Searches the network for hubs: sends one discovery request to `target` (the IPv4 broadcast
// address in the program), listens `waitMs`, and returns one HubInfo per hub, each with `host` set
// to the address its last answer came from, in the order the hubs first answered. Answers that are
// no strict UTF-8 JSON HubInfo are skipped. A failed bind throws StateError.
QCoro::Task<QList<HubInfo>> discoverHubs(QHostAddress target = QHostAddress(QHostAddress::Broadcast),
                                         quint16 port = discoveryPort,
                                         int waitMs = discoveryWaitMs);
