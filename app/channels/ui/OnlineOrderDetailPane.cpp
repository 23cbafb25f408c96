/*
 * Draws one order as a column of widgets and runs the staff's actions on it. The orders' live
 * query fills m_entry, and redraw() throws the old widgets away and builds new ones from m_entry
 * and the choices kept in members: preparation time, reason step, chosen reason and busy flag.
 * Handlers therefore change a member and call redraw() rather than adjust a widget. Buttons that
 * change the order go through run(), a coroutine that may finish after the pane is gone, so it
 * takes what it needs before it waits.
 */
#include "channels/ui/OnlineOrderDetailPane.h"

#include "backoffice/Permission.h"
#include "backoffice/StaffSessionNotifier.h"
#include "channels/OnlineOrderApi.h"
#include "channels/ui/OrderStatusStyle.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "core/money/MoneyFormatter.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppRouter.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"
#include "sync/cloud/CloudClient.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Minutes offered as chips while an order is new. defaultPrepMinutes (20) has to stay in this
// list, or an order without a time of its own would show no chip selected.
const QList<int> prepChoices{10, 15, 20, 30, 45, 60};

QLabel* wrapped(const QString& text, TextStyle style, QWidget* parent)
{
    QLabel* label = makeLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// m_reasons starts with the built-in codes, so the reason step has choices while the cloud's list
// is loading and when there is no service or cloud client to ask.
OnlineOrderDetailPane::OnlineOrderDetailPane(OnlineOrdersServices services, QString orderId, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_orderId(std::move(orderId))
    , m_reasons(builtInRejectReasons())
{
    setObjectName(QStringLiteral("online-order-detail"));
    // redraw() adds to m_layout, so the layout has to exist before the query and the loading below
    // can lead there.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_services.orders.watchOnlineOrders(this, [this](const QList<OnlineOrderEntry>& entries) {
        // Clearing first means that an order missing from the new list leaves an empty pane
        // instead of its last known state.
        m_entry.reset();
        for (const OnlineOrderEntry& entry : entries) {
            if (entry.order.id() == m_orderId)
                m_entry = entry;
        }
        redraw();
    });
    detachTask(loadReasons());
}

QCoro::Task<void> OnlineOrderDetailPane::loadReasons()
{
    // The fetch may outlast the pane. A QPointer turns null when its widget is destroyed, so it is
    // tested after the wait and before a member is touched.
    QPointer<OnlineOrderDetailPane> self(this);
    if (!m_services.onlineOrders())
        co_return;
    // The client is a local of the coroutine, so it lives in the coroutine's frame until the fetch
    // has ended.
    std::unique_ptr<CloudClient> cloud = m_services.cloud();
    if (!cloud)
        co_return;
    auto loading = fetchRejectReasons(*cloud);
    const QList<std::pair<QString, QString>> reasons = co_await std::move(loading);
    if (!self)
        co_return;
    // The fetched codes replace the built-in ones. The labels that come with them are dropped;
    // addActions() gets the text for a code from rejectReasonLabel().
    m_reasons.clear();
    for (const auto& [code, label] : reasons)
        m_reasons.append(code);
    redraw();
}

