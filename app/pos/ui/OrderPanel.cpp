/*
 * Builds the order panel's widgets once, then refills them from the stored snapshot. The setters
 * store what they are given and run refresh(), which redoes the lines, the sums and the buttons in
 * that order. Presses leave through the OrderPanelActions callbacks; nothing here changes the
 * ticket, so a press shows its effect once a new snapshot is set. Scrolling and resizing go
 * through showView() instead, which only tells the line list which part of it can be seen.
 */
#include "pos/ui/OrderPanel.h"

#include "pos/ui/OrderLineList.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlatScrollBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The Expanding policy lets the buttons of one row share its width, while their height stays
// fixed. The key becomes the object name; the caller sets the text and connects the press.
QPushButton* panelButton(const QString& key, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(key);
    button->setProperty("variant", variant);
    button->setMinimumWidth(0);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The labels set here and the money format are fixed for the panel's life; those set in showSums()
// and showButtons() are picked anew on each refresh.
OrderPanel::OrderPanel(OrderPanelActions actions, QWidget* parent)
    : QFrame(parent)
    , m_actions(std::move(actions))
    , m_money(MoneyFormatter::forLocale(AppLocalizations::of(parent).locale()))
{
    setObjectName(QStringLiteral("orderPanel"));
    setProperty("card", true);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(l10n.pick(QStringLiteral("Mevcut Sipariş"), QStringLiteral("Current Order")),
                                TextStyle::titleLarge, this, QFont::Bold),
                      1);
    m_discount = panelButton(QStringLiteral("order-discount"), "text", this);
    m_discount->setText(l10n.pick(QStringLiteral("İndirim"), QStringLiteral("Discount")));
    // Overrides the Expanding policy of panelButton(), so the title takes the rest of the header
    // row.
    m_discount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_discount, &QPushButton::clicked, this, [this] {
        if (m_actions.onDiscount)
            m_actions.onDiscount();
    });
    header->addWidget(m_discount);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This must come before the connection below: the scroll area deletes the bar it had, and a
    // connection made to that one would go with it.
    scroll->setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, scroll));
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &OrderPanel::showView);
    // A resized viewport shows more or fewer lines without the scroll value having to change, so
    // its resize events are watched as well.
    scroll->viewport()->installEventFilter(this);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("order-lines"));
    // A line added below grows the list: only the new part is painted, not the lines in view.
    list->setAttribute(Qt::WA_StaticContents);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_lines = new OrderLineList(list);
    listColumn->addWidget(m_lines);
    m_empty = new EmptyState(AppIcon::fastfood,
                             l10n.pick(QStringLiteral("Sepet boş"), QStringLiteral("Cart is empty")),
                             l10n.pick(QStringLiteral("Eklemek için bir ürüne dokunun."),
                                       QStringLiteral("Tap a product to add it.")),
                             nullptr, list);
    listColumn->addWidget(m_empty);
    // Takes up the spare height, so a short order stays at the top.
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    column->addWidget(makeDivider(this));
    auto* sums = new QVBoxLayout;
    sums->setSpacing(4);
    column->addLayout(sums);
    // The rows appear in the order of these calls.
    m_subtotal = addSum(sums);
    m_discountSum = addSum(sums);
    m_vat = addSum(sums);
    m_paid = addSum(sums);
    m_due = addSum(sums, true);

    // The lambda keeps its own copy of the callback, as the reference ends with the call. The test
    // inside matters because calling an empty std::function throws.
    auto connectButton = [this](QPushButton* button, const std::function<void()>& action) {
        connect(button, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
    };
    auto* first = new QHBoxLayout;
    m_deliverySend = panelButton(QStringLiteral("order-delivery-send"), "filled", this);
    m_deliverySend->setText(l10n.pick(QStringLiteral("Paket Gönder"), QStringLiteral("Send Delivery")));
    connectButton(m_deliverySend, m_actions.onSendDelivery);
    m_send =
        panelButton(QStringLiteral("order-send"), m_actions.onSendDelivery ? "outlined" : "filled", this);
    m_send->setText(l10n.pick(QStringLiteral("Mutfağa Gönder"), QStringLiteral("Send to Kitchen")));
    connectButton(m_send, m_actions.onSendToKitchen);
    m_bill = panelButton(QStringLiteral("order-bill"), "outlined", this);
    m_bill->setCheckable(true);
    connectButton(m_bill, m_actions.onRequestBill);
    m_deliverySend->setVisible(bool(m_actions.onSendDelivery));
    // "Send Delivery" takes a row of its own, so that no label of the 400 wide panel is cut.
    column->addWidget(m_deliverySend);
    first->addWidget(m_send);
    first->addWidget(m_bill);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    m_pay = panelButton(QStringLiteral("order-pay"), "filled", this);
    m_pay->setText(l10n.pick(QStringLiteral("Ödeme Al"), QStringLiteral("Pay Now")));
    connectButton(m_pay, m_actions.onPay);
    m_home = panelButton(QStringLiteral("order-home"), "filled", this);
    m_home->setText(l10n.pick(QStringLiteral("Ana ekrana dön"), QStringLiteral("Back to tables")));
    connectButton(m_home, m_actions.onBackToTables);
    m_print = panelButton(QStringLiteral("order-print"), "outlined", this);
    m_print->setText(l10n.pick(QStringLiteral("Adisyon Yazdır"), QStringLiteral("Print Bill")));
    connectButton(m_print, m_actions.onPrintBill);
    // Exactly one of these two is visible: with onBackToTables set, "Back to tables" takes the
    // place of "Pay Now".
    m_pay->setVisible(!m_actions.onBackToTables);
    m_home->setVisible(bool(m_actions.onBackToTables));
    second->addWidget(m_pay);
    second->addWidget(m_home);
    second->addWidget(m_print);
    column->addLayout(second);

    // Comes last, since it writes to the widgets made above. With no snapshot yet it shows the
    // empty cart and zero sums.
    refresh();
}

