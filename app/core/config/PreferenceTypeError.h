#pragma once

#include <stdexcept>

// A preference read as another kind than the one stored: a programming error. Names the key.
class PreferenceTypeError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};
