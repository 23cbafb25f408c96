#include "sync/cloud/CloudSyncFailure.h"

#include "core/errors/FormatError.h"
#include "core/logging/ErrorHooks.h"
#include "sync/ClockDriftRefusal.h"
#include "sync/cloud/CloudException.h"

CloudSyncFailure classifyCloudSyncFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudException& e) {
        return {e.code(), e.status().has_value(), e.refusesCredentials(), e.text()};
    } catch (const ClockDriftRefusal& e) {
        return {QStringLiteral("CLOCK_DRIFT"), true, false, QString::fromUtf8(e.what())};
    } catch (const FormatError& e) {
        return {QStringLiteral("BAD_RESPONSE"), true, false, QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("LOCAL_ERROR"), true, false, describeException(error)};
    }
}