// The whole display hangs on one widget, m_content, so deleting it takes the labels, buttons,
// layouts and their connections along. Don't keep a widget built here in a member: the next change
// of the order deletes it. On the first call m_content is null and the delete does nothing.
void OnlineOrderDetailPane::redraw()
{
    delete m_content;
    m_content = new QWidget(this);
    m_layout->addWidget(m_content);
    // The order has not arrived yet or has left the list: the new m_content stays empty.
    if (!m_entry)
        return;
    // A reference into m_entry, good for this call since nothing below replaces the entry. The
    // click handlers take copies instead, because a later delivery of the query can replace it.
    const OnlineOrderMessage& order = m_entry->order;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto errorLine = [&](const QString& text) {
        QLabel* line = wrapped(text, TextStyle::bodySmall, m_content);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error().name()));
        layout->addWidget(line);
    };

    auto* header = new QHBoxLayout;
    header->addWidget(wrapped(orderTitle(order), TextStyle::titleMedium, m_content), 1);
    header->addWidget(new OrderStatusChip(order.status(), m_content));
    layout->addLayout(header);
    // The notices from here on are tested one by one, so an order can carry several at once, such
    // as a waiting action together with a platform error.
    if (order.pendingActionCount() > 0)
        layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Buluta gönderilmeyi bekliyor"),
                                              QStringLiteral("Waiting to be sent to the cloud")),
                                    TextStyle::bodySmall, m_content));
    if (order.platformError())
        errorLine(l10n.pick(QStringLiteral("Platforma iletilemedi"),
                            QStringLiteral("Could not reach the platform")) +
                  QStringLiteral(": ") + *order.platformError());
    if (m_entry->needsAttention)
        errorLine(l10n.pick(
            QStringLiteral("Platformda iptal edildi ama adisyonda ödeme var: adisyonu elle kapatın."),
            QStringLiteral("Cancelled on the platform but the ticket holds a payment: settle the "
                           "ticket by hand.")));
    if (order.rejectReason())
        layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Ret nedeni"), QStringLiteral("Reject reason")) +
                                        QStringLiteral(": ") + rejectReasonLabel(*order.rejectReason(), l10n),
                                    TextStyle::bodyMedium, m_content));

    layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Müşteri"), QStringLiteral("Customer")),
                                TextStyle::titleSmall, m_content));
    // The order of this list is the order on screen: name, phone, place, customer's note, order's
    // note. A pickup order shows the word for pickup in the address's place, whether or not it has
    // an address.
    QList<std::optional<QString>> customer{order.customerName(), order.customerPhone()};
    customer.append(order.isPickup() ? std::optional<QString>(
                                           l10n.pick(QStringLiteral("Gel-al"), QStringLiteral("Pickup")))
                                     : order.customerAddress());
    customer.append({order.customerNote(), order.note()});
    for (const std::optional<QString>& line : customer) {
        // Unset details take no line at all.
        if (line)
            layout->addWidget(wrapped(*line, TextStyle::bodyMedium, m_content));
    }

    layout->addWidget(makeDivider(m_content));
    layout->addWidget(makeLabel(l10n.pick(QStringLiteral("Ürünler"), QStringLiteral("Items")),
                                TextStyle::titleSmall, m_content));
    auto* items = new QGridLayout;
    items->setColumnStretch(1, 1);
    int row = 0;
    for (const OnlineOrderItem& item : order.items()) {
        items->addWidget(
            makeLabel(QString::number(item.quantity) + QLatin1Char('x'), TextStyle::bodyMedium, m_content),
            row, 0, Qt::AlignTop);
        // One label holds the product and what belongs to it, a line each, so quantity and price
        // align with the first line. An item with two options and a note gives four lines: name,
        // "+ " option, "+ " option, note.
        QStringList lines{item.productName.value_or(item.name)};
        for (const OnlineOrderOption& option : item.options)
            lines.append(QStringLiteral("+ ") + option.name);
        if (item.note)
            lines.append(*item.note);
        items->addWidget(wrapped(lines.join(QLatin1Char('\n')), TextStyle::bodyMedium, m_content), row, 1);
        // The item's own total is printed as it comes; the quantity is not multiplied in here.
        items->addWidget(makeLabel(money.formatMoney(Money(item.total)), TextStyle::bodyMedium, m_content),
                         row, 2, Qt::AlignTop | Qt::AlignRight);
        ++row;
    }
    layout->addLayout(items);

    layout->addWidget(makeDivider(m_content));
    auto* totals = new QGridLayout;
    totals->setColumnStretch(0, 1);
    auto total = [&](const QString& label, const QString& value, bool strong = false) {
        // Read once, before the first cell is added: adding the label makes the grid grow, and a
        // second rowCount() would put the value one row lower than its label. An empty QGridLayout
        // already counts one row, so the subtotal lands in row 1 and the next line in row 2.
        const int line = totals->rowCount();
        totals->addWidget(makeLabel(label, strong ? TextStyle::titleSmall : TextStyle::bodyMedium, m_content),
                          line, 0);
        totals->addWidget(makeLabel(value, strong ? TextStyle::titleSmall : TextStyle::bodyMedium, m_content),
                          line, 1, Qt::AlignRight);
    };
    total(l10n.pick(QStringLiteral("Ara toplam"), QStringLiteral("Subtotal")),
          money.formatMoney(Money(order.subtotal())));
    if (order.deliveryFee() > 0)
        total(l10n.pick(QStringLiteral("Teslimat ücreti"), QStringLiteral("Delivery fee")),
              money.formatMoney(Money(order.deliveryFee())));
    // The discount is held as a positive amount, so the minus sign is added for display.
    if (order.discount() > 0)
        total(l10n.pick(QStringLiteral("Platform indirimi"), QStringLiteral("Platform discount")),
              QStringLiteral("-") + money.formatMoney(Money(order.discount())));
    // The order's own figure, not a sum of the lines above.
    total(l10n.pick(QStringLiteral("Toplam"), QStringLiteral("Total")),
          money.formatMoney(Money(order.total())), true);
    total(l10n.pick(QStringLiteral("Ödeme"), QStringLiteral("Payment")),
          orderPaymentLabel(order.paymentType(), l10n));
    layout->addLayout(totals);

    if (order.ticketId()) {
        QPushButton* open =
            makeActionButton(l10n.pick(QStringLiteral("Adisyonu aç"), QStringLiteral("Open ticket")),
                             QStringLiteral("online-open-ticket"), QStringLiteral("outlined"), m_content);
        // The ticket id is copied into the handler, so the click does not depend on what m_entry
        // holds by then.
        connect(open, &QPushButton::clicked, this, [this, ticketId = *order.ticketId()] {
            if (AppRouter* router = AppRouter::of(this))
                router->go(QStringLiteral("/sales/") + ticketId);
        });
        layout->addWidget(open);
    }
    // Both conditions are read again on each redraw. Without them the pane is for viewing, though
    // the button to the ticket above remains.
    const bool manages = m_services.onlineOrders() &&
                         sessionHasPermission(m_services.session.session(), Permission::onlineOrdersManage);
    if (manages)
        addActions(*m_entry);
    layout->addStretch();
}

