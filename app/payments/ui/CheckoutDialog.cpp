/*
 * Shows the checkout for one ticket inside a modal overlay and carries a payment from the
 * cashier's input to the session's result. showCheckoutDialog creates the shared session, open
 * builds the pages and starts the live reads, and the coroutine then waits until finished is
 * emitted. Live data, key presses and taken payments change the snapshot, methods, settings or
 * session state, after which refresh and the rebuild methods derive the widgets anew. What was
 * typed and chosen lives in the session, so the form can be discarded and rebuilt when the window
 * crosses the width breakpoint.
 */
#include "payments/ui/CheckoutDialog.h"

#include "backoffice/CurrencyService.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/TranslationRepository.h"
#include "core/money/MoneyFormatter.h"
#include "data/LiveQuery.h"
#include "payments/CheckoutMethods.h"
#include "pos/TicketService.h"
#include "printing/ui/PrintActions.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

CheckoutDialog* CheckoutDialog::open(QWidget* context,
                                     CheckoutServices services,
                                     std::shared_ptr<CheckoutSession> session)
{
    QWidget* host = ModalOverlay::hostFor(context);
    const bool wide = host->width() >= wideWidth;
    auto* dialog = new CheckoutDialog(std::move(services), std::move(session), wide);
    // Parented first, so the content finds its language and theme as it is built.
    dialog->setParent(host);
    dialog->hide();
    // The keypad types amounts as the checkout shows its money.
    dialog->m_session->state().entry.decimalMark =
        MoneyFormatter::forLocale(AppLocalizations::of(host).locale()).decimalMark();
    auto* frame = new QVBoxLayout(dialog);
    frame->setContentsMargins(24, 20, 24, 24);
    // The content lies wholly inside the rounded surface. Painted opaque with it (by the dialog's
    // filter: a palette set here would reach every child), whatever changes inside is repainted on
    // its own, not through the dimmed backdrop and the window beneath.
    auto* content = new QWidget(dialog);
    content->setAttribute(Qt::WA_OpaquePaintEvent);
    content->installEventFilter(dialog);
    frame->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    dialog->buildHeader(column);
    // Adding the stack to the column further down moves it under content. eventFilter relies on
    // that: it recognises the widget to paint as the stack's parent.
    dialog->m_pages = new QStackedWidget(dialog);
    auto* loading = new QWidget(dialog->m_pages);
    auto* loadingColumn = new QVBoxLayout(loading);
    QLabel* wait = makeLabel(QStringLiteral("…"), TextStyle::headlineSmall, loading);
    wait->setAlignment(Qt::AlignCenter);
    wait->setObjectName(QStringLiteral("checkout-loading"));
    loadingColumn->addWidget(wait);
    // The pages go in by the order of the Page enum: loading is 0, the form 1, the completion 2.
    // refresh and applyWidth address them by these indexes.
    dialog->m_pages->addWidget(loading);
    dialog->m_pages->addWidget(dialog->buildForm());
    dialog->m_pages->addWidget(dialog->buildCompletion());
    column->addWidget(dialog->m_pages, 1);

    dialog->m_overlay =
        new ModalOverlay(host, wide ? ModalOverlay::Placement::centered : ModalOverlay::Placement::fullScreen,
                         dialog, maxWidth);
    // Every way out hands back what was really paid.
    connect(dialog->m_overlay, &ModalOverlay::backdropPressed, dialog, &CheckoutDialog::finish);
    connect(dialog->m_overlay, &ModalOverlay::escapePressed, dialog, &CheckoutDialog::finish);
    connect(dialog->m_overlay, &ModalOverlay::closed, dialog, &CheckoutDialog::finish);
    // The window may be resized across the breakpoint while the checkout is open.
    host->installEventFilter(dialog);
    // Started only once the pages and the overlay exist, because the callbacks write straight into
    // the tiles, the banknotes and the labels.
    dialog->follow();
    dialog->loadTicketCustomer();
    dialog->refresh();
    return dialog;
}

CheckoutDialog::CheckoutDialog(CheckoutServices services, std::shared_ptr<CheckoutSession> session, bool wide)
    : m_services(std::move(services))
    , m_session(std::move(session))
    , m_wide(wide)
{
    setObjectName(QStringLiteral("checkout"));
    setAttribute(Qt::WA_StyledBackground, false);
}

CheckoutDialog::~CheckoutDialog()
{
    // A dialog destroyed without finish, for instance together with its host, still emits the
    // signal here, so that the coroutine waiting in showCheckoutDialog can go on.
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
}

