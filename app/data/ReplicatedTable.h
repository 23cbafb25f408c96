#pragma once

// The kind of every table that opens with the sync envelope; the write path accepts only these.
#include "data/TableDefinition.h"

class ReplicatedTable : public TableDefinition
{
protected:
    using TableDefinition::TableDefinition;
};
