#include "backoffice/TranslatedNameController.h"

#include <utility>

TranslatedNameController::TranslatedNameController(QString storedName, NameTranslations stored)
    : m_defaultText(std::move(storedName))
    , m_texts(std::move(stored))
{
}