void CheckoutDialog::finish()
{
    // The close button, the overlay's signals and the closing below can all lead here, so the flag
    // is set before anything else and finished goes out once.
    if (m_finished)
        return;
    m_finished = true;
    // Told before the overlay goes: the opener resumes while the dialog still exists.
    emit finished();
    if (m_overlay)
        m_overlay->close();
}

bool CheckoutDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on the content before the stack is created, hence the null test on
    // m_pages.
    if (event->type() == QEvent::Paint && m_pages && watched == m_pages->parentWidget()) {
        QPainter painter(static_cast<QWidget*>(watched));
        painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), AppTheme::of(this).surface());
    }
    // Only a crossing of the breakpoint rebuilds the form. From 1000 to 970 pixels nothing
    // happens; from 970 to 950 wide turns false and the narrow layout is built.
    if (event->type() == QEvent::Resize && watched == ModalOverlay::hostFor(this)) {
        const bool wide = static_cast<QWidget*>(watched)->width() >= wideWidth;
        if (wide != m_wide)
            applyWidth(wide);
    }
    return QFrame::eventFilter(watched, event);
}

// Header and completion are kept; just the form page is replaced. buildForm points the form's
// members at new, still empty widgets, so every rebuild method and refresh must run afterwards to
// fill them from the snapshot, the lists and the session.
void CheckoutDialog::applyWidth(bool wide)
{
    m_wide = wide;
    if (m_overlay)
        m_overlay->setPlacement(wide ? ModalOverlay::Placement::centered
                                     : ModalOverlay::Placement::fullScreen);
    m_figures->setVisible(wide);
    QWidget* old = m_pages->widget(formPage);
    m_pages->removeWidget(old);
    // Deleted later rather than at once, since this runs inside event handling; hidden so that it
    // does not show until then.
    old->hide();
    old->deleteLater();
    m_pages->insertWidget(formPage, buildForm());
    m_note->setText(m_session->state().note);
    rebuildTiles();
    rebuildCurrencies();
    rebuildBanknotes();
    rebuildPaymentsTaken();
    refresh();
    update();
}

void CheckoutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const qreal radius = m_wide ? 20 : 0;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, AppTheme::of(this).surface());
}

void CheckoutDialog::follow()
{
    const CheckoutRequest& request = m_session->request();
    const TicketSnapshotWatch& watch = m_services.snapshots;
    // A new snapshot changes the amount due and the list of payments, but not the methods or
    // currencies, so the tiles stay as they are.
    m_ticketWatch = watch(request.ticketId, this, [this](const std::optional<TicketSnapshot>& snapshot) {
        m_snapshot = snapshot;
        rebuildPaymentsTaken();
        refresh();
    });
    AppDatabase& database = m_session->tickets().database();
    // The chosen method is looked up in this list, and whether it is cash affects the plan. A new
    // list can therefore change the tiles, the banknotes and the payments' names and icons alike.
    watchPaymentMethods(database, AccountMethods::included, this,
                        [this](const QList<PaymentMethod>& methods) {
                            m_methods = methods;
                            rebuildTiles();
                            rebuildBanknotes();
                            rebuildPaymentsTaken();
                            refresh();
                        });
    m_services.currency.watchSettings(this, [this](const CurrencySettings& settings) {
        m_settings = settings;
        rebuildCurrencies();
        rebuildBanknotes();
        refresh();
    });
    m_services.translations.watchNameTranslations(QStringLiteral("payment_method"),
                                                  AppLocalizations::of(this).languageCode(), this,
                                                  [this](const QHash<QString, QString>& names) {
                                                      m_methodNames = names;
                                                      rebuildTiles();
                                                      rebuildPaymentsTaken();
                                                  });
}

std::optional<PaymentMethod> CheckoutDialog::method() const { return m_session->selectedMethod(m_methods); }

bool CheckoutDialog::isCash() const
{
    const std::optional<PaymentMethod> chosen = method();
    return chosen && isCashMethod(*chosen);
}

// Zero until the first snapshot arrives, which keeps plan callable while the loading page is up.
Money CheckoutDialog::due() const { return m_snapshot ? m_session->dueOf(*m_snapshot) : Money::zero; }

PaymentPlan CheckoutDialog::plan() const
{
    // Worked out afresh on every call from the entry, the amount due, the rates and the method, so
    // no stored plan can fall behind them.
    return planPayment(m_session->state().entry, due(), m_settings, isCash());
}

