#pragma once

#include <stdexcept>
#include <string>

// The seed PIN file is missing or unusable; the message names the file and what is wrong.
class SeedPinsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
