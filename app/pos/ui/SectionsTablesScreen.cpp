/*
 * Edits the floor plan: sections as chips, the tables of the shown section as tiles, and a switch
 * for the guest-count question. Watches on the repository fill m_sections, m_tables and
 * m_askGuests, and rebuild draws chips and tiles from them together with m_selected and the search
 * text. Clicks start coroutines that open an editor or ask for approval; since the screen can be
 * destroyed while they wait, they hold it through a QPointer and test that before touching members
 * again. The lists are never edited here: changes show once a watch delivers them.
 */
#include "pos/ui/SectionsTablesScreen.h"

#include "backoffice/ApprovalService.h"
#include "backoffice/ui/RequireApproval.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "pos/FloorRepository.h"
#include "pos/ui/FloorEditors.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"
#include "sync/SettingsStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The key toggleAskGuests writes. The value shown by the switch is read through
// FloorRepository::watchAskGuestCount instead.
const QString askGuestsKey = QStringLiteral("pos.ask_guest_count");

} // namespace

// Builds the fixed parts once: header, switch card, panel buttons and an empty body that rebuild
// fills. The watches start only after that, because their callbacks use m_bodyLayout, the three
// panel buttons and m_askSwitch.
SectionsTablesScreen::SectionsTablesScreen(FloorSettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_floor(std::move(services.floor))
    , m_approvals(services.approvals)
    , m_settings(services.settings)
{
    setObjectName(QStringLiteral("sections-tables-screen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("tables-settings-search"));
    search->setPlaceholderText(l10n.pick(QStringLiteral("Masa ara"), QStringLiteral("Search tables")));
    search->setMaxLength(100);
    search->setFixedWidth(320);
    // setFixedWidth sets both minimum and maximum to 320. Lowering the minimum again leaves 320 as
    // the upper limit and lets the field shrink in a narrow window.
    search->setMinimumWidth(0);
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        rebuild();
    });
    auto* newSection =
        makeActionButton(l10n.pick(QStringLiteral("Yeni Bölüm"), QStringLiteral("New Section")),
                         QStringLiteral("new-section"), QStringLiteral("filled"), this);
    connect(newSection, &QPushButton::clicked, this, [this] { detachTask(this->newSection()); });

    // The branch-wide guest-count switch.
    auto* askCard = new QFrame(this);
    askCard->setProperty("card", true);
    auto* askRow = new QHBoxLayout(askCard);
    askRow->setContentsMargins(16, 12, 16, 12);
    auto* askTexts = new QVBoxLayout;
    auto* askTitle = makeLabel(l10n.pick(QStringLiteral("Masa açarken kişi sayısını sor"),
                                         QStringLiteral("Ask for guest count when opening a table")),
                               TextStyle::titleSmall, askCard);
    askTitle->setWordWrap(true);
    auto* askHint = makeLabel(
        l10n.pick(QStringLiteral("Kapalıyken masa doğrudan açılır. Şubedeki tüm cihazlarda geçerlidir."),
                  QStringLiteral("When off, the table opens directly. Applies to all devices in the "
                                 "branch.")),
        TextStyle::bodySmall, askCard);
    askHint->setWordWrap(true);
    setMuted(askHint);
    askTexts->addWidget(askTitle);
    askTexts->addWidget(askHint);
    askRow->addLayout(askTexts, 1);
    m_askSwitch = new ToggleSwitch({}, false, askCard);
    m_askSwitch->setObjectName(QStringLiteral("setting-ask-guests"));
    m_askSwitch->setFixedWidth(60);
    // The button has already flipped when clicked arrives, so on is the wanted value and !on the
    // stored one. setChecked does not emit clicked, so putting the switch back does not run this
    // handler again.
    connect(m_askSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        // The switch shows the stored value; it moves once the change is approved and written.
        m_askSwitch->setChecked(!on);
        detachTask(toggleAskGuests(on));
    });
    askRow->addWidget(m_askSwitch);

    m_reorder =
        makeActionButton(l10n.pick(QStringLiteral("Bölümleri sırala"), QStringLiteral("Reorder sections")),
                         QStringLiteral("sections-reorder"), QStringLiteral("text"), this);
    connect(m_reorder, &QPushButton::clicked, this, [this] {
        // The sections are copied into the coroutine as they stand at the click, so a later result
        // from the watch does not alter the list being reordered.
        detachTask([](QPointer<SectionsTablesScreen> self, std::shared_ptr<FloorRepository> floor,
                      QList<Section> sections) -> QCoro::Task<void> {
            co_await reorderSections(self, *floor, sections);
        }(this, m_floor, m_sections));
    });
    m_bulk =
        makeActionButton(l10n.pick(QStringLiteral("Toplu Masa Ekle"), QStringLiteral("Add Tables in Bulk")),
                         QStringLiteral("tables-bulk"), QStringLiteral("outlined"), this);
    connect(m_bulk, &QPushButton::clicked, this, [this] {
        // The section is looked up at click time, not when the button is built, because selection
        // and sections change while the button stays.
        const std::optional<Section> section = shownSection();
        if (!section)
            return;
        // The count covers every table in the section, whatever the search hides: with 12 tables
        // and 3 of them listed, 12 is passed on.
        detachTask([](QPointer<SectionsTablesScreen> self, std::shared_ptr<FloorRepository> floor,
                      Section shown, int count) -> QCoro::Task<void> {
            co_await addTablesInBulk(self, *floor, shown, count);
        }(this, m_floor, *section, int(tablesOf(section->id).size())));
    });
    m_newTable = makeActionButton(l10n.pick(QStringLiteral("Yeni Masa"), QStringLiteral("New Table")),
                                  QStringLiteral("new-table"), QStringLiteral("filled"), this);
    connect(m_newTable, &QPushButton::clicked, this, [this] {
        const std::optional<Section> section = shownSection();
        if (!section)
            return;
        detachTask([](QPointer<SectionsTablesScreen> self, std::shared_ptr<FloorRepository> floor,
                      QString sectionId) -> QCoro::Task<void> {
            // An empty last argument asks for a new table; the tiles pass the table to be edited
            // instead.
            co_await editTable(self, *floor, sectionId, std::nullopt);
        }(this, m_floor, section->id));
    });

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(16);
    auto* panel = new DataPanel(l10n.pick(QStringLiteral("Bölümler"), QStringLiteral("Sections")),
                                {m_reorder, m_bulk, m_newTable}, m_body, nullptr, true, this);
    panel->setObjectName(QStringLiteral("sections-panel"));

    auto* page =
        new PageLayout({l10n.pick(QStringLiteral("Bölüm ve Masalar"), QStringLiteral("Sections & Tables")),
                        l10n.pick(QStringLiteral("Salon yerleşimi"), QStringLiteral("Floor layout")),
                        {search, newSection},
                        {askCard, panel},
                        360,
                        false},
                       this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    m_floor->watchSections(this, [this](const QList<Section>& sections) {
        m_sections = sections;
        rebuild();
    });
    m_floor->watchTables(this, [this](const QList<DiningTable>& tables) {
        m_tables = tables;
        rebuild();
    });
    // The only place that sets the switch to a new stored value. No rebuild is needed, since the
    // switch lies outside the body that rebuild replaces.
    m_floor->watchAskGuestCount(this, [this](bool ask) {
        m_askGuests = ask;
        m_askSwitch->setChecked(ask);
    });
    // Draws the body from whatever the members hold now, so the screen has content even before the
    // watches have delivered.
    rebuild();
}

SectionsTablesScreen::~SectionsTablesScreen() = default;

// Finds the selected section and falls back to the first one when m_selected matches none, as at
// the start or after the selected section has gone. With sections A and C left and B selected, A
// is shown while m_selected still says B. The result is empty only when there are no sections, so
// callers must check it.
std::optional<Section> SectionsTablesScreen::shownSection() const
{
    for (const Section& section : m_sections) {
        if (section.id == m_selected)
            return section;
    }
    return m_sections.isEmpty() ? std::nullopt : std::optional<Section>(m_sections.constFirst());
}

// Keeps the order of m_tables and ignores the search text; filtering by name is left to rebuild.
QList<DiningTable> SectionsTablesScreen::tablesOf(const QString& sectionId) const
{
    QList<DiningTable> tables;
    for (const DiningTable& table : m_tables) {
        if (table.sectionId == sectionId)
            tables.append(table);
    }
    return tables;
}

// Replaces the whole body: chips first, then tiles or an empty state. It resolves the shown
// section once at the top, so the buttons, the marked chip and the tiles agree within one pass.
// Both ways out emit rebuilt, and a new early return should do the same.
void SectionsTablesScreen::rebuild()
{
    clearLayout(m_bodyLayout);
    const AppLocalizations l10n = AppLocalizations::of(this);
    const std::optional<Section> shown = shownSection();
    // Sorting needs at least two sections, while adding tables needs a section to add them to.
    m_reorder->setVisible(m_sections.size() >= 2);
    m_bulk->setVisible(shown.has_value());
    m_newTable->setVisible(shown.has_value());

    auto* chips = new QWidget(m_body);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const Section& section : m_sections) {
        const bool selected = shown && shown->id == section.id;
        // The number is the section's full table count, so it does not shrink while a search is
        // typed.
        auto* chip = new ChipButton(section.name + QStringLiteral(" · ") +
                                        QString::number(tablesOf(section.id).size()),
                                    selected, std::nullopt, chips);
        chip->setObjectName(QStringLiteral("section-chip-") + section.id);
        // The handler outlives this loop, so it takes a copy of the id and not a reference into
        // m_sections.
        const QString id = section.id;
        connect(chip, &ChipButton::clicked, this, [this, id] {
            m_selected = id;
            rebuild();
        });
        flow->addWidget(chip);
        // Only the selected chip is followed by an edit button, and editShownSection resolves the
        // section again at the click.
        if (selected) {
            auto* edit = new QToolButton(chips);
            edit->setObjectName(QStringLiteral("section-edit"));
            edit->setIcon(appIcon(AppIcon::settings, AppTheme::of(this).onSurface()));
            edit->setToolTip(l10n.pick(QStringLiteral("Düzenle"), QStringLiteral("Edit")));
            edit->setAutoRaise(true);
            connect(edit, &QToolButton::clicked, this, [this] { detachTask(editShownSection()); });
            flow->addWidget(edit);
        }
    }
    m_bodyLayout->addWidget(chips);

    if (!shown) {
        m_bodyLayout->addWidget(
            new EmptyState(AppIcon::tables,
                           l10n.pick(QStringLiteral("Masaları görmek için bir bölüm seçin"),
                                     QStringLiteral("Select a section to see its tables")),
                           std::nullopt, nullptr, m_body));
        emit rebuilt();
        return;
    }
    // The search covers names in the shown section only. Text such as " T1 " becomes "t1" and
    // matches both "T1" and "T12"; blank text lists all tables.
    const QString search = m_search.trimmed().toLower();
    auto* tiles = new QWidget(m_body);
    auto* tileFlow = new FlowLayout(tiles, 12, 12);
    int listed = 0;
    for (const DiningTable& table : tablesOf(shown->id)) {
        if (!search.isEmpty() && !table.name.toLower().contains(search))
            continue;
        ++listed;
        auto* tile =
            new QPushButton(table.name + QStringLiteral("\n") + QString::number(table.capacity), tiles);
        tile->setObjectName(QStringLiteral("settings-table-") + table.name);
        tile->setIcon(appIcon(AppIcon::people, AppTheme::of(this).primary(), 18));
        tile->setProperty("variant", QStringLiteral("outlined"));
        tile->setFixedSize(120, 72);
        const QString sectionId = shown->id;
        // table is captured by value, so the editor receives the table as drawn on this tile even
        // if m_tables has since been replaced.
        connect(tile, &QPushButton::clicked, this, [this, sectionId, table] {
            detachTask([](QPointer<SectionsTablesScreen> self, std::shared_ptr<FloorRepository> floor,
                          QString section, DiningTable edited) -> QCoro::Task<void> {
                co_await editTable(self, *floor, section, edited);
            }(this, m_floor, sectionId, table));
        });
        tileFlow->addWidget(tile);
    }
    if (listed == 0) {
        // Nothing has been put in a layout yet, so the unused container is deleted directly;
        // otherwise it would stay behind as a child of m_body. Its flow layout goes with it.
        delete tiles;
        m_bodyLayout->addWidget(new EmptyState(
            AppIcon::tables, l10n.pick(QStringLiteral("Masa yok"), QStringLiteral("No tables")), std::nullopt,
            nullptr, m_body));
    } else {
        m_bodyLayout->addWidget(tiles);
    }
    m_bodyLayout->addStretch(1);
    emit rebuilt();
}

