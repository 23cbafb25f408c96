#include "backoffice/TranslatedNameController.h"

#include "backoffice/FieldRules.h"

#include <utility>

TranslatedNameController::TranslatedNameController(QString storedName, NameTranslations stored)
    : m_defaultText(std::move(storedName))
    , m_texts(std::move(stored))
{
}

std::optional<UserError> TranslatedNameController::error() const
{
    if (auto refused = checkRequiredName(m_defaultText))
        return refused;
    for (const QString& text : m_texts) {
        if (auto refused = checkOptionalName(text))
            return refused;
    }
    return std::nullopt;
}
