/*
 * Runs the order page: it finds or opens the ticket, follows it through a live watch and hands
 * each snapshot to the header, the side panel, the cart bar and the bottom sheet. A tap on a
 * product goes through onProductTap(), which asks for options where needed, gets a ticket from
 * ensureTicket() and adds the line; the line then shows through the watch, not through the tap.
 * m_ticketId names the ticket being followed, and follow() must be used to change to another.
 * Coroutines may outlast the page, so they hold a QPointer to it and test it after waiting, before
 * touching its members.
 */
#include "pos/ui/OrderScreen.h"

#include "backoffice/CatalogRepository.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/TranslationEntity.h"
#include "backoffice/TranslationRepository.h"
#include "core/enums/DeviceMode.h"
#include "core/money/MoneyFormatter.h"
#include "data/LiveQuery.h"
#include "pos/TicketEditLock.h"
#include "pos/TicketService.h"
#include "pos/ui/MenuPanel.h"
#include "pos/ui/OrderPanel.h"
#include "pos/ui/ProductOptionsDialog.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"
#include "sync/SettingsStore.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs on after the screen is gone; its outcome matters to nobody.
QCoro::Task<void> cancelLeftTicket(std::shared_ptr<TicketService> tickets,
                                   QString ticketId,
                                   std::optional<QString> userId)
{
    // The parameters are taken by value and live in the coroutine's frame, so the shared pointer
    // keeps the service alive across the wait although the screen that passed it is gone.
    try {
        const Result<bool> cancelled = co_await tickets->cancelUntouchedTicket(ticketId, userId);
        Q_UNUSED(cancelled);
    } catch (...) {
        // The ticket stays open; nothing is lost.
    }
}

} // namespace

// Builds the widgets first, then sets the watches, whose callbacks write to the menu and the
// panel, and starts loading last. The watches are given `this` as their context.
OrderScreen::OrderScreen(OrderScreenServices services, OrderScreenParams params, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_params(std::move(params))
    , m_tickets(m_services.tickets)
    , m_ticketId(m_params.ticketId)
{
    setObjectName(QStringLiteral("orderScreen"));
    // Without a session m_user stays empty, and userId() then gives the service no user.
    if (const auto& session = m_services.session.session())
        m_user = session->user;
    m_waiter = m_services.device.deviceMode() == DeviceMode::waiter;

    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    buildHeader(this);
    column->addWidget(m_header);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    m_menu = new MenuPanel(
        [this](const Product& product, bool longPress) { onProductTap(product, longPress); }, this);
    body->addWidget(m_menu, 1);
    m_panel = new OrderPanel(panelActions(), this);
    m_panel->setFixedWidth(panelWidth);
    body->addWidget(m_panel);
    column->addLayout(body, 1);

    m_cartBar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_cartBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_openCart = new QPushButton(m_cartBar);
    m_openCart->setObjectName(QStringLiteral("open-cart"));
    m_openCart->setProperty("variant", "filled");
    connect(m_openCart, &QPushButton::clicked, this, &OrderScreen::openSheet);
    bar->addWidget(m_openCart, 1);
    m_cartBadge = makeLabel(QString(), TextStyle::labelMedium, m_cartBar, QFont::Bold);
    m_cartBadge->setObjectName(QStringLiteral("open-cart-badge"));
    m_cartBadge->setAlignment(Qt::AlignCenter);
    m_cartBadge->setMinimumWidth(28);
    m_cartBadge->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 14px; padding: 4px;")
            .arg(AppColors::of(this).badge.name()));
    bar->addWidget(m_cartBadge);
    column->addWidget(m_cartBar);

    QLabel* placeholder = makeLabel(
        AppLocalizations::of(parent).pick(QStringLiteral("Yükleniyor…"), QStringLiteral("Loading…")),
        TextStyle::bodyLarge, this);
    placeholder->setObjectName(QStringLiteral("order-loading"));
    placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder = placeholder;
    // Takes the same stretch as the body; applyLayout() shows the placeholder while loading and
    // the menu after it.
    column->addWidget(m_placeholder, 1);

    CatalogRepository& catalog = m_services.catalog;
    catalog.watchCategories(
        this, [this](const QList<MenuCategory>& categories) { m_menu->setCategories(categories); }, true);
    catalog.watchProducts(
        this, [this](const QList<Product>& products) { m_menu->setProducts(products); }, true);
    // m_choices stays empty until the first answer, which is how onProductTap() knows that it has
    // to read the catalog itself.
    catalog.watchProductChoices(this, [this](const ProductChoices& choices) { m_choices = choices; });
    // The menu takes product and category names in one call, but they come from two watches. Both
    // callbacks share this pair, so whichever answers passes on the latest of the other too, or an
    // empty map if that has not answered yet.
    auto names = std::make_shared<std::pair<QHash<QString, QString>, QHash<QString, QString>>>();
    TranslationRepository& translations = m_services.translations;
    const QString language = AppLocalizations::of(parent).languageCode();
    translations.watchNameTranslations(QStringLiteral("product"), language, this,
                                       [this, names](const QHash<QString, QString>& products) {
                                           names->first = products;
                                           m_productNames = products;
                                           m_menu->setNames(names->first, names->second);
                                           m_panel->setProductNames(products);
                                       });
    translations.watchNameTranslations(QStringLiteral("category"), language, this,
                                       [this, names](const QHash<QString, QString>& categories) {
                                           names->second = categories;
                                           m_menu->setNames(names->first, names->second);
                                       });
    // The options dialog's names, ready before a product is tapped.
    const std::pair<QLatin1String, QHash<QString, QString> ProductOptionNames::*> optionNames[] = {
        {translationEntity::portion, &ProductOptionNames::portions},
        {translationEntity::modifierGroup, &ProductOptionNames::groups},
        {translationEntity::modifier, &ProductOptionNames::modifiers},
    };
    // One watch for each kind of name, each writing to its own field of m_optionNames. The pointer
    // to the field is copied out of the entry, since the array is gone by the time the callback
    // runs.
    for (const auto& entry : optionNames) {
        QHash<QString, QString> ProductOptionNames::*const member = entry.second;
        translations.watchNameTranslations(
            entry.first, language, this,
            [this, member](const QHash<QString, QString>& texts) { m_optionNames.*member = texts; });
    }
    // The guest count shows only where the branch asks for it when a table is opened.
    m_services.settings.watchBoolSetting(QStringLiteral("pos.ask_guest_count"), false, this,
                                         [this](bool ask) {
                                             m_askGuestCount = ask;
                                             refreshHeader();
                                         });
    applyLayout();
    // A coroutine task runs at once up to its first wait. With no table there is none, so follow()
    // and the first showSnapshot() run inside this constructor and need every widget above.
    start();
}

