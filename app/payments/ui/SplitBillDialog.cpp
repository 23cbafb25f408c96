/*
 * Lets a ticket be paid in several parts, each sent through the checkout dialog with its own cap.
 * `showSplitBillDialog` opens the dialog and waits for `finished`; `open` builds the widgets and
 * then follows the ticket's snapshot, which renews the item rows and the totals. The mode, the
 * number of people, the chosen quantities and the typed amount are the state, and `currentPart`
 * turns them into one part, used both for the button's label in `refresh` and for the payment in
 * `payPart`. The dialog ends once, through `finish` or the destructor.
 */
#include "payments/ui/SplitBillDialog.h"

#include "core/money/Currency.h"
#include "core/money/MoneyFormatter.h"
#include "payments/ui/CheckoutDialog.h"
#include "pos/ui/QuantityStepper.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/ModalOverlay.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These strings are the values of the mode buttons, and the callback in `build` compares against
// them to get back to the enum, so each mode needs a distinct one.
QString modeValue(SplitMode mode)
{
    switch (mode) {
    case SplitMode::items:
        return QStringLiteral("byItem");
    case SplitMode::equal:
        return QStringLiteral("equal");
    case SplitMode::amount:
        return QStringLiteral("byAmount");
    }
    return {};
}

QLabel* hintLabel(const QString& text, QWidget* parent)
{
    QLabel* hint = makeLabel(text, TextStyle::bodyMedium, parent);
    hint->setWordWrap(true);
    setMuted(hint);
    return hint;
}

} // namespace

SplitBillDialog* SplitBillDialog::open(QWidget* context, CheckoutServices services, QString ticketId)
{
    QWidget* host = ModalOverlay::hostFor(context);
    auto* dialog = new SplitBillDialog(std::move(services), std::move(ticketId));
    dialog->setParent(host);
    dialog->hide();
    // Has to come before the snapshot watch below: the watch's callback clears the item rows and
    // switches pages, and both must exist by then.
    dialog->build();
    dialog->m_overlay = new ModalOverlay(host, ModalOverlay::Placement::centered, dialog, maxWidth);
    // Backdrop, Escape and a closed overlay all end as not fully paid. `closed` may also follow
    // from `finish` closing the overlay itself, and then the `m_finished` guard keeps a true
    // outcome from being overwritten.
    connect(dialog->m_overlay, &ModalOverlay::backdropPressed, dialog, [dialog] { dialog->finish(false); });
    connect(dialog->m_overlay, &ModalOverlay::escapePressed, dialog, [dialog] { dialog->finish(false); });
    connect(dialog->m_overlay, &ModalOverlay::closed, dialog, [dialog] { dialog->finish(false); });
    const TicketSnapshotWatch& watch = dialog->m_services.snapshots;
    watch(dialog->m_ticketId, dialog, [dialog](const std::optional<TicketSnapshot>& snapshot) {
        dialog->m_snapshot = snapshot;
        dialog->rebuildItems();
        dialog->refresh();
    });
    dialog->refresh();
    return dialog;
}

SplitBillDialog::SplitBillDialog(CheckoutServices services, QString ticketId)
    : m_services(std::move(services))
    , m_ticketId(std::move(ticketId))
{
    setObjectName(QStringLiteral("splitBill"));
}

SplitBillDialog::~SplitBillDialog()
{
    // Covers a dialog destroyed without `finish`, for example together with its host: the waiting
    // `showSplitBillDialog` is still told, and the outcome keeps its initial false.
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
}

void SplitBillDialog::finish(bool fullyPaid)
{
    if (m_finished)
        return;
    // Set before the signal and the close, because either can lead back into this method; the
    // first call alone decides the outcome.
    m_finished = true;
    *m_fullyPaid = fullyPaid;
    // Told before the overlay goes: the opener resumes while the dialog still exists.
    emit finished();
    if (m_overlay)
        m_overlay->close();
}

void SplitBillDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(shape, AppTheme::of(this).surface());
}

