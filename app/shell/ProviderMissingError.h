#pragma once

#include <stdexcept>

// A root provider read outside a root view, which alone installs its value.
class ProviderMissingError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};
