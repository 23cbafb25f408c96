#pragma once

// The JSON form of a lock answer, as the hub's "/locks/acquire" sends it and a device reads it.
#include "sync/locks/LockResult.h"

#include <QByteArray>
#include <QJsonObject>

// {"granted"[, "holderName"][, "expiresAt"]}, the optional members left out when absent.
[[nodiscard]] QByteArray lockResultJson(const LockResult& result);

// "granted" a boolean; "holderName" and "expiresAt" absent, null or of their type. FormatError
// otherwise.
[[nodiscard]] LockResult lockResultFromJson(const QJsonObject& object);