// Adds the buttons below what redraw() has drawn. It shows one of two faces: with m_reasonAction
// set, the reasons with back and confirm; otherwise the preparation time, the forward steps, and
// reject or cancel. The entry must be the one being drawn, since its id goes into the handlers.
void OnlineOrderDetailPane::addActions(const OnlineOrderEntry& entry)
{
    const OnlineOrderMessage& order = entry.order;
    const AppLocalizations l10n = AppLocalizations::of(this);
    // The cast relies on redraw() having given m_content a QVBoxLayout, so this must not be called
    // before that.
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    OnlineOrderRepository& repository = m_services.orders;
    const QString id = order.id();

    // Placed before the test for next steps, so an order with no step left can still have its
    // refused action sent again.
    if (entry.failedActionCount > 0) {
        QPushButton* retry =
            makeActionButton(l10n.pick(QStringLiteral("Reddedilen işlemi yeniden gönder"),
                                       QStringLiteral("Send the refused action again")),
                             QStringLiteral("online-retry"), QStringLiteral("outlined"), m_content);
        retry->setEnabled(!m_busy);
        connect(retry, &QPushButton::clicked, this, [this, &repository, id] {
            // No Result of the retry is looked at, so this path counts as done unless an exception
            // reaches run().
            detachTask(run(
                [&repository, id]() -> QCoro::Task<Result<void>> {
                    co_await repository.retryFailedActions(id);
                    co_return Result<void>();
                },
                std::nullopt));
        });
        layout->addWidget(retry);
    }

    // No further status can be reached from here, so there is nothing more to offer.
    const QStringList next = nextOrderStatuses(order.status(), order.isPickup());
    if (next.isEmpty())
        return;
    // The row for the preparation times. It is a child of m_content from the start, so the paths
    // that don't put it in the layout delete it; otherwise it would remain as a stray widget
    // outside the layout.
    auto* chips = new QWidget(m_content);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);

    // Set by the reject or cancel button further down. While it is set, the return at the end of
    // this block keeps the other actions off the pane.
    if (m_reasonAction) {
        const bool cancelling = *m_reasonAction == onlineStatus::cancelled;
        layout->addWidget(makeLabel(
            cancelling ? l10n.pick(QStringLiteral("İptal nedeni"), QStringLiteral("Cancellation reason"))
                       : l10n.pick(QStringLiteral("Ret nedeni"), QStringLiteral("Reject reason")),
            TextStyle::titleSmall, m_content));
        auto* reasons = new QGridLayout;
        int index = 0;
        for (const QString& code : std::as_const(m_reasons)) {
            // m_reasonCode is compared as an optional: while unset it equals no code and no chip
            // is selected.
            auto* chip =
                new ChipButton(rejectReasonLabel(code, l10n), m_reasonCode == code, std::nullopt, m_content);
            chip->setObjectName(QStringLiteral("reason-") + code);
            connect(chip, &ChipButton::clicked, this, [this, code] {
                m_reasonCode = code;
                redraw();
            });
            // Two to a row: the fifth reason has index 4 and goes to row 2, column 0.
            reasons->addWidget(chip, index / 2, index % 2);
            ++index;
        }
        layout->addLayout(reasons);
        auto* buttons = new QHBoxLayout;
        QPushButton* back =
            makeActionButton(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel")),
                             QStringLiteral("online-reason-back"), QStringLiteral("outlined"), m_content);
        QPushButton* confirm = makeActionButton(orderActionLabel(*m_reasonAction, l10n),
                                                cancelling ? QStringLiteral("online-confirm-cancel")
                                                           : QStringLiteral("online-confirm-reject"),
                                                QStringLiteral("danger"), m_content);
        back->setEnabled(!m_busy);
        // Confirm stays disabled until a reason is picked. The handler below relies on this when
        // it reads *m_reasonCode without a test.
        confirm->setEnabled(!m_busy && m_reasonCode.has_value());
        connect(back, &QPushButton::clicked, this, [this] {
            // The picked code may stay behind here, because the button that opens the reason step
            // clears it.
            m_reasonAction.reset();
            redraw();
        });
        connect(confirm, &QPushButton::clicked, this, [this, &repository, id] {
            // Status and body are copied out first: run() clears m_reasonAction when the action
            // succeeds, and the action must not read members of a pane that may be gone.
            const QString status = *m_reasonAction;
            const QJsonObject body{{QStringLiteral("reason_code"), *m_reasonCode}};
            detachTask(
                run([&repository, id, status, body] { return repository.applyOrderAction(id, status, body); },
                    std::nullopt));
        });
        buttons->addWidget(back, 1);
        buttons->addWidget(confirm, 1);
        layout->addLayout(buttons);
        delete chips;
        return;
    }

    // The staff's pick wins, then the time stored with the order, then 20. With no pick and a
    // stored time of 25, accepting sends 25 although no chip is selected, as 25 is not among the
    // choices.
    const int minutes = m_prepMinutes.value_or(int(order.prepMinutes().value_or(defaultPrepMinutes)));
    if (order.status() == onlineStatus::received) {
        layout->addWidget(
            makeLabel(l10n.pick(QStringLiteral("Hazırlık süresi"), QStringLiteral("Preparation time")),
                      TextStyle::titleSmall, m_content));
        for (int choice : prepChoices) {
            auto* chip = new ChipButton(l10n.pick(QString::number(choice) + QStringLiteral(" dk"),
                                                  QString::number(choice) + QStringLiteral(" min")),
                                        choice == minutes, std::nullopt, chips);
            chip->setObjectName(QStringLiteral("prep-%1").arg(choice));
            connect(chip, &ChipButton::clicked, this, [this, choice] {
                // The redraw also builds a new accept button, and that is how the pick reaches its
                // handler, which holds the minutes as a copy.
                m_prepMinutes = choice;
                redraw();
            });
            chipRow->addWidget(chip);
        }
        chipRow->addStretch();
        layout->addWidget(chips);
    } else {
        delete chips;
    }

    auto* actions = new QGridLayout;
    int index = 0;
    for (const QString& status : next) {
        // Reject and cancel need a reason and are drawn below. Skipping them before index moves on
        // leaves no hole in the grid.
        if (status == onlineStatus::rejected || status == onlineStatus::cancelled)
            continue;
        QPushButton* act =
            makeActionButton(orderActionLabel(status, l10n), QStringLiteral("online-") + status,
                             QStringLiteral("filled"), m_content);
        act->setEnabled(!m_busy);
        connect(act, &QPushButton::clicked, this, [this, &repository, id, status, minutes] {
            // Steps after acceptance need no details, so they go out with an empty body and no
            // message on success. Accepting takes its own path below.
            if (status != onlineStatus::accepted) {
                detachTask(
                    run([&repository, id, status] { return repository.applyOrderAction(id, status, {}); },
                        std::nullopt));
                return;
            }
            // Accepting records a staff member, so without a session the click does nothing. The
            // id is copied out of the session, which may change while the action runs.
            const std::optional<StaffSession>& session = m_services.session.session();
            if (!session)
                return;
            const AppLocalizations texts = AppLocalizations::of(this);
            const OnlineTillTexts till = OnlineTillTexts::forLanguage(texts.language() == AppLanguage::en);
            const QString userId = session->user.id;
            detachTask(run(
                [&repository, id, minutes, till, userId]() -> QCoro::Task<Result<void>> {
                    // acceptOrder() yields a string on success, which is not needed here. An error
                    // is passed on as Result<void>, the form run() expects.
                    auto accepting = repository.acceptOrder(id, minutes, till, userId);
                    const Result<QString> accepted = co_await std::move(accepting);
                    if (!accepted)
                        co_return Result<void>(accepted.error());
                    co_return Result<void>();
                },
                texts.pick(QStringLiteral("Sipariş kabul edildi, mutfağa gönderildi"),
                           QStringLiteral("Order accepted and sent to the kitchen"))));
        });
        actions->addWidget(act, index / 2, index % 2);
        ++index;
    }
    layout->addLayout(actions);
    // These buttons send nothing. They open the reason step for their status with no reason
    // selected, so a code picked in an earlier step cannot slip through.
    for (const QString& status : next) {
        if (status != onlineStatus::rejected && status != onlineStatus::cancelled)
            continue;
        QPushButton* ask =
            makeActionButton(orderActionLabel(status, l10n),
                             status == onlineStatus::rejected ? QStringLiteral("online-reject")
                                                              : QStringLiteral("online-cancel"),
                             QStringLiteral("dangerText"), m_content);
        ask->setEnabled(!m_busy);
        connect(ask, &QPushButton::clicked, this, [this, status] {
            m_reasonAction = status;
            m_reasonCode.reset();
            redraw();
        });
        layout->addWidget(ask);
    }
}

