#pragma once

// The kind of the tables that stay on the device: no envelope, never replicated.
#include "data/TableDefinition.h"

class LocalTable : public TableDefinition
{
protected:
    using TableDefinition::TableDefinition;
};