// The shown name is part of a line's look, so a changed translation gives new tiles to just the
// lines it touches. An equal map is dropped before any work is done.
void OrderPanel::setProductNames(const QHash<QString, QString>& names)
{
    if (names == m_names)
        return;
    m_names = names;
    refresh();
}

void OrderPanel::setSnapshot(const std::optional<TicketSnapshot>& snapshot)
{
    m_snapshot = snapshot;
    refresh();
}

// The order counts: showButtons() takes "has lines" from m_tiles, which showLines() has just
// brought up to date.
void OrderPanel::refresh()
{
    showLines();
    showSums();
    showButtons();
}

QString OrderPanel::displayName(const TicketItem& line) const
{
    return m_names.value(line.productId, line.productNameSnapshot);
}

OrderPanel::SumRow OrderPanel::addSum(QVBoxLayout* sums, bool large)
{
    auto* row = new QHBoxLayout;
    const TextStyle style = large ? TextStyle::titleLarge : TextStyle::bodyMedium;
    QLabel* name = makeLabel(QString(), style, this, large ? QFont::Bold : -1);
    QLabel* amount = makeLabel(QString(), style, this, large ? QFont::ExtraBold : QFont::Medium);
    amount->setObjectName(large ? QStringLiteral("order-due") : QString());
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(name, 1);
    row->addWidget(amount);
    sums->addLayout(row);
    return {name, amount};
}

// No value hides the whole row, name and amount alike; the old texts stay in the hidden labels
// until a value comes again.
void OrderPanel::showSum(const SumRow& row, const QString& label, const std::optional<QString>& value)
{
    row.name->setVisible(value.has_value());
    row.amount->setVisible(value.has_value());
    if (!value)
        return;
    row.name->setText(label);
    row.amount->setText(*value);
}

OrderLineTile* OrderPanel::makeTile(const TicketItem& line, OrderLineLook look)
{
    // The tile keeps only the line's id. It may outlive many snapshots while its look stays the
    // same, so each press looks the line up in the current one and does nothing if it is gone. The
    // line is returned as a copy, so that a callback which sets a new snapshot doesn't pull it
    // away while in use.
    const QString id = line.id;
    auto liveLine = [this, id]() -> std::optional<TicketItem> {
        const TicketItem* live = m_snapshot ? m_snapshot->item(id) : nullptr;
        return live ? std::optional<TicketItem>(*live) : std::nullopt;
    };
    auto* tile = new OrderLineTile(
        std::move(look),
        [this, liveLine] {
            if (const std::optional<TicketItem> live = liveLine(); live && m_actions.onLineTapped)
                m_actions.onLineTapped(*live);
        },
        [this, liveLine](int units) {
            if (const std::optional<TicketItem> live = liveLine(); live && m_actions.onQuantityChanged)
                m_actions.onQuantityChanged(*live, units);
        },
        m_lines);
    tile->setObjectName(QStringLiteral("line-") + line.productNameSnapshot);
    return tile;
}

// Matches the tiles to the snapshot in two passes: first the tiles whose line is gone are dropped,
// then each line keeps, gets or swaps its tile.
void OrderPanel::showLines()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QList<TicketItem> lines = m_snapshot ? m_snapshot->normalItems() : QList<TicketItem>{};
    // Correction lines grouped by the id of the line they correct. The pointers lead into
    // m_snapshot->items, so they hold only while the snapshot is left alone, as it is throughout
    // this method.
    QHash<QString, QList<const TicketItem*>> corrections;
    QSet<QString> shown;
    if (m_snapshot) {
        for (const TicketItem& item : m_snapshot->items) {
            if (item.sourceItemId)
                corrections[*item.sourceItemId].append(&item);
        }
    }
    for (const TicketItem& line : lines)
        shown.insert(line.id);

    // Tiles of lines that went.
    for (auto tile = m_tiles.begin(); tile != m_tiles.end();) {
        if (shown.contains(tile.key())) {
            ++tile;
            continue;
        }
        (*tile)->hide();
        (*tile)->deleteLater(); // later: the tap that led here may still be running in it
        // erase() returns the entry after the removed one, so only a kept tile moves the iterator
        // on by itself.
        tile = m_tiles.erase(tile);
    }
    // New lines get a tile, changed ones a new tile in place of the old, the others stay as they are.
    QList<OrderLineTile*> ordered;
    // The hash has no order of its own, so the tiles are collected here in the order of the
    // snapshot's lines.
    ordered.reserve(lines.size());
    for (const TicketItem& line : lines) {
        // Without a snapshot `lines` is empty, so the loop body, which dereferences it, doesn't
        // run.
        OrderLineLook look = OrderLineLook::of(*m_snapshot, line, corrections.value(line.id),
                                               displayName(line), m_money, l10n);
        auto tile = m_tiles.find(line.id);
        if (tile == m_tiles.end()) {
            // insert() gives back the new entry's iterator, so `*tile` below is the right tile
            // whether it was found, made or swapped.
            tile = m_tiles.insert(line.id, makeTile(line, std::move(look)));
        } else if ((*tile)->look() != look) {
            (*tile)->hide();
            (*tile)->deleteLater();
            *tile = makeTile(line, std::move(look));
        }
        ordered.append(*tile);
    }
    m_lines->setTiles(std::move(ordered));
    m_empty->setVisible(lines.isEmpty());
}