// Only a ticket still followed is handed over: m_ticketId is emptied when a ticket turns out to be
// closed, so that one is not asked about again.
OrderScreen::~OrderScreen()
{
    if (m_ticketId)
        cancelLeftTicket(m_tickets, *m_ticketId, userId());
}

std::optional<QString> OrderScreen::userId() const
{
    return m_user ? std::optional(m_user->id) : std::nullopt;
}

QString OrderScreen::userName() const { return m_user ? m_user->name : QString(); }

// Loads the table's name and, unless the page was opened for a given ticket, looks for the table's
// active one. If there is none, follow() gets no id and the page shows an empty order; the ticket
// is opened with the first product.
QCoro::Task<void> OrderScreen::start()
{
    QPointer<OrderScreen> self = this;
    std::shared_ptr<TicketService> tickets = m_tickets;
    if (m_params.tableId) {
        const std::optional<QString> name = co_await tickets->tableName(m_params.tableId);
        if (!self)
            co_return;
        m_tableName = name.value_or(QString());
        if (!m_ticketId) {
            const std::optional<Ticket> active = co_await tickets->activeTicketForTable(*m_params.tableId);
            if (!self)
                co_return;
            if (active)
                m_ticketId = active->id;
        }
    }
    // The loading state ends before follow() is called, so the first snapshot lands in widgets
    // that are already laid out.
    m_loading = false;
    applyLayout();
    follow(m_ticketId);
}

