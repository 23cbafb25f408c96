#pragma once

// A known caller or delivery customer found for a phone number or a typed name.
#include <QString>

#include <optional>

struct CallerMatch
{
    QString phone;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> customerId;

    friend bool operator==(const CallerMatch&, const CallerMatch&) = default;
};
