/*
 * Shows the orders of one tab as a grid of cards. The live query fills m_entries, and
 * showEntries() filters them by m_tab, updates the tab texts and builds the panel's body anew; a
 * tab click, a delivery and a resize that changes the column count all lead there. A clicked card
 * opens the order's detail pane with the same services.
 */
#include "channels/ui/OnlineOrdersScreen.h"

#include "channels/ui/OnlineOrderCard.h"
#include "channels/ui/OnlineOrderDetailPane.h"
#include "channels/ui/OnlineStoreToolbar.h"
#include "channels/ui/OrderStatusStyle.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/PageLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The widest a card may get, not its fixed width: columnsFor() adds a column rather than let cards
// grow past it.
constexpr int cardWidth = 340;
constexpr int gap = 16;

} // namespace

// Keeps the incoming order of the entries. The tabs overlap: a received order counts as new and,
// while unfinished, as active too.
QList<OnlineOrderEntry> OnlineOrdersScreen::ordersOf(const QList<OnlineOrderEntry>& entries, Tab tab)
{
    QList<OnlineOrderEntry> kept;
    for (const OnlineOrderEntry& entry : entries) {
        const QString status = entry.order.status();
        const bool finished = isFinishedStatus(status);
        if ((tab == Tab::active && !finished) || (tab == Tab::fresh && status == onlineStatus::received) ||
            (tab == Tab::done && finished))
            kept.append(entry);
    }
    return kept;
}

OnlineOrdersScreen::OnlineOrdersScreen(OnlineOrdersServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("onlineOrdersScreen"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    m_notice = new OnlineOrderNotice(
        l10n.pick(QStringLiteral("Bu cihazda yalnızca görüntülenir; işlemler Hub "
                                 "cihazından yapılır."),
                  QStringLiteral("View only on this device; actions are taken on the Hub.")),
        this);

    auto* tabs = new QWidget(this);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(8);
    // showEntries() reaches the chips by position and turns that position into a Tab, so this
    // order has to match the order of the enum's values.
    const QList<std::pair<Tab, QString>> keys{{Tab::active, QStringLiteral("online-tab-active")},
                                              {Tab::fresh, QStringLiteral("online-tab-fresh")},
                                              {Tab::done, QStringLiteral("online-tab-done")}};
    for (const auto& [tab, key] : keys) {
        auto* chip = new ChipButton(QString(), tab == m_tab, std::nullopt, tabs);
        chip->setObjectName(key);
        connect(chip, &ChipButton::clicked, this, [this, tab] {
            m_tab = tab;
            showEntries();
        });
        m_tabs.append(chip);
        tabRow->addWidget(chip);
    }
    tabRow->addStretch();

    // Starts with an empty body; showEntries() at the end of the constructor sets the real one.
    m_panel = new DataPanel(std::nullopt, {}, new QWidget, nullptr, true, this);
    auto* page = new PageLayout(
        PageLayout::Options{l10n.pick(QStringLiteral("Online Siparişler"), QStringLiteral("Online Orders")),
                            l10n.pick(QStringLiteral("Yemek platformlarından gelen siparişler"),
                                      QStringLiteral("Orders from delivery platforms")),
                            {new OnlineStoreToolbar(m_services, this)},
                            {m_notice, tabs, m_panel}},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The online-order service can come or go while the screen is open, so the notice is checked
    // again on each change as well as once now.
    connect(&m_services.cloudServices, &CloudServicesBootstrap::servicesChanged, this,
            &OnlineOrdersScreen::showNotice);
    showNotice();
    m_services.orders.watchOnlineOrders(this, [this](const QList<OnlineOrderEntry>& entries) {
        m_entries = entries;
        showEntries();
    });
    // Fills in the tab texts and the body even if the query has delivered nothing yet.
    showEntries();
}

void OnlineOrdersScreen::showNotice() { m_notice->setVisible(!m_services.onlineOrders()); }

int OnlineOrdersScreen::columnsFor(int width) const
{
    // Rounds width / 356 up, 356 being a card and its gap. A width of 1068 gives 1423 / 356 = 3
    // columns, and 1069 gives 4. The lower limit of 1 covers widths of zero or less, as
    // showEntries() divides by the result.
    return std::max(1, (width + gap + cardWidth - 1) / (cardWidth + gap));
}

void OnlineOrdersScreen::showEntries()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QList<OnlineOrderEntry> shown = ordersOf(m_entries, m_tab);
    // The counts come from all entries, whichever tab is open.
    m_tabs[0]->setText(l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")) +
                       QStringLiteral(" (%1)").arg(ordersOf(m_entries, Tab::active).size()));
    m_tabs[1]->setText(l10n.pick(QStringLiteral("Yeni"), QStringLiteral("New")) +
                       QStringLiteral(" (%1)").arg(ordersOf(m_entries, Tab::fresh).size()));
    m_tabs[2]->setText(l10n.pick(QStringLiteral("Tamamlanan"), QStringLiteral("Completed")));
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setSelected(Tab(i) == m_tab);
        // The count changes the length of the text, so the row has to ask for the chip's size
        // again.
        m_tabs[i]->updateGeometry();
    }

    if (shown.isEmpty()) {
        m_panel->setBody(new EmptyState(
            AppIcon::inbox, l10n.pick(QStringLiteral("Sipariş yok"), QStringLiteral("No orders")),
            l10n.pick(QStringLiteral("Platformlardan gelen siparişler burada görünür."),
                      QStringLiteral("Orders from delivery platforms appear here."))));
        return;
    }
    // Leaves out the grid's left and right margins: a panel 1100 wide has 1068 for cards. The
    // result is kept so that resizeEvent() can tell when it no longer fits.
    m_columns = columnsFor(m_panel->width() - 2 * gap);
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
    for (int column = 0; column < m_columns; ++column)
        layout->setColumnStretch(column, 1);
    int index = 0;
    for (const OnlineOrderEntry& entry : shown) {
        auto* card = new OnlineOrderCard(entry, false, grid);
        card->setMaximumWidth(cardWidth);
        connect(card, &OnlineOrderCard::clicked, this,
                [this](const QString& orderId) { openOnlineOrderDetail(this, m_services, orderId); });
        // Fills row by row: with 3 columns the fifth card has index 4 and goes to row 1, column 1.
        layout->addWidget(card, index / m_columns, index % m_columns);
        ++index;
    }
    // The row after the last card takes the spare height, so the cards stay at the top.
    layout->setRowStretch(layout->rowCount(), 1);
    m_panel->setBody(grid);
}

void OnlineOrdersScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds the cards just when the column count changes; in between, the grid layout adapts
    // their width. The empty state has no columns and needs no rebuild.
    if (!ordersOf(m_entries, m_tab).isEmpty() && columnsFor(m_panel->width() - 2 * gap) != m_columns)
        showEntries();
}
