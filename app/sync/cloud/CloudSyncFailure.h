#pragma once

#include <QString>

#include <exception>

// How a failed cloud pass shows in the status and the log.
struct CloudSyncFailure
{
    QString code;                    // the status's `lastError`
    bool answered = false;           // the server answered (a status, or a malformed answer)
    bool refusesCredentials = false; // the token is no longer valid
    QString description;             // for the log: codes and statuses, never a token or an address
};

// A CloudException gives its code; a clock
// refused for drift, on either side, "CLOCK_DRIFT"; a malformed answer (FormatError)
// "BAD_RESPONSE"; anything else, a local fault such as a database error, "LOCAL_ERROR".
[[nodiscard]] CloudSyncFailure classifyCloudSyncFailure(const std::exception_ptr& error);
