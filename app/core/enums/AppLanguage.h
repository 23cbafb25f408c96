#pragma once

#include "core/enums/EnumCodes.h"

#include <QString>

#include <array>

// The UI languages; stored in the preference "device.language".
enum class AppLanguage
{
    tr,
    en
};

template <> struct EnumInfo<AppLanguage>
{
    static constexpr const char* typeName = "AppLanguage";
    static constexpr std::array<EnumEntry<AppLanguage>, 2> entries{{
        {AppLanguage::tr, "tr", "tr"},
        {AppLanguage::en, "en", "en"},
    }};
};

// The language's name in itself, for the language picker.
[[nodiscard]] inline QString nativeName(AppLanguage language)
{
    return language == AppLanguage::tr ? QStringLiteral("Türkçe") : QStringLiteral("English");
}
