#pragma once

// What the category editor holds while it is open, without its widgets: name, VAT rate,
// colour, icon and active flag. A stored rate outside the offered choices (such as 800) is kept
// until another is picked, while the drop-down shows %10.
#include "backoffice/TranslatedNameController.h"
#include "core/errors/Result.h"
#include "data/tables/CategoriesTable.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr QLatin1String defaultCategoryColor("#197FE6");
inline constexpr QLatin1String defaultCategoryIcon("other");

// The icon keys in the order the editor shows them.
[[nodiscard]] const QStringList& categoryIconKeys();

class CategoryEditorState
{
public:
    explicit CategoryEditorState(std::optional<MenuCategory> category, NameTranslations translations = {});

    [[nodiscard]] const std::optional<MenuCategory>& category() const { return m_category; }
    [[nodiscard]] TranslatedNameController& names() { return m_names; }
    [[nodiscard]] const TranslatedNameController& names() const { return m_names; }

    [[nodiscard]] qint64 vatRateBp() const { return m_vatRateBp; }
    void setVatRateBp(qint64 basisPoints) { m_vatRateBp = basisPoints; }
    // The choice the drop-down shows: the rate when it is offered, else %10.
    [[nodiscard]] qint64 shownVatChoice() const;
    [[nodiscard]] const QString& color() const { return m_color; }
    void setColor(const QString& color) { m_color = color; }
    [[nodiscard]] const QString& icon() const { return m_icon; }
    void setIcon(const QString& icon) { m_icon = icon; }
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // The editor's checks: the name (required in the default language) at its language.
    [[nodiscard]] std::optional<NameRefusal> checks() const { return m_names.check(); }
    // Name, colour, icon, VAT and active flag: sort order, parent and print route stay as stored.
    [[nodiscard]] CategoriesCompanion changes() const;

private:
    std::optional<MenuCategory> m_category;
    TranslatedNameController m_names;
    qint64 m_vatRateBp = 1000;
    QString m_color;
    QString m_icon;
    bool m_active = true;
};
