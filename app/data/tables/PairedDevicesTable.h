/*
 * Declares the local "paired_devices" table, which records each paired device under its own
 * identifier, with a token hash and times of pairing, last contact and revocation.
 */
#pragma once

#include "data/TableDeclaration.h"

/* lastSeenAt, lastAddress and revokedAt are nullable, so a row can be written at pairing time
   before any of them has a value. */
#define BREVANO_PAIRED_DEVICES_COLUMNS(X)                                                                    \
    X(deviceId, "device_id", Text, NotNull, NoDefault)                                                       \
    X(name, "name", Text, NotNull, NoDefault)                                                                \
    X(mode, "mode", Text, NotNull, NoDefault)                                                                \
    X(tokenHash, "token_hash", Text, NotNull, NoDefault)                                                     \
    X(devicePrefix, "device_prefix", Text, NotNull, NoDefault)                                               \
    X(pairedAt, "paired_at", Integer, NotNull, NoDefault)                                                    \
    X(lastSeenAt, "last_seen_at", Integer, Nullable, NoDefault)                                              \
    X(lastAddress, "last_address", Text, Nullable, NoDefault)                                                \
    X(revokedAt, "revoked_at", Integer, Nullable, NoDefault)

/* With device_id as the key there is one row per device: pairing a known device again has to
   update or replace its row, since a second plain insert would collide. */
BREVANO_TABLE(PairedDevicesTable,
              PairedDevice,
              PairedDevicesCompanion,
              "paired_devices",
              "device_id",
              Local,
              BREVANO_PAIRED_DEVICES_COLUMNS)
