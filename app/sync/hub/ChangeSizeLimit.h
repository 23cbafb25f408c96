#pragma once

// The main register's bound on one pushed change: a change whose row is larger is refused alone
// ("TOO_LARGE"), so that every page of its feed can hold at least one change and no device can
// make it (and through it every other device) hold rows of any size.
#include "sync/ChangeRecord.h"
#include "sync/PushResponse.h"

#include <QList>

// The bytes the change takes as stored: its names and values as text, without the JSON framing.
[[nodiscard]] qint64 changeSizeBytes(const ChangeRecord& change);

// Takes the changes larger than `maxBytes` out of `changes`; their refusals.
[[nodiscard]] QList<RejectedChange> takeOversizedChanges(QList<ChangeRecord>& changes, qint64 maxBytes);