QString CheckoutDialog::methodName(const PaymentMethod& method) const
{
    const QString translated = m_methodNames.value(method.id);
    return translated.isEmpty() ? method.name : translated;
}

void CheckoutDialog::chooseMethod(const PaymentMethod& chosen)
{
    m_session->state().selectedMethodId = chosen.id;
    rebuildTiles();
    rebuildBanknotes();
    refresh();
    // The customer is asked for only if the session has none yet; going back to an account method
    // later keeps the earlier choice.
    if (isAccountMethod(chosen) && !m_session->state().accountCustomer)
        pickAccountCustomer();
}

void CheckoutDialog::edit(const std::function<void(TenderEntry&)>& change)
{
    // While a payment is being taken, or after the ticket is paid, input is dropped so that the
    // entry cannot change under the session.
    if (m_session->state().busy || m_session->state().completed)
        return;
    change(m_session->state().entry);
    refresh();
}

CheckoutSession::AccountApproval CheckoutDialog::accountApproval()
{
    // The session may ask for approval after the dialog is gone. The weak pointer turns that into
    // a refusal, and after the await nothing of the dialog or the closure is touched.
    QPointer<CheckoutDialog> self = this;
    return [self](Money amount) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        QCoro::Task<bool> authorizing = self->authorizeAccountPayment(amount);
        const bool authorized = co_await std::move(authorizing);
        co_return authorized;
    };
}

QCoro::Task<void> CheckoutDialog::takePayment()
{
    // m_taking stops a second press during the await; without a snapshot there is no amount due to
    // pay.
    if (m_taking || !m_snapshot)
        co_return;
    QPointer<CheckoutDialog> self = this;
    // This copy keeps the session alive across the await even if the dialog is destroyed
    // meanwhile. The user's id is copied below for the same reason, as the staff session can
    // change.
    std::shared_ptr<CheckoutSession> session = m_session;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const std::optional<StaffSession>& staff = m_services.customers.session.session();
    std::optional<QString> userId;
    if (staff)
        userId = staff->user.id;
    m_taking = true;
    m_take->setEnabled(false);
    CheckoutSession::AccountApproval approval = accountApproval();
    QCoro::Task<CheckoutStep> taking = session->takePayment(m_methods, m_settings, userId, approval);
    const CheckoutStep step = co_await std::move(taking);
    if (!self)
        co_return;
    // Cleared before the refresh at the end, which would otherwise leave the take button disabled.
    m_taking = false;
    // The ticket as the payment left it, shown at once rather than after the live read it woke.
    if (step.after)
        m_snapshot = step.after;
    if (step.kind == CheckoutStep::Kind::completed) {
        // The completion is the checkout's last page: nothing on it follows the ticket any more.
        delete m_ticketWatch.data();
    } else if (step.after) {
        rebuildPaymentsTaken();
    }
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    // Skipped passes without a message, refused and partial keep the form open with a notice, and
    // completed needs none because refresh switches to the completion page.
    switch (step.kind) {
    case CheckoutStep::Kind::skipped:
        break;
    case CheckoutStep::Kind::refused:
        SnackBar::show(this, step.refusal->text(l10n.language()), std::nullopt,
                       QStringLiteral("payment-refused"));
        break;
    case CheckoutStep::Kind::partial:
        SnackBar::show(this,
                       l10n.pick(QStringLiteral("Parçalı ödeme alındı, kalan: "),
                                 QStringLiteral("Partial payment taken, remaining: ")) +
                           money.formatMoney(step.remaining),
                       std::nullopt, QStringLiteral("payment-partial"));
        break;
    case CheckoutStep::Kind::completed:
        break;
    }
    refresh();
}

QCoro::Task<void> CheckoutDialog::printReceipt()
{
    QCoro::Task<bool> printing = printTicketDocument(
        this, m_services.customers.printing(), QStringLiteral("RECEIPT"), m_session->request().ticketId);
    co_await std::move(printing);
}

QCoro::Task<CheckoutResult> showCheckoutDialog(QWidget* context,
                                               CheckoutServices services,
                                               CheckoutRequest request)
{
    // The ticket service is read here, before services is moved into the dialog.
    auto session = std::make_shared<CheckoutSession>(services.tickets, std::move(request));
    QPointer<CheckoutDialog> dialog = CheckoutDialog::open(context, std::move(services), session);
    if (dialog)
        co_await qCoro(dialog.data(), &CheckoutDialog::finished);
    // The session is held by this coroutine as well, so the result can be read after the dialog
    // has been deleted, and also when no dialog was opened.
    co_return session->result();
}
