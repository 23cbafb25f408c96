/*
 * Lists the modifier groups with their options and opens the editor or deletes a group from its
 * row. Two watches on the catalog, one for groups and one for options by group, store their latest
 * result and call showGroups(), which hands the groups to the list page. The page calls back for
 * each group's search text and row, and both callbacks look up the options in m_options.
 */
#include "backoffice/ui/ModifierGroupsScreen.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/ModifierGroupEditorState.h"
#include "backoffice/ModifierGroupType.h"
#include "backoffice/ui/ModifierGroupEditor.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/DeleteOutcome.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SettingsListRow.h"
#include "shell/ui/SnackBar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Any type other than choice and remove gets the add icon, just as the editor's form shows an
// unknown type as an extra.
AppIcon typeIcon(const QString& type)
{
    if (type == modifierGroupType::choice)
        return AppIcon::check;
    if (type == modifierGroupType::remove)
        return AppIcon::deleteBin;
    return AppIcon::add;
}

} // namespace

ModifierGroupsScreen::ModifierGroupsScreen(CatalogServices services,
                                           QWidget* parent,
                                           DelayTimerFactory timers)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("modifierGroupsScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    ListPageOptions options;
    options.title = l10n.pick(QStringLiteral("Seçenek Grupları"), QStringLiteral("Modifier Groups"));
    options.subtitle = l10n.pick(QStringLiteral("Ekstralar, çıkarılacaklar, pişme derecesi"),
                                 QStringLiteral("Extras, removals, doneness"));
    options.addLabel = l10n.pick(QStringLiteral("Yeni Grup"), QStringLiteral("New Group"));
    // The editor's result is dropped here and in the row's click handler: the list is refilled by
    // the watches below, not by the editor's answer.
    options.addAction = [this] { editModifierGroup(this, m_services, std::nullopt); };
    options.timers = std::move(timers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ListPage(std::move(options), this);
    layout->addWidget(m_page);
    m_items = std::make_unique<ListPageItems<ModifierGroup>>(
        m_page,
        [this](const ModifierGroup& group) {
            return modifierGroupSearchText(group, m_options.value(group.id));
        },
        [this](const ModifierGroup& group, QWidget* rowParent) { return buildRow(group, rowParent); });

    CatalogRepository& catalog = services.catalog;
    // The watches may report in either order. Options that come first are only stored; groups that
    // come first are listed without option names until the options arrive and refill the list.
    catalog.watchModifierGroups(this, [this](const QList<ModifierGroup>& groups) {
        m_groups = groups;
        showGroups();
    });
    catalog.watchModifiersByGroup(this, [this](const QHash<QString, QList<Modifier>>& byGroup) {
        m_options = byGroup;
        showGroups();
    });
}

ModifierGroupsScreen::~ModifierGroupsScreen() = default;

void ModifierGroupsScreen::showGroups()
{
    // Nothing is handed over before the first groups arrive, so the page is not told that the list
    // is empty while it is still unknown.
    if (m_groups)
        m_items->setItems(*m_groups);
}

QWidget* ModifierGroupsScreen::buildRow(const ModifierGroup& group, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QColor colour = AppTheme::of(this).primary();
    QStringList names;
    // value() gives an empty list for a group without options, which leaves the row's second text
    // empty; options "Ketchup" and "Mayo" give "Ketchup, Mayo".
    for (const Modifier& option : m_options.value(group.id))
        names.append(option.name);
    CatalogRepository* catalog = &m_services.catalog;
    auto* remove = new DeleteButton(
        group.name,
        [catalog, self = QPointer<QWidget>(this), id = group.id] {
            return deleteAndTell(self, catalog->deleteModifierGroup(id));
        },
        parent);
    auto* row = new SettingsListRow(QStringLiteral("modifierGroup-") + group.id, nullptr,
                                    group.name + QStringLiteral(" · ") +
                                        modifierGroupTypeLabel(group.type, l10n.language()),
                                    names.join(QStringLiteral(", ")), QList<QWidget*>{remove}, parent);
    row->setTile(iconPixmap(typeIcon(group.type), colour, 20, devicePixelRatioF()), colour);
    // The click comes long after this call, when the reference may no longer be valid, so the
    // handler keeps a copy. The editor therefore opens with the group as it was when the row was
    // built.
    const ModifierGroup shown = group;
    connect(row, &SettingsListRow::clicked, this,
            [this, shown] { editModifierGroup(this, m_services, shown); });
    return row;
}