void SplitBillDialog::build()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(14);
    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->addWidget(makeLabel(l10n.pick(QStringLiteral("Hesabı Böl"), QStringLiteral("Split Bill")),
                                TextStyle::titleLarge, this, QFont::Bold));
    m_remaining = makeLabel(QString(), TextStyle::bodyMedium, this);
    m_remaining->setObjectName(QStringLiteral("split-remaining"));
    setMuted(m_remaining);
    titles->addWidget(m_remaining);
    header->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("split-close"));
    close->setToolTip(l10n.pick(QStringLiteral("Kapat"), QStringLiteral("Close")));
    close->setIcon(appIcon(AppIcon::close, AppTheme::of(this).onSurface()));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { finish(false); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(new SegmentedChoice(
        QStringLiteral("split"),
        {{modeValue(SplitMode::items), l10n.pick(QStringLiteral("Ürün Bazlı"), QStringLiteral("By Item"))},
         {modeValue(SplitMode::equal), l10n.pick(QStringLiteral("Eşit"), QStringLiteral("Equal"))},
         {modeValue(SplitMode::amount), l10n.pick(QStringLiteral("Tutar"), QStringLiteral("Amount"))}},
        modeValue(m_mode),
        [this](const QString& value) {
            // Maps the button's value back to its mode; a value that matches none leaves the mode
            // as it was. The calls after the loop use the pages and `m_amount`, which are created
            // further down, so this must not run before `build` is done.
            for (SplitMode mode : {SplitMode::items, SplitMode::equal, SplitMode::amount}) {
                if (modeValue(mode) == value)
                    m_mode = mode;
            }
            refresh();
            if (m_mode == SplitMode::amount)
                m_amount->setFocus();
        },
        this));
    // `refresh` selects a page by `int(m_mode)` and the loading page by the fixed index 3, so the
    // pages must be added in the order of the enum's values, with the loading page fourth.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildItemsPage());
    m_pages->addWidget(buildEqualPage());
    m_pages->addWidget(buildAmountPage());
    auto* loading = makeLabel(QStringLiteral("…"), TextStyle::headlineSmall, this);
    loading->setAlignment(Qt::AlignCenter);
    loading->setMinimumHeight(200);
    m_pages->addWidget(loading);
    column->addWidget(m_pages, 1);
    m_pay = new QPushButton(this);
    m_pay->setObjectName(QStringLiteral("split-pay"));
    m_pay->setProperty("variant", "filled");
    m_pay->setFixedHeight(60);
    // The returned task is dropped; a QCoro task runs on without its handle, and `payPart` turns
    // away a second press through `m_paying`.
    connect(m_pay, &QPushButton::clicked, this, [this] { payPart(); });
    column->addWidget(m_pay);
}

QWidget* SplitBillDialog::buildItemsPage()
{
    // Only the empty frame of the page; `rebuildItems` fills `m_itemRows` once there is a
    // snapshot.
    auto* content = new QWidget(this);
    m_itemRows = new QVBoxLayout(content);
    m_itemRows->setContentsMargins(0, 0, 0, 0);
    m_itemRows->setSpacing(8);
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

QWidget* SplitBillDialog::buildEqualPage()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        hintLabel(l10n.pick(QStringLiteral("Kalan tutar kişi sayısına eşit bölünür. Her ödemeden sonra kişi "
                                           "sayısı bir azalır."),
                            QStringLiteral("The remaining amount is split equally. After each payment the "
                                           "number of people goes down by one.")),
                  page));
    column->addWidget(makeLabel(l10n.pick(QStringLiteral("Kişi sayısı"), QStringLiteral("Number of people")),
                                TextStyle::titleSmall, page));
    // The stepper only reports the wanted number, so the callback stores it and sets it back on
    // the stepper. `m_peopleStepper` is read at the time of a press, when this assignment has long
    // been made.
    m_peopleStepper = new QuantityStepper(
        m_people, 1, maxSplitPeople,
        [this](int people) {
            m_people = people;
            m_peopleStepper->setValue(people);
            refresh();
        },
        page);
    m_peopleStepper->setObjectName(QStringLiteral("split-people"));
    column->addWidget(m_peopleStepper, 0, Qt::AlignLeft);
    // Upper case is made with the locale because Turkish turns "i" into "İ", which plain
    // QString::toUpper does not do.
    QLabel* caption =
        makeLabel(l10n.locale().toUpper(l10n.pick(QStringLiteral("Kişi başı"), QStringLiteral("Per person"))),
                  TextStyle::labelMedium, page);
    setMuted(caption);
    column->addWidget(caption);
    m_share = makeLabel(QString(), TextStyle::headlineMedium, page, QFont::Bold);
    m_share->setObjectName(QStringLiteral("split-share"));
    column->addWidget(m_share);
    column->addStretch(1);
    return page;
}

