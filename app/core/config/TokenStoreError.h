#pragma once

#include <stdexcept>

// A token could not be persisted. The message names the key and the cause, never the token.
class TokenStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
