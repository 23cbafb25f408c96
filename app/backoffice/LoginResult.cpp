/*
 * Turns the outcome of a PIN attempt into the error text to show, with loginMessage picking the
 * error builder by the variant's alternative.
 */
#include "backoffice/LoginResult.h"

#include "backoffice/BackofficeRefusal.h"

#include <algorithm>

UserError wrongPinError()
{
    return refusal(BackofficeRefusal::wrongPin, QStringLiteral("PIN hatalı"), QStringLiteral("Wrong PIN"));
}

UserError lockedOutError(qint64 remainingMs)
{
    // The division drops the fraction, so 28,999 ms gives 28. For 400 ms it gives 0, which the
    // clamp raises to 1.
    const qint64 seconds = std::clamp<qint64>(remainingMs / 1000, 1, 999);
    return refusal(BackofficeRefusal::lockedOut,
                   QStringLiteral("Çok fazla hatalı deneme. %1 sn sonra tekrar deneyin.").arg(seconds),
                   QStringLiteral("Too many wrong attempts. Try again in %1 s.").arg(seconds));
}

std::optional<UserError> loginMessage(const LoginResult& result)
{
    if (std::holds_alternative<LoginWrongPin>(result))
        return wrongPinError();
    if (const auto* locked = std::get_if<LoginLockedOut>(&result))
        return lockedOutError(locked->remainingMs);
    return std::nullopt;
}
