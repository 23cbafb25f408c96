#pragma once

#include "core/enums/EnumCodes.h"

#include <array>

// The operation of a replicated change; stored in `outbox.op` and carried in changes.
enum class ChangeOp
{
    upsert,
    delete_, // "delete" is a C++ keyword
};

template <> struct EnumInfo<ChangeOp>
{
    static constexpr const char* typeName = "ChangeOp";
    static constexpr std::array<EnumEntry<ChangeOp>, 2> entries{{
        {ChangeOp::upsert, "upsert", "UPSERT"},
        {ChangeOp::delete_, "delete", "DELETE"},
    }};
};
