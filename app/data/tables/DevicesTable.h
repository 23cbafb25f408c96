/*
 * Declares the replicated table of devices, with their mode, prefix and last contact.
 */
#pragma once

#include "data/TableDeclaration.h"

/* The name, mode and prefix must be known at insert. The app version and last_seen_at may be null,
   so a device can be stored before either is known, and readers must handle that. */
#define BREVANO_DEVICES_COLUMNS(X)                                                                           \
    BREVANO_SYNC_ENVELOPE(X)                                                                                 \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(mode, "mode", Text, NotNull, NoDefault)                                                                \
    X(devicePrefix, "device_prefix", Text, NotNull, NoDefault)                                               \
    X(appVersion, "app_version", Text, Nullable, NoDefault)                                                  \
    X(lastSeenAt, "last_seen_at", Integer, Nullable, NoDefault)

BREVANO_TABLE(DevicesTable, Device, DevicesCompanion, "devices", "id", Replicated, BREVANO_DEVICES_COLUMNS)
