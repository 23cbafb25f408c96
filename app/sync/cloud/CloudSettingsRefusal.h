#pragma once

// The refusals of the cloud connection's settings with their stored codes, and the field of the
// settings form each one shows at.
#include "core/enums/EnumCodes.h"
#include "core/errors/RefusalCode.h"

#include <array>

enum class CloudSettingsRefusal
{
    invalidUrl, // not https (or http to this machine), or with a user, query or fragment
    tokenRequired,
};

template <> struct EnumInfo<CloudSettingsRefusal>
{
    static constexpr const char* typeName = "CloudSettingsRefusal";
    static constexpr std::array<EnumEntry<CloudSettingsRefusal>, 2> entries{{
        {CloudSettingsRefusal::invalidUrl, "invalidUrl", "INVALID_CLOUD_URL"},
        {CloudSettingsRefusal::tokenRequired, "tokenRequired", "CLOUD_TOKEN_REQUIRED"},
    }};
};

enum class CloudSettingsField
{
    url,
    token,
};

// The address shows its own refusal; the token shows the rest.
[[nodiscard]] inline CloudSettingsField cloudSettingsFieldOf(const UserError& refusal)
{
    return isRefusal(refusal, CloudSettingsRefusal::invalidUrl) ? CloudSettingsField::url
                                                                : CloudSettingsField::token;
}
