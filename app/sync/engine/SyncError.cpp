/*
 * Rethrows the caught exception so that the catch clauses can sort it by type into a code and a
 * retry flag.
 */
#include "sync/engine/SyncError.h"

#include "core/errors/FormatError.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/HubException.h"

std::optional<SyncError> classifyHubSyncError(const std::exception_ptr& error)
{
    try {
        // `error` must hold an exception: rethrowing a null pointer is undefined.
        std::rethrow_exception(error);
    } catch (const HubException& hub) {
        return SyncError{hub.code(), !hub.status().has_value(), false};
    } catch (const ClockDriftRefusal&) {
        return SyncError{QStringLiteral("CLOCK_DRIFT"), false, false};
    } catch (const FormatError&) {
        return SyncError{QStringLiteral("INVALID_RESPONSE"), false, false};
    } catch (...) {
        return std::nullopt;
    }
}