// Switches the page to another ticket, or to none. The id is taken by value because callers pass
// m_ticketId itself, which is written here.
void OrderScreen::follow(std::optional<QString> ticketId)
{
    // Deleted later, not at once: the watch's own callback can lead here through
    // leaveOrderScreen() and forgetTicket(), and it must be able to return first.
    if (m_snapshotWatch)
        m_snapshotWatch->deleteLater();
    m_snapshotWatch = nullptr;
    m_ticketId = ticketId;
    if (!ticketId) {
        showSnapshot(std::nullopt);
        return;
    }
    const QString id = *ticketId;
    m_snapshotWatch =
        m_services.snapshots(id, this, [this, id](const std::optional<TicketSnapshot>& snapshot) {
            // A watch waiting for its deletion may still deliver. Its id no longer matches
            // m_ticketId, so a late snapshot of the former ticket is dropped.
            if (m_ticketId != id)
                return;
            if (!snapshot || !snapshot->isActive()) {
                // Closed, merged or cancelled here or on another device.
                if (!m_closingHere)
                    showNotice(QStringLiteral("Bu adisyon artık açık değil."),
                               QStringLiteral("This ticket is no longer open."),
                               QStringLiteral("ticket-closed"));
                // The flag covers one closing only: it holds back the notice for a ticket closed
                // from this page and is then cleared for the next.
                m_closingHere = false;
                m_snapshot.reset();
                // Emptied before leaving, so that further deliveries fail the id test above and
                // the destructor has no ticket to cancel.
                m_ticketId.reset();
                leaveOrderScreen();
                return;
            }
            showSnapshot(snapshot);
        });
}

// Each change of the ticket ends up here, as does having no ticket. The snapshot is stored first
// because refreshHeader() reads the member and not the parameter.
void OrderScreen::showSnapshot(const std::optional<TicketSnapshot>& snapshot)
{
    m_snapshot = snapshot;
    m_panel->setSnapshot(snapshot);
    if (m_sheetPanel)
        m_sheetPanel->setSnapshot(snapshot);
    refreshHeader();
    const AppLocalizations l10n = AppLocalizations::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    m_openCart->setText(l10n.pick(QStringLiteral("Mevcut Sipariş"), QStringLiteral("Current Order")) +
                        QStringLiteral(" · ") +
                        money.formatMoney(snapshot ? snapshot->remainingDue() : Money()));
    // Counts lines, not units: a single line of four units shows 1. With no lines the badge is
    // hidden.
    const qsizetype lines = snapshot ? snapshot->normalItems().size() : 0;
    m_cartBadge->setText(QString::number(lines));
    m_cartBadge->setVisible(lines > 0);
    // The snapshot has just the customer's id, so the name is fetched once and kept by id. If the
    // service knows no name, nothing is kept and the next snapshot asks again.
    if (snapshot && snapshot->ticket.customerId && !m_customerNames.contains(*snapshot->ticket.customerId)) {
        const QString customerId = *snapshot->ticket.customerId;
        QPointer<OrderScreen> self = this;
        // The lambda captures nothing and gets all it needs as parameters. Those are copied into
        // the coroutine's frame, whereas captures would be gone with the lambda object at the end
        // of this statement.
        [](QPointer<OrderScreen> screen, std::shared_ptr<TicketService> tickets,
           QString id) -> QCoro::Task<void> {
            const std::optional<QString> name = co_await tickets->customerName(id);
            if (screen && name) {
                screen->m_customerNames.insert(id, *name);
                screen->refreshHeader();
            }
        }(self, m_tickets, customerId);
    }
    // Both come last, so whatever they set off finds the stored snapshot, the panels and the
    // header up to date.
    emit snapshotShown();
    runWaitingEntry();
}

