/*
 * Holds the texts being edited for one name and tests them with the shared field rules, stopping
 * at the first refusal.
 */
#include "backoffice/TranslatedNameController.h"

#include "backoffice/FieldRules.h"

#include <utility>

TranslatedNameController::TranslatedNameController(QString storedName, NameTranslations stored)
    : m_defaultText(std::move(storedName))
    , m_texts(std::move(stored))
{
}

std::optional<NameRefusal> TranslatedNameController::check() const
{
    // The default name is tested first, so its refusal wins over one in a translation.
    if (std::optional<UserError> refused = checkRequiredName(m_defaultText))
        return NameRefusal{std::nullopt, std::move(*refused)};
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (std::optional<UserError> refused = checkOptionalName(it.value()))
            return NameRefusal{it.key(), std::move(*refused)};
    }
    return std::nullopt;
}

std::optional<UserError> TranslatedNameController::error() const
{
    // Drops the language code for callers that need just the message.
    std::optional<NameRefusal> refused = check();
    return refused ? std::optional<UserError>(std::move(refused->error)) : std::nullopt;
}
