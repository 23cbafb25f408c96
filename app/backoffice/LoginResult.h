#pragma once

#include "backoffice/StaffSession.h"
#include "core/errors/Result.h"

#include <QtGlobal>

#include <optional>
#include <variant>

struct LoginOk
{
    StaffSession session;
};
// A wrong PIN, or a tile whose member has been deactivated meanwhile: the page does not tell which.
struct LoginWrongPin
{
};
struct LoginLockedOut
{
    qint64 remainingMs;
};

// The outcome of one PIN attempt at sign-in.
using LoginResult = std::variant<LoginOk, LoginWrongPin, LoginLockedOut>;

// "Wrong PIN" / "PIN hatalı".
[[nodiscard]] UserError wrongPinError();
// "Too many wrong attempts. Try again in 28 s.": whole seconds, the fraction dropped, kept
// within 1 ... 999.
[[nodiscard]] UserError lockedOutError(qint64 remainingMs);
// The PIN entry's error text for a result; none for LoginOk.
[[nodiscard]] std::optional<UserError> loginMessage(const LoginResult& result);