void OrderScreen::buildHeader(QWidget* host)
{
    const AppLocalizations l10n = AppLocalizations::of(host->parentWidget() ? host->parentWidget() : host);
    m_header = new QWidget(host);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_back = new QPushButton(l10n.pick(QStringLiteral("Geri"), QStringLiteral("Back")), m_header);
    m_back->setObjectName(QStringLiteral("order-back"));
    m_back->setProperty("variant", "text");
    // Shown only when the page was opened from a table or for a given ticket; a plain takeaway
    // page has no "Back".
    m_back->setVisible(hasTable() || m_params.ticketId.has_value());
    connect(m_back, &QPushButton::clicked, this, &OrderScreen::goToTables);
    row->addWidget(m_back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = makeLabel(QString(), TextStyle::headlineSmall, m_header, QFont::Bold);
    m_title->setObjectName(QStringLiteral("order-title"));
    m_subtitle = makeLabel(QString(), TextStyle::bodyMedium, m_header);
    m_subtitle->setObjectName(QStringLiteral("order-subtitle"));
    setMuted(m_subtitle);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    m_delivery = new QPushButton(m_header);
    m_delivery->setObjectName(QStringLiteral("order-delivery"));
    m_delivery->setProperty("variant", "outlined");
    m_delivery->setMaximumWidth(200);
    connect(m_delivery, &QPushButton::clicked, this, [this] { editDeliveryDetailsAction(); });
    row->addWidget(m_delivery);
    m_customer = new QPushButton(m_header);
    m_customer->setObjectName(QStringLiteral("order-customer"));
    m_customer->setProperty("variant", "outlined");
    m_customer->setMaximumWidth(160);
    connect(m_customer, &QPushButton::clicked, this, [this] { removeCustomer(); });
    row->addWidget(m_customer);
    m_actionsMenu = new QToolButton(m_header);
    m_actionsMenu->setObjectName(QStringLiteral("order-actions"));
    m_actionsMenu->setText(QStringLiteral("⋮"));
    m_actionsMenu->setToolTip(
        l10n.pick(QStringLiteral("Adisyon işlemleri"), QStringLiteral("Ticket actions")));
    m_actionsMenu->setPopupMode(QToolButton::InstantPopup);
    m_actionsMenu->setProperty("overflow", true);
    applyTextStyle(m_actionsMenu, TextStyle::titleLarge, QFont::Bold);
    row->addWidget(m_actionsMenu);
    buildActionsMenu();
}

// Derives the whole header from m_snapshot, m_tableName, m_askGuestCount and m_customerNames. They
// arrive at different times, so it is run again whenever one of them changes and must cope with
// the others still being empty.
void OrderScreen::refreshHeader()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    m_title->setText(hasTable()
                         ? l10n.pick(QStringLiteral("Masa "), QStringLiteral("Table ")) + m_tableName
                         : l10n.pick(QStringLiteral("Paket Sipariş"), QStringLiteral("Takeaway Order")));
    // Joined with dots, such as "Ticket #42 · 3 guests". The guests need a table, the branch
    // setting and a count above zero; without a snapshot the subtitle is hidden.
    QStringList subtitle;
    if (m_snapshot) {
        subtitle.append(l10n.pick(QStringLiteral("Adisyon #"), QStringLiteral("Ticket #")) +
                        m_snapshot->ticket.ticketNo);
        if (hasTable() && m_askGuestCount && m_snapshot->ticket.guestCount > 0) {
            const qint64 guests = m_snapshot->ticket.guestCount;
            subtitle.append(guests == 1 ? l10n.pick(QStringLiteral("1 Kişi"), QStringLiteral("1 guest"))
                                        : QString::number(guests) +
                                              l10n.pick(QStringLiteral(" Kişi"), QStringLiteral(" guests")));
        }
    }
    m_subtitle->setText(subtitle.join(QStringLiteral(" · ")));
    m_subtitle->setVisible(!subtitle.isEmpty());

    const bool active = m_snapshot && m_snapshot->isActive();
    m_delivery->setVisible(!hasTable());
    m_delivery->setEnabled(active);
    const QString deliveryLabel =
        l10n.pick(QStringLiteral("Teslimat bilgisi"), QStringLiteral("Delivery details"));
    // The button shows the delivery name, else the phone, else the general label. The tooltip
    // lists all the details that are filled in, including the address, which the button itself
    // never shows.
    QString label = deliveryLabel;
    QStringList tooltip{deliveryLabel};
    if (m_snapshot) {
        const Ticket& ticket = m_snapshot->ticket;
        for (const std::optional<QString>& part :
             {ticket.deliveryName, ticket.deliveryPhone, ticket.deliveryAddress}) {
            if (part && !part->isEmpty())
                tooltip.append(*part);
        }
        if (ticket.deliveryName && !ticket.deliveryName->isEmpty())
            label = *ticket.deliveryName;
        else if (ticket.deliveryPhone && !ticket.deliveryPhone->isEmpty())
            label = *ticket.deliveryPhone;
    }
    // The text is cut at 168 pixels and the button is at most 200 wide, which leaves 32 for its
    // edges; the customer button below does the same with 128 of 160.
    m_delivery->setText(m_delivery->fontMetrics().elidedText(label, Qt::ElideRight, 168));
    m_delivery->setToolTip(tooltip.join(QLatin1Char('\n')));

    const std::optional<QString> customerId = m_snapshot ? m_snapshot->ticket.customerId : std::nullopt;
    // Until the customer's name has been fetched the button stays hidden, as there is nothing to
    // write on it.
    const bool knownCustomer = customerId && m_customerNames.contains(*customerId);
    m_customer->setVisible(knownCustomer);
    m_customer->setEnabled(active);
    if (knownCustomer)
        m_customer->setText(
            m_customer->fontMetrics().elidedText(m_customerNames.value(*customerId), Qt::ElideRight, 128));
    m_actionsMenu->setVisible(active);
    refreshMenuEntries();
}