QWidget* SplitBillDialog::buildAmountPage()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(hintLabel(l10n.pick(QStringLiteral("Bu ödemede alınacak tutarı girin."),
                                          QStringLiteral("Enter the amount to take in this payment.")),
                                page));
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Tutar"), QStringLiteral("Amount")), TextStyle::labelLarge, page));
    auto* row = new QHBoxLayout();
    row->addWidget(makeLabel(currencyFor(baseCurrencyCode()).symbol() + u' ', TextStyle::titleMedium, page));
    m_amount = new QLineEdit(page);
    m_amount->setObjectName(QStringLiteral("split-amount"));
    m_amount->setMaxLength(20);
    // Filters characters only: a text such as "1.2,3.4" gets through, and `amountPart` decides
    // what it is worth.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_amount));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_amount, &QLineEdit::textChanged, this, [this] { refresh(); });
    row->addWidget(m_amount, 1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

void SplitBillDialog::rebuildItems()
{
    // Rows are made anew from the snapshot and `m_chosen`, so a choice survives a change of the
    // ticket. Without a snapshot the list stays empty and `refresh` shows the loading page.
    clearLayout(m_itemRows);
    if (!m_snapshot)
        return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    const QList<UnpaidLine> lines = unpaidLines(*m_snapshot);
    if (allItemsPaid(lines)) {
        auto* empty = new EmptyState(
            AppIcon::check,
            l10n.pick(QStringLiteral("Tüm kalemler ödendi"), QStringLiteral("All items are paid")),
            std::nullopt, nullptr, this);
        empty->setObjectName(QStringLiteral("split-all-paid"));
        m_itemRows->addWidget(empty);
        return;
    }
    m_itemRows->addWidget(
        hintLabel(l10n.pick(QStringLiteral("Bu ödemeyle karşılanacak kalemleri ve adetleri seçin."),
                            QStringLiteral("Choose the items and quantities this payment covers.")),
                  this));
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    for (const UnpaidLine& line : lines) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("split-item-") + line.item.productNameSnapshot);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        texts->addWidget(makeLabel(line.item.productNameSnapshot, TextStyle::bodyLarge, row));
        QLabel* detail = makeLabel(QString::number(line.units) + QStringLiteral(" × ") +
                                       money.formatMoney(Money(line.item.unitPrice)),
                                   TextStyle::bodySmall, row);
        setMuted(detail);
        texts->addWidget(detail);
        layout->addLayout(texts, 1);
        const QString itemId = line.item.id;
        // The stepper reports a press; it shows the new value once it is the choice.
        auto self = std::make_shared<QPointer<QuantityStepper>>();
        // A line not chosen yet reads as 0 from the hash. The minimum covers lines partly paid
        // meanwhile: with 3 chosen and 2 units left, the stepper shows 2.
        auto* stepper = new QuantityStepper(
            std::min(m_chosen.value(itemId), line.units), 0, line.units,
            [this, itemId, self](int units) {
                m_chosen.insert(itemId, units);
                if (*self)
                    (*self)->setValue(units);
                // Calls `refresh` and not `rebuildItems`, which would clear away the row whose
                // stepper is still running this callback.
                refresh();
            },
            row);
        *self = stepper;
        stepper->setEnabled(line.units > 0);
        layout->addWidget(stepper);
        m_itemRows->addWidget(row);
    }
    m_itemRows->addStretch(1);
}