// Takes the action by value, which matters: the std::function, and with it the captures of a
// coroutine lambda, then lives in this coroutine's frame until the action has ended. Taken by
// reference, an id captured by the lambda would be gone after the first wait. A null successText
// means success is not announced.
QCoro::Task<void> OnlineOrderDetailPane::run(std::function<QCoro::Task<Result<void>>()> action,
                                             std::optional<QString> successText)
{
    QPointer<OnlineOrderDetailPane> self(this);
    // The window is taken now because the pane can no longer be asked for it later. The message
    // can then still appear if the pane is closed but its window remains.
    QPointer<QWidget> host(window());
    m_busy = true;
    // Builds the buttons anew in their disabled state. A delivery of the query during the wait
    // also redraws with m_busy set, so it does not enable them early.
    redraw();
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Taken before the wait, as m_services goes away with the pane.
    CloudServicesBootstrap& cloudServices = m_services.cloudServices;
    std::optional<QString> refusal;
    try {
        auto acting = action();
        const Result<void> done = co_await std::move(acting);
        if (!done)
            refusal = done.error().text(l10n.language());
    } catch (...) {
        // An exception becomes a refusal with a general text, and its details go to the log. If it
        // escaped, m_busy would stay set and the buttons disabled.
        refusal = l10n.pick(QStringLiteral("İşlem yapılamadı"), QStringLiteral("The action failed"));
        logError(QStringLiteral("Online sipariş işlemi yapılamadı"),
                 describeException(std::current_exception()));
    }
    // Comes before the test of self, so the service's pass is started even when the pane was
    // closed in the meantime.
    if (!refusal) {
        if (OnlineOrderService* service = cloudServices.onlineOrders())
            service->requestRefresh();
    }
    const std::optional<QString> notice = refusal ? refusal : successText;
    if (notice && host)
        SnackBar::show(host, *notice, std::nullopt, QStringLiteral("online-order-action"));
    if (!self)
        co_return;
    m_busy = false;
    // Success leaves the reason step. After a refusal the step stays open with the reason still
    // picked, ready to be confirmed again.
    if (!refusal)
        m_reasonAction.reset();
    redraw();
}

void openOnlineOrderDetail(QWidget* context, OnlineOrdersServices services, const QString& orderId)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Online Siparişler"), QStringLiteral("Online Orders"));
    options.hideFooter = true;
    options.objectName = QStringLiteral("onlineOrderDialog");
    // The dialog calls this with the parent for its body, so the closure holds its own copies of
    // the services and the id.
    options.body = [services = std::move(services), orderId](QWidget* parent) {
        return new OnlineOrderDetailPane(services, orderId, parent);
    };
    AppDialog::open(context, std::move(options));
}

void openOnlineOrderDetail(QWidget* context, ProviderContainer& container, const QString& orderId)
{
    openOnlineOrderDetail(context, OnlineOrdersServices::from(container), orderId);
}