// Chooses between three states: loading, wide with the panel beside the menu, and narrow with the
// cart bar below it.
void OrderScreen::applyLayout()
{
    // The window, not the page: the shell's rail takes part of its width.
    const bool wide = window()->width() >= sideBySideWidth;
    m_placeholder->setVisible(m_loading);
    m_menu->setVisible(!m_loading);
    m_panel->setVisible(!m_loading && wide);
    m_cartBar->setVisible(!m_loading && !wide);
    // A window made wide shows the side panel, so an open sheet would show the same order twice.
    if (wide && m_sheet)
        m_sheet->close();
}

void OrderScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Shows the order in a panel of its own above the page, for narrow windows. It has the same
// callbacks as the side panel, and the second test for an open sheet keeps a double press from
// stacking two.
void OrderScreen::openSheet()
{
    if (m_sheet)
        return;
    QWidget* host = ModalOverlay::hostFor(this);
    auto* panel = new OrderPanel(panelActions(), host);
    panel->setObjectName(QStringLiteral("orderSheet"));
    // The new panel has missed the answers that came before it was made, so it is given the latest
    // names and snapshot; later snapshots reach it through m_sheetPanel.
    panel->setProductNames(m_productNames);
    panel->setSnapshot(m_snapshot);
    m_sheetPanel = panel;
    m_sheet = new ModalOverlay(host, ModalOverlay::Placement::bottomSheet, panel, host->width());
    connect(m_sheet, &ModalOverlay::backdropPressed, m_sheet, &ModalOverlay::close);
    connect(m_sheet, &ModalOverlay::escapePressed, m_sheet, &ModalOverlay::close);
}

void OrderScreen::forgetTicket() { follow(std::nullopt); }

void OrderScreen::goToTables()
{
    if (AppRouter* router = AppRouter::of(this))
        router->go(QStringLiteral("/tables"));
}

// Where it goes depends on how the page was opened: from a table, back to the tables; for a given
// ticket without a table, on to the sales page; otherwise it stays here with an empty order, ready
// for the next takeaway.
void OrderScreen::leaveOrderScreen()
{
    // Must come before forgetTicket(), which reaches runWaitingEntry() by way of showSnapshot():
    // an entry meant for the old ticket has no place on the next.
    m_waitingEntry = nullptr;
    if (m_sheet)
        m_sheet->close();
    if (hasTable()) {
        goToTables();
        return;
    }
    forgetTicket();
    if (m_params.ticketId) {
        // Cleared so that the page counts as a plain takeaway page from here on.
        m_params.ticketId.reset();
        if (AppRouter* router = AppRouter::of(this))
            router->go(QStringLiteral("/sales"));
    }
}

void OrderScreen::showRefusal(const UserError& error)
{
    SnackBar::show(this, error.text(AppLocalizations::of(this).language()), std::nullopt,
                   QStringLiteral("order-refusal"));
}

void OrderScreen::showNotice(const QString& turkish, const QString& english, const QString& key)
{
    SnackBar::show(this, AppLocalizations::of(this).pick(turkish, english), std::nullopt, key);
}

// The translated name, or the stored one if the language has none for this product.
QString OrderScreen::displayName(const QString& productId, const QString& stored) const
{
    return m_productNames.value(productId, stored);
}

