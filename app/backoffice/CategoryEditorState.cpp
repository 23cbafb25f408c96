/*
 * Turns a stored category, or none, into editable values and back into the columns to write. The
 * constructor fills each gap with a default, the setters overwrite the values, and changes() reads
 * them out; the category itself stays as it was opened.
 */
#include "backoffice/CategoryEditorState.h"

#include "backoffice/FieldRules.h"
#include "backoffice/VatRate.h"

#include <utility>

const QStringList& categoryIconKeys()
{
    static const QStringList keys{
        QStringLiteral("soup"),   QStringLiteral("grill"),     QStringLiteral("pizza"),
        QStringLiteral("burger"), QStringLiteral("salad"),     QStringLiteral("dessert"),
        QStringLiteral("cake"),   QStringLiteral("drink"),     QStringLiteral("coffee"),
        QStringLiteral("bar"),    QStringLiteral("breakfast"), QStringLiteral("fish"),
        QStringLiteral("rice"),   QStringLiteral("bakery"),    QStringLiteral("other"),
    };
    return keys;
}

// m_names reads m_category, not the moved-from parameter, so m_category must stay declared before
// it.
CategoryEditorState::CategoryEditorState(std::optional<MenuCategory> category, NameTranslations translations)
    : m_category(std::move(category))
    , m_names(m_category ? m_category->name : QString(), std::move(translations))
{
    if (m_category) {
        m_vatRateBp = m_category->kdvRateBp;
        m_active = m_category->isActive;
    }
    // A stored category without a colour or icon gets the default here, and changes() then writes
    // it even if the user picked nothing.
    m_color = m_category && m_category->color ? *m_category->color : QString(defaultCategoryColor);
    m_icon = m_category && m_category->icon ? *m_category->icon : QString(defaultCategoryIcon);
}

qint64 CategoryEditorState::shownVatChoice() const
{
    return vatRateChoices().contains(m_vatRateBp) ? m_vatRateBp : 1000;
}

CategoriesCompanion CategoryEditorState::changes() const
{
    CategoriesCompanion changes;
    changes.name = m_names.defaultText().trimmed();
    changes.color = std::optional<QString>(m_color);
    changes.icon = std::optional<QString>(m_icon);
    changes.kdvRateBp = m_vatRateBp;
    changes.isActive = m_active;
    return changes;
}
