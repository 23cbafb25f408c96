/*
 * Picks a group type's label in Turkish, or in English for every other language.
 */
#include "backoffice/ModifierGroupType.h"

QString modifierGroupTypeLabel(const QString& type, AppLanguage language)
{
    const bool turkish = language == AppLanguage::tr;
    if (type == modifierGroupType::choice)
        return turkish ? QStringLiteral("Tek seçim") : QStringLiteral("Single choice");
    if (type == modifierGroupType::remove)
        return turkish ? QStringLiteral("Çıkar") : QStringLiteral("Remove");
    // "ADD" has no test of its own and ends here with the unknown codes.
    return turkish ? QStringLiteral("Ekstra") : QStringLiteral("Extra");
}
