#pragma once

#include <stdexcept>

// The preferences file could not be written. Names the file, never a value.
class PreferencesWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