// Gives the id of the followed ticket, opening one if need be, or nothing if that was refused or
// the page is gone. Quick taps share a single opening: with three taps on an empty order the first
// opens the ticket, the other two wait for openingFinished and then use the same id.
QCoro::Task<std::optional<QString>> OrderScreen::ensureTicket()
{
    QPointer<OrderScreen> self = this;
    if (m_ticketId)
        co_return std::optional<QString>(m_ticketId); // a copy: GCC moves from a returned member
    if (m_opening) {
        co_await qCoro(this, &OrderScreen::openingFinished);
        if (!self)
            co_return std::nullopt;
        co_return std::optional<QString>(m_ticketId); // a copy: GCC moves from a returned member
    }
    m_opening = true;
    std::shared_ptr<TicketService> tickets = m_tickets;
    // A table's ticket carries the guests and the table; a takeaway ticket has neither.
    QCoro::Task<Result<QString>> opening =
        hasTable() ? tickets->openTicket(TicketType::dineIn, userId(), m_params.guests, m_params.tableId)
                   : tickets->openTicket(TicketType::takeaway, userId());
    const Result<QString> opened = co_await std::move(opening);
    if (!self)
        co_return std::nullopt;
    // Cleared after a refusal too, so that the next tap can try again.
    m_opening = false;
    if (opened.ok()) {
        const QString newId = opened.value();
        // follow() sets m_ticketId at once, so it has to run before openingFinished is emitted:
        // the waiting taps read the id from there.
        follow(newId);
    } else {
        showRefusal(opened.error());
        runWaitingEntry();
    }
    // Emitted on failure as well, or the waiting taps would never go on. They then find no id and
    // stop without a notice of their own.
    emit openingFinished();
    co_return std::optional<QString>(m_ticketId);
}

// The product is taken by value, since the menu's reference need not last through the waits below.
QCoro::Task<void> OrderScreen::onProductTap(Product product, bool longPress)
{
    QPointer<OrderScreen> self = this;
    CatalogRepository& catalog = m_services.catalog;
    // The menu's portions and options are known from the live watch; read them only before it
    // first answered.
    QList<ProductPortion> portions;
    bool hasGroups = false;
    if (m_choices) {
        portions = m_choices->portions.value(product.id);
        hasGroups = m_choices->withGroups.contains(product.id);
    } else {
        portions = co_await catalog.portionsOfProduct(product.id);
        const QStringList groups = co_await catalog.modifierGroupIdsOfProduct(product.id);
        if (!self)
            co_return;
        hasGroups = !groups.isEmpty();
    }
    const QString name = displayName(product.id, product.name);
    // Plain locals between the awaits: GCC keeps no temporary of a co_await expression alive.
    ProductOptionsResult choice{{}, QString(), std::nullopt, Quantity::fromUnits(1)};
    // The dialog opens on a long press, or when there is something to choose. A plain tap on a
    // product with one portion and no modifier groups adds one unit of that portion at once; with
    // no portions the choice stays without one.
    if (longPress || portions.size() > 1 || hasGroups) {
        QCoro::Task<std::optional<ProductOptionsResult>> asking =
            showProductOptions(this, catalog, product, name, m_optionNames);
        const std::optional<ProductOptionsResult> picked = co_await std::move(asking);
        if (!self || !picked)
            co_return;
        choice = *picked;
    } else if (!portions.isEmpty()) {
        choice.portion = portions.first();
    }
    // Asked for only after the choice is made, so closing the dialog without picking opens no
    // ticket.
    const std::optional<QString> ticketId = co_await ensureTicket();
    if (!self || !ticketId)
        co_return;
    std::shared_ptr<TicketService> tickets = m_tickets;
    // Trimming serves only to spot a blank note: one of spaces alone becomes no note, any other is
    // passed on as it was typed.
    const std::optional<QString> note =
        choice.note.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(choice.note);
    QCoro::Task<Result<QString>> adding = tickets->addCartItem(choice.portion, product, *ticketId, userId(),
                                                               note, choice.quantity, choice.modifiers);
    const Result<QString> added = co_await std::move(adding);
    // Success needs no step here, since the new line comes back with the ticket's next snapshot.
    // The item is still added if the page has gone in the meantime; only the refusal then goes
    // unshown.
    if (self && !added.ok())
        showRefusal(added.error());
}