// Opens the section editor without a section and, if an id comes back, selects it. The watch may
// not have delivered the new section yet; shownSection then falls back to the first one until the
// watch callback rebuilds with it.
QCoro::Task<void> SectionsTablesScreen::newSection()
{
    // Both locals are taken before the wait: self tells afterwards whether the screen still
    // exists, and floor keeps the repository alive for the editor even if it does not.
    QPointer<SectionsTablesScreen> self = this;
    std::shared_ptr<FloorRepository> floor = m_floor;
    QCoro::Task<std::optional<QString>> editing =
        editSection(this, *floor, std::nullopt, int(m_sections.size()));
    const std::optional<QString> saved = co_await std::move(editing);
    // An empty result leaves the selection as it was.
    if (self && saved) {
        m_selected = *saved;
        rebuild();
    }
}

// Follows the same pattern as newSection but passes the current section. The section is a local
// copy, so a change of selection while the editor is open does not affect which one is edited.
QCoro::Task<void> SectionsTablesScreen::editShownSection()
{
    const std::optional<Section> section = shownSection();
    if (!section)
        co_return;
    QPointer<SectionsTablesScreen> self = this;
    std::shared_ptr<FloorRepository> floor = m_floor;
    QCoro::Task<std::optional<QString>> editing = editSection(this, *floor, section, int(m_sections.size()));
    const std::optional<QString> saved = co_await std::move(editing);
    if (self && saved) {
        m_selected = *saved;
        rebuild();
    }
}

// Asks for approval first and writes the setting only when an approver comes back. actionFinished
// is emitted after a refusal, a failed save and a success alike, so it signals the end of the
// attempt and not that the value changed.
QCoro::Task<void> SectionsTablesScreen::toggleAskGuests(bool on)
{
    QPointer<SectionsTablesScreen> self(this);
    auto approving = requireApproval(this, m_approvals, Permission::adminTables,
                                     QStringLiteral("settings.ask_guest_count"));
    const std::optional<User> approver = co_await std::move(approving);
    // m_settings is reached through this object, so the coroutine must stop here if the screen was
    // destroyed during the approval.
    if (!self)
        co_return;
    if (approver) {
        try {
            auto saving = m_settings.setBoolSetting(askGuestsKey, on);
            co_await std::move(saving);
        } catch (...) {
            // A failed write is logged and goes no further, so the closing signal is still
            // reached. The switch needs no reset, because the click handler had already put it
            // back. Nothing here uses a member, as the screen may have gone during the write.
            logError(QStringLiteral("Ayar kaydedilemedi"), describeException(std::current_exception()));
        }
    }
    // Tested again because the write was a second wait in which the screen could close.
    if (self)
        emit self->actionFinished();
}