SplitBillDialog::Part SplitBillDialog::currentPart() const
{
    if (!m_snapshot)
        return {};
    switch (m_mode) {
    case SplitMode::items: {
        // Worked out against the unpaid lines on each call, as `m_chosen` is not trimmed when the
        // ticket changes and may hold more than is still open.
        const ItemQuantities items = chosenQuantities(unpaidLines(*m_snapshot), m_chosen);
        return {itemsPart(*m_snapshot, items), QStringLiteral("ITEMS"), items};
    }
    case SplitMode::equal:
        // One share is paid at a time, taken from a fresh split of what is due now. The group,
        // too, is made from the number of people at this moment.
        return {
            splitEqually(m_snapshot->remainingDue(), m_people).constFirst(), equalSplitGroup(m_people), {}};
    case SplitMode::amount:
        return {amountPart(*m_snapshot, m_amount->text()), QStringLiteral("AMOUNT"), {}};
    }
    return {};
}

void SplitBillDialog::refresh()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    if (!m_snapshot) {
        // Blocks paying while the ticket is unknown; the code below reads the snapshot without
        // testing it again.
        m_pages->setCurrentIndex(3);
        m_pay->setEnabled(false);
        return;
    }
    m_pages->setCurrentIndex(int(m_mode));
    m_remaining->setText(l10n.pick(QStringLiteral("Kalan tutar"), QStringLiteral("Remaining")) +
                         QStringLiteral(": ") + money.formatMoney(m_snapshot->remainingDue()));
    const QList<Money> shares = splitEqually(m_snapshot->remainingDue(), m_people);
    m_share->setText(money.formatMoney(shares.constLast()));
    const Part part = currentPart();
    QString prefix;
    switch (m_mode) {
    case SplitMode::items:
        prefix = l10n.pick(QStringLiteral("Seçilenleri Öde · "), QStringLiteral("Pay Selected · "));
        break;
    case SplitMode::equal:
        prefix = l10n.pick(QStringLiteral("Bir Kişilik Öde · "), QStringLiteral("Pay One Share · "));
        break;
    case SplitMode::amount:
        prefix = l10n.pick(QStringLiteral("Öde · "), QStringLiteral("Pay · "));
        break;
    }
    m_pay->setText(prefix + money.formatMoney(part.amount));
    // Needs at least one minor unit to pay and no checkout under way, so a choice worth nothing
    // leaves the button disabled.
    m_pay->setEnabled(!m_paying && part.amount.amountMinor() >= 1);
}

QCoro::Task<void> SplitBillDialog::payPart()
{
    // The part is fixed here, before the checkout opens, so a snapshot arriving meanwhile changes
    // the labels but not the cap, group or items of this payment.
    const Part part = currentPart();
    if (m_paying || part.amount.amountMinor() < 1)
        co_return;
    QPointer<SplitBillDialog> self = this;
    m_paying = true;
    refresh();
    CheckoutRequest request;
    request.ticketId = m_ticketId;
    request.cap = part.amount;
    request.splitGroup = part.group;
    request.itemQuantities = part.items;
    QCoro::Task<CheckoutResult> checking = showCheckoutDialog(this, m_services, std::move(request));
    const CheckoutResult result = co_await std::move(checking);
    // The dialog may be destroyed or finished while the checkout is open. `self` is tested first,
    // since `m_finished` may be read only while the dialog exists.
    if (!self || m_finished)
        co_return;
    m_paying = false;
    if (result.fullyPaid) {
        finish(true);
        co_return;
    }
    // A checkout left without paying keeps the choice, so the same part can be tried again. After
    // a payment the choice starts anew; in equal mode 3 people become 2, then 1, and the count
    // stays at 1, the stepper's lowest value.
    if (result.anyPaid) {
        m_chosen.clear();
        m_amount->clear();
        if (m_mode == SplitMode::equal && m_people > 1) {
            --m_people;
            m_peopleStepper->setValue(m_people);
        }
        // The steppers show the old quantities until their rows are made again from the cleared
        // `m_chosen`.
        rebuildItems();
    }
    refresh();
}

QCoro::Task<bool> showSplitBillDialog(QWidget* context, CheckoutServices services, QString ticketId)
{
    QPointer<SplitBillDialog> dialog =
        SplitBillDialog::open(context, std::move(services), std::move(ticketId));
    if (!dialog)
        co_return false;
    // Taken before the wait, because the dialog may be gone afterwards; the shared flag stays
    // readable through this copy.
    const std::shared_ptr<bool> paid = dialog->outcome();
    co_await qCoro(dialog.data(), &SplitBillDialog::finished);
    co_return *paid;
}
