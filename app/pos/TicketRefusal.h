#pragma once

// A ticket operation refused for a reason the user can act on (the ticket was closed meanwhile,
// a quantity out of range). Thrown inside the operation's transaction so that everything it
// wrote rolls back, and turned into the operation's Result at the service's edge.
#include "core/errors/Result.h"

#include <stdexcept>

class TicketRefusal : public std::runtime_error
{
public:
    explicit TicketRefusal(UserError error)
        : std::runtime_error(error.turkish.toStdString())
        , m_error(std::move(error))
    {
    }

    [[nodiscard]] const UserError& error() const { return m_error; }

private:
    UserError m_error;
};

// Ends the operation with a refusal the user can act on.
[[noreturn]] inline void refuse(UserError error) { throw TicketRefusal(std::move(error)); }
