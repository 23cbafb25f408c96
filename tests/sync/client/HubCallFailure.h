#pragma once

#include "core/errors/FormatError.h"
#include "support/AwaitTask.h"
#include "sync/HubException.h"

#include <QString>

#include <optional>

// How a call to the main register ended, as the tests compare it: "none" when it answered,
// "hub" with the refusal's code and status, or "format" with the message of an answer that
// could not be read.
struct HubCallFailure
{
    QString kind;
    QString code;
    std::optional<int> status;
};

template <typename T> HubCallFailure hubCallFailureOf(QCoro::Task<T> task)
{
    try {
        (void)awaitTask(std::move(task));
    } catch (const HubException& error) {
        return {QStringLiteral("hub"), error.code(), error.status()};
    } catch (const FormatError& error) {
        return {QStringLiteral("format"), error.message(), std::nullopt};
    }
    return {QStringLiteral("none"), {}, {}};
}
