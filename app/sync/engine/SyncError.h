#pragma once

// A failed sync pass as the engine weighs it: `retryable` when the other side gave no answer or
// failed on its own side, so another route or a later pass may succeed; `stop` when the relay
// credentials are no longer valid.
#include <QString>

#include <exception>
#include <optional>

struct SyncError
{
    QString code;
    bool retryable = false;
    bool stop = false;

    bool operator==(const SyncError&) const = default;
};

// The failures of the main register's route:
// - HubException: its code; retryable without an HTTP status (no answer, time-out,
//   "CLOUD_NOT_LINKED");
// - ClockDriftRefusal: "CLOCK_DRIFT", not retryable (the other side answered; nothing is lost,
//   and the pass goes again once the clocks agree);
// - FormatError: "INVALID_RESPONSE", not retryable: an answer of the wrong shape, or a page
//   that does not follow on from the cursor; nothing of it was applied.
// None for anything else (a local database failure, say), which the caller passes on.
[[nodiscard]] std::optional<SyncError> classifyHubSyncError(const std::exception_ptr& error);
