#pragma once

// The deferred writes waiting in the running transaction level of one connection, each once.
#include "data/DeferredWrite.h"

#include <QVarLengthArray>

#include <memory>

class DeferredWrites
{
public:
    // Adds `write` unless it is waiting already.
    void add(std::shared_ptr<DeferredWrite> write);
    // Runs and forgets every waiting write; when one throws, the others are discarded (the
    // rollback that follows takes their statements too) and the exception goes on.
    void flush(Connection& connection);
    void discard() noexcept;

private:
    QVarLengthArray<std::shared_ptr<DeferredWrite>, 2> m_waiting;
};