// Tells the list which part of it is in view.
void OrderPanel::showView()
{
    // The viewport's corner in the list's own coordinates: scrolled down by 300 in a viewport 500
    // high, the part in view starts at y 300 and is 500 high. mapFrom() needs the viewport to be
    // an ancestor of the list, which setWidget() saw to.
    const QWidget* viewport = m_scroll->viewport();
    m_lines->setView(QRect(m_lines->mapFrom(viewport, QPoint(0, 0)), viewport->size()));
}

bool OrderPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        showView();
    // The event is passed on in either case; the filter only listens.
    return QFrame::eventFilter(watched, event);
}

void OrderPanel::showSums()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const Money paid = m_snapshot ? m_snapshot->paidTotal() : Money();
    const Money due = m_snapshot ? m_snapshot->remainingDue() : Money();
    Money vat;
    if (m_snapshot) {
        // The tax is kept per rate, and the panel shows one sum: 10.00 at one rate and 2.00 at
        // another give 12.00.
        for (const auto& [rate, breakdown] : m_snapshot->totals.taxByRate)
            vat = vat.plus(breakdown.tax());
    }
    showSum(m_subtotal, l10n.pick(QStringLiteral("Ara toplam"), QStringLiteral("Subtotal")),
            m_money.formatMoney(m_snapshot ? m_snapshot->totals.subtotal : Money()));
    // True only with a snapshot, which is why the amount below can be read without a further test.
    // A discount of zero hides the row.
    const bool discounted = m_snapshot && m_snapshot->totals.discountTotal.amountMinor() > 0;
    showSum(m_discountSum, l10n.pick(QStringLiteral("İndirim"), QStringLiteral("Discount")),
            discounted
                ? std::optional(QStringLiteral("−") + m_money.formatMoney(m_snapshot->totals.discountTotal))
                : std::nullopt);
    showSum(m_vat, l10n.pick(QStringLiteral("KDV"), QStringLiteral("VAT")), m_money.formatMoney(vat));
    showSum(m_paid, l10n.pick(QStringLiteral("Ödenen"), QStringLiteral("Paid")),
            paid.amountMinor() > 0 ? std::optional(m_money.formatMoney(paid)) : std::nullopt);
    // Once something is paid, the last row reads "Remaining" and the "Paid" row appears above it;
    // before that it reads "Total Amount".
    showSum(m_due,
            paid.amountMinor() > 0
                ? l10n.pick(QStringLiteral("Kalan"), QStringLiteral("Remaining"))
                : l10n.pick(QStringLiteral("Toplam Tutar"), QStringLiteral("Total Amount")),
            m_money.formatMoney(due));
}

// A button is enabled only when the ticket gives it something to do and the screen has set its
// callback.
void OrderPanel::showButtons()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const Money due = m_snapshot ? m_snapshot->remainingDue() : Money();
    const bool hasLines = !m_tiles.isEmpty();
    const bool hasUnsent = m_snapshot && !m_snapshot->unsentItems().isEmpty();
    const bool requested = m_snapshot && m_snapshot->status() == TicketStatus::billRequested;
    m_discount->setVisible(m_snapshot.has_value());
    m_deliverySend->setEnabled(hasLines && m_actions.onSendDelivery);
    m_send->setEnabled(hasUnsent && m_actions.onSendToKitchen);
    m_bill->setEnabled(hasLines && m_actions.onRequestBill);
    // The button is checkable, so a click flips its check at once; this sets it back to what the
    // ticket's status says.
    m_bill->setChecked(requested);
    m_bill->setText(
        requested ? l10n.pick(QStringLiteral("Hesap isteğini geri al"), QStringLiteral("Cancel bill request"))
                  : l10n.pick(QStringLiteral("Hesap İste"), QStringLiteral("Request Bill")));
    // A ticket with nothing left to pay can't be paid again, even though it has lines.
    m_pay->setEnabled(due.amountMinor() > 0 && m_actions.onPay);
    m_print->setEnabled(hasLines && m_actions.onPrintBill);
}
