#pragma once

// A write of which only the last value in a transaction matters (the stored device clock): the
// connection runs it once, just before the transaction commits, instead of after every change.
// It is also run before a savepoint opens, so that rolling the savepoint back cannot take an
// earlier value with it; a rollback discards what is still waiting.
class Connection;

class DeferredWrite
{
public:
    virtual ~DeferredWrite() = default;

    // Writes the waiting value; the write is no longer waiting afterwards, even when this throws.
    virtual void flush(Connection& connection) = 0;
    // Forgets the waiting value: the statements that would have stored it were rolled back.
    virtual void discard() noexcept = 0;

protected:
    DeferredWrite() = default;
    DeferredWrite(const DeferredWrite&) = default;
    DeferredWrite& operator=(const DeferredWrite&) = default;
};
