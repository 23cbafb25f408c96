// The checkout's content: the header's figures, the methods with the cash and account parts,
// the amount with its keypad, and the completion view.
#include "core/enums/PaymentKind.h"
#include "core/money/Currency.h"
#include "core/money/MoneyFormatter.h"
#include "payments/ui/CheckoutDialog.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/PinKeypad.h"
#include "shell/ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Cash, account and online have their own icons; every other kind, the empty string included, gets
// the card. rebuildPaymentsTaken counts on that when a payment's method is no longer listed.
QString kindIcon(const QString& kind)
{
    if (kind == enumCode(PaymentKind::cash))
        return QStringLiteral("payments");
    if (kind == enumCode(PaymentKind::account))
        return QStringLiteral("account_balance");
    if (kind == enumCode(PaymentKind::online))
        return QStringLiteral("globe");
    return QStringLiteral("credit_card");
}

// The pixmap is drawn for the parent's pixel ratio while the label keeps its logical size, so a
// size of 28 at a ratio of 2 stays sharp and still takes 28 by 28. The parent is dereferenced and
// must not be null.
QLabel* iconLabel(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(namedIconPixmap(name, colour, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A caption in capitals over its value.
QWidget* summaryPair(const QString& caption, QLabel*& value, QWidget* parent)
{
    // The value label is handed back through the reference, which lets the caller store it in a
    // member and fill it later from refresh. It starts empty.
    auto* pair = new QWidget(parent);
    auto* column = new QVBoxLayout(pair);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Upper case follows the app's language: in Turkish "i" becomes "İ", where QString's own
    // toUpper would give "I".
    QLabel* label =
        makeLabel(AppLocalizations::of(parent).locale().toUpper(caption), TextStyle::labelSmall, pair);
    setMuted(label);
    column->addWidget(label);
    value = makeLabel(QString(), TextStyle::titleMedium, pair, QFont::Bold);
    column->addWidget(value);
    return pair;
}

QPushButton* button(const QString& text, const QString& key, const char* variant, QWidget* parent)
{
    auto* pushButton = new QPushButton(text, parent);
    pushButton->setObjectName(key);
    // The look is passed on as a dynamic property, "filled" or "outlined" in this code. It is set
    // right at creation because Qt does not re-evaluate a style sheet's property selectors when
    // the value changes later.
    pushButton->setProperty("variant", variant);
    return pushButton;
}

QScrollArea* scrolling(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    // The content follows the area's width but is not squeezed below its minimum height, so it
    // scrolls vertically only. setWidget also hands the content over to the area, which deletes it
    // with itself.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

} // namespace

// Called once by open and kept for the dialog's whole life. The labels stay empty until refresh
// has a snapshot, and a change of width merely shows or hides the figures.
void CheckoutDialog::buildHeader(QVBoxLayout* column)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const AppTheme theme = AppTheme::of(this);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconLabel(QStringLiteral("payments"), theme.primary(), 28, header));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    titles->addWidget(makeLabel(l10n.pick(QStringLiteral("Ödeme"), QStringLiteral("Checkout")),
                                TextStyle::titleLarge, header, QFont::Bold));
    m_subtitle = makeLabel(QString(), TextStyle::bodyMedium, header);
    setMuted(m_subtitle);
    titles->addWidget(m_subtitle);
    row->addLayout(titles);
    row->addStretch(1);
    // With a cap in the request the figure stands for this payment rather than for the rest of the
    // ticket, so its caption changes. The request is fixed when the session is created, so the
    // caption can be set once.
    const bool capped = m_session->request().cap.has_value();
    auto* figures = new QWidget(header);
    auto* figureRow = new QHBoxLayout(figures);
    figureRow->setContentsMargins(0, 0, 0, 0);
    figureRow->setSpacing(24);
    figureRow->addWidget(summaryPair(
        l10n.pick(QStringLiteral("Toplam tutar"), QStringLiteral("Total amount")), m_totalValue, figures));
    m_paidPair =
        summaryPair(l10n.pick(QStringLiteral("Alınan"), QStringLiteral("Paid")), m_paidValue, figures);
    figureRow->addWidget(m_paidPair);
    figureRow->addWidget(
        summaryPair(capped ? l10n.pick(QStringLiteral("Bu ödeme"), QStringLiteral("This payment"))
                           : l10n.pick(QStringLiteral("Kalan tutar"), QStringLiteral("Remaining")),
                    m_remainingValue, figures));
    m_remainingValue->setObjectName(QStringLiteral("payment-remaining"));
    setTextColor(m_remainingValue, theme.primary());
    // On a narrow window the figures give way to m_narrowRemaining in the amount panel. Both are
    // switched by the same flag, so the remaining amount appears in one of the two places.
    figures->setVisible(m_wide);
    m_figures = figures;
    row->addWidget(figures);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("checkout-close"));
    close->setToolTip(l10n.pick(QStringLiteral("Kapat"), QStringLiteral("Close")));
    close->setIcon(appIcon(AppIcon::close, theme.onSurface()));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &CheckoutDialog::finish);
    row->addWidget(close);
    column->addWidget(header);
    column->addWidget(makeDivider(this));
}

// Runs again from applyWidth after m_wide has changed, so it must not count on being called once.
// The panels start as children of the dialog and move into the form through the layouts and scroll
// areas.
QWidget* CheckoutDialog::buildForm()
{
    auto* form = new QWidget(this);
    QWidget* methods = buildMethodsPanel();
    QWidget* amount = buildAmountPanel();
    if (m_wide) {
        auto* row = new QHBoxLayout(form);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        // Only the methods scroll here; the amount panel keeps its fixed 400 pixels, so the keypad
        // and the take button stay beside them however long the list grows.
        row->addWidget(scrolling(methods, form), 1);
        amount->setFixedWidth(400);
        row->addWidget(amount);
        return form;
    }
    // Narrow: the two panels one under the other, the whole form scrolling.
    auto* content = new QWidget(form);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // With the spacing, these minimums make the content at least 360 + 16 + 560 = 936 pixels high.
    // A lower window scrolls the form instead of squashing the keypad.
    methods->setMinimumHeight(360);
    amount->setMinimumHeight(560);
    column->addWidget(methods);
    column->addWidget(amount);
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrolling(content, form));
    return form;
}

// Creates the containers and leaves them empty: rebuildTiles, rebuildCurrencies, rebuildBanknotes
// and rebuildPaymentsTaken fill them. Each call overwrites the members, so after a change of width
// they point into the new form and no longer into the one waiting to be deleted.
QWidget* CheckoutDialog::buildMethodsPanel()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Ödeme Yöntemi Seçin"), QStringLiteral("Select Payment Method")),
                  TextStyle::titleMedium, panel));
    QLabel* hint = makeLabel(l10n.pick(QStringLiteral("Müşterinin ödeme yapacağı yöntemi seçin"),
                                       QStringLiteral("Choose how the customer pays")),
                             TextStyle::bodySmall, panel);
    setMuted(hint);
    column->addWidget(hint);
    m_tiles = new QWidget(panel);
    // The flow layout belongs to the container and survives a rebuild; rebuildTiles clears and
    // refills it, so it has to be in place before the first live list arrives. The banknotes
    // further down work the same way.
    new FlowLayout(m_tiles, 12, 12);
    column->addWidget(m_tiles);
    m_accountCard = buildAccountCard();
    column->addWidget(m_accountCard);

    m_cashBox = new QWidget(panel);
    auto* cash = new QVBoxLayout(m_cashBox);
    cash->setContentsMargins(0, 0, 0, 0);
    cash->setSpacing(8);
    m_currency = new FormDropDown(
        QStringLiteral("payment-currency"),
        l10n.pick(QStringLiteral("Ödeme para birimi"), QStringLiteral("Payment currency")), m_cashBox);
    connect(m_currency, &FormDropDown::picked, this, [this](const QVariant& value) {
        const QString code = value.toString();
        // An empty code is the entry of the store's own currency and becomes nullopt; any other
        // code is stored as the foreign currency.
        edit([code](TenderEntry& entry) {
            chooseCurrency(entry, code.isEmpty() ? std::nullopt : std::optional<QString>(code));
        });
        // edit refreshes the amounts but not the note buttons, whose values and symbol depend on
        // the currency, so they are rebuilt here.
        rebuildBanknotes();
        refresh();
    });
    cash->addWidget(m_currency);
    QLabel* quick = makeLabel(l10n.locale().toUpper(l10n.pick(QStringLiteral("Hızlı banknot girişi"),
                                                              QStringLiteral("Quick cash"))),
                              TextStyle::labelMedium, m_cashBox);
    setMuted(quick);
    cash->addWidget(quick);
    m_banknotes = new QWidget(m_cashBox);
    new FlowLayout(m_banknotes, 8, 8);
    cash->addWidget(m_banknotes);
    column->addWidget(m_cashBox);

    m_paymentsBox = new QWidget(panel);
    auto* payments = new QVBoxLayout(m_paymentsBox);
    payments->setContentsMargins(0, 8, 0, 0);
    payments->setSpacing(6);
    payments->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Alınan ödemeler"), QStringLiteral("Payments taken")),
                  TextStyle::titleSmall, m_paymentsBox));
    // A layout without a widget of its own: the rows are added to it while their labels are
    // children of m_paymentsBox, so hiding the box hides the title and the rows together.
    m_paymentsList = new QVBoxLayout();
    m_paymentsList->setSpacing(4);
    payments->addLayout(m_paymentsList);
    column->addWidget(m_paymentsBox);
    column->addStretch(1);
    return panel;
}

// The labels are created empty and written by refresh. Every key goes through edit, which drops it
// while a payment is running and otherwise changes the session's entry and refreshes, so the
// amount shown is always derived from the entry and never edited in the label.
QWidget* CheckoutDialog::buildAmountPanel()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* caption = makeLabel(
        l10n.locale().toUpper(l10n.pick(QStringLiteral("Ödenen tutar"), QStringLiteral("Amount tendered"))),
        TextStyle::labelMedium, panel);
    setMuted(caption);
    column->addWidget(caption);
    m_amount = makeLabel(QString(), TextStyle::headlineLarge, panel, QFont::ExtraBold);
    m_amount->setObjectName(QStringLiteral("payment-amount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_amount);
    m_conversion = makeLabel(QString(), TextStyle::bodySmall, panel);
    m_conversion->setObjectName(QStringLiteral("payment-currency-info"));
    m_conversion->setAlignment(Qt::AlignRight);
    setMuted(m_conversion);
    column->addWidget(m_conversion);
    PinKeypad::Actions keys;
    // The digit is copied into the inner function, which edit runs before it returns. The entry
    // functions decide what a key does; the panel keeps no text of its own.
    keys.digit = [this](QChar digit) { edit([digit](TenderEntry& entry) { pressDigit(entry, digit); }); };
    keys.backspace = [this] { edit([](TenderEntry& entry) { pressBackspace(entry); }); };
    keys.decimalMark = [this] { edit([](TenderEntry& entry) { pressDecimalMark(entry); }); };
    column->addWidget(new PinKeypad(keys, 56, panel));
    auto* exactRow = new QHBoxLayout();
    QPushButton* exact = button(l10n.pick(QStringLiteral("Tam tutar"), QStringLiteral("Exact amount")),
                                QStringLiteral("payment-exact"), "outlined", panel);
    connect(exact, &QPushButton::clicked, this,
            [this] { edit([](TenderEntry& entry) { pressExactAmount(entry); }); });
    exactRow->addWidget(exact);
    m_change = makeLabel(QString(), TextStyle::titleMedium, panel, QFont::Bold);
    m_change->setObjectName(QStringLiteral("payment-change"));
    m_change->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    exactRow->addWidget(m_change, 1);
    column->addLayout(exactRow);
    m_narrowRemaining = makeLabel(QString(), TextStyle::bodyMedium, panel);
    m_narrowRemaining->setObjectName(QStringLiteral("payment-narrow-remaining"));
    // Set again each time the form is built, because m_wide may have changed since the last one.
    m_narrowRemaining->setVisible(!m_wide);
    column->addWidget(m_narrowRemaining);
    column->addStretch(1);
    m_take = button(l10n.pick(QStringLiteral("Ödemeyi Al"), QStringLiteral("Take Payment")),
                    QStringLiteral("payment-take"), "filled", panel);
    m_take->setFixedHeight(60);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. takePayment itself guards against a second click and against the dialog going away.
    connect(m_take, &QPushButton::clicked, this, [this] { takePayment(); });
    column->addWidget(m_take);
    return panel;
}

// Built up front with the other pages and kept through changes of width, since applyWidth replaces
// the form page alone. It is filled by refresh, which shows the change line only when there is
// change to give back.
QWidget* CheckoutDialog::buildCompletion()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(16);
    column->addStretch(1);
    QLabel* mark = iconLabel(QStringLiteral("check"), AppColors::of(this).success, 140, view);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel* done =
        makeLabel(l10n.pick(QStringLiteral("Ödeme tamamlandı"), QStringLiteral("Payment completed")),
                  TextStyle::headlineSmall, view, QFont::Bold);
    done->setObjectName(QStringLiteral("payment-completed"));
    column->addWidget(done, 0, Qt::AlignHCenter);
    m_completedChange = makeLabel(QString(), TextStyle::headlineMedium, view, QFont::ExtraBold);
    m_completedChange->setObjectName(QStringLiteral("payment-completed-change"));
    column->addWidget(m_completedChange, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    QPushButton* print = button(l10n.pick(QStringLiteral("Fiş Yazdır"), QStringLiteral("Print Receipt")),
                                QStringLiteral("payment-print-receipt"), "outlined", view);
    connect(print, &QPushButton::clicked, this, [this] { printReceipt(); });
    buttons->addWidget(print);
    QPushButton* close = button(l10n.pick(QStringLiteral("Kapat"), QStringLiteral("Close")),
                                QStringLiteral("payment-done"), "filled", view);
    // Takes the same way out as the header's close button and the overlay, so the opener is told
    // once whichever is used.
    connect(close, &QPushButton::clicked, this, &CheckoutDialog::finish);
    buttons->addWidget(close);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return view;
}

// Replaces all the tiles whenever the methods, their translated names, the choice or the form
// change. The selection is read from the session by id, so it survives a new list as long as the
// method is still in it.
void CheckoutDialog::rebuildTiles()
{
    clearLayout(m_tiles->layout());
    const std::optional<PaymentMethod> chosen = method();
    const AppTheme theme = AppTheme::of(this);
    for (const PaymentMethod& each : m_methods) {
        const bool selected = chosen && chosen->id == each.id;
        auto* tile = new QToolButton(m_tiles);
        // The name carries the kind and not the id, so two methods of one kind share it.
        tile->setObjectName(QStringLiteral("method-") + each.kind);
        tile->setFixedSize(150, 112);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setIconSize(QSize(32, 32));
        tile->setIcon(QIcon(namedIconPixmap(
            kindIcon(each.kind), selected ? theme.primary() : theme.onSurface(), 32, devicePixelRatioF())));
        const QString name = methodName(each);
        // A long name is cut to 130 of the tile's 150 pixels, and the tooltip keeps it whole.
        tile->setText(tile->fontMetrics().elidedText(name, Qt::ElideRight, 130));
        tile->setToolTip(name);
        tile->setCheckable(true);
        tile->setChecked(selected);
        QColor tint = theme.primary();
        tint.setAlphaF(0.10f);
        // The border and tint are fixed for the state at build time; a click changes them only
        // through chooseMethod, which rebuilds the tiles. The tint is written with its alpha, as
        // the plain colour name would drop it and paint a solid background.
        tile->setStyleSheet(
            selected
                ? QStringLiteral("QToolButton { border: 2px solid %1; border-radius: 12px; background: %2; }")
                      .arg(theme.primary().name(), tint.name(QColor::HexArgb))
                : QStringLiteral(
                      "QToolButton { border: 1px solid %1; border-radius: 12px; background: transparent; }")
                      .arg(theme.outlineVariant().name()));
        // The tile keeps its own copy of the method, because m_methods can be replaced by the live
        // list while the tile is still on screen.
        const PaymentMethod target = each;
        connect(tile, &QToolButton::clicked, this, [this, target] { chooseMethod(target); });
        m_tiles->layout()->addWidget(tile);
    }
}

void CheckoutDialog::rebuildCurrencies()
{
    QComboBox* combo = m_currency->comboBox();
    // Clearing and refilling would make the combo box report new selections. Blocked, they cannot
    // be taken for a pick by the cashier and change the entry.
    const QSignalBlocker quiet(combo);
    combo->clear();
    const QString store = baseCurrencyCode();
    // The store's currency comes first and carries an empty string, the value that the picked
    // handler turns back into "no foreign currency".
    m_currency->addEntry(store + QStringLiteral(" · ") + currencyFor(store).symbol(), QString());
    const QStringList foreign = m_settings ? ratedForeignCurrencies(*m_settings) : QStringList();
    for (const QString& code : foreign)
        m_currency->addEntry(code + QStringLiteral(" · ") + currencyFor(code).symbol(), code);
    // The choice is restored after the entries are in, since there is nothing to select before.
    // Without a foreign code the empty value selects the store's currency.
    m_currency->select(m_session->state().entry.foreignCode.value_or(QString()));
    // Whether there is anything to choose is remembered on the widget, as refresh must also weigh
    // whether the method is cash. Until the settings arrive the property is missing, reads as
    // false, and the drop-down stays hidden.
    m_currency->setProperty("offered", !foreign.isEmpty());
}

// Has to run after a change of currency, rates or method, because the plan decides which
// currency's notes are offered. With no currency in the plan it falls back to the store's.
void CheckoutDialog::rebuildBanknotes()
{
    clearLayout(m_banknotes->layout());
    const PaymentPlan planned = plan();
    const QString code = planned.currency.value_or(baseCurrencyCode());
    const MoneyFormatter money = MoneyFormatter::forCurrency(AppLocalizations::of(this).locale(), code);
    const Currency currency = currencyFor(code);
    for (int value : currency.banknotes()) {
        // Notes are whole units while Money counts hundredths: a note of 200 becomes 20000 and is
        // formatted as 200. The cast comes before the multiplication, so the product is formed in
        // 64 bits.
        QPushButton* note = button(money.formatMoney(Money(qint64(value) * 100)),
                                   QStringLiteral("note-") + QString::number(value), "outlined", m_banknotes);
        note->setMinimumWidth(88);
        connect(note, &QPushButton::clicked, this, [this, value] {
            // The plan is read at the moment of the click, not when the button was made, so the
            // note is passed on together with the amount tendered right then.
            const Money tendered = plan().tendered;
            edit([value, tendered](TenderEntry& entry) { pressBanknote(entry, value, tendered); });
        });
        m_banknotes->layout()->addWidget(note);
    }
}

void CheckoutDialog::rebuildPaymentsTaken()
{
    clearLayout(m_paymentsList);
    // Without a snapshot or payments the whole box disappears, title included, and the method
    // stops before building any rows.
    const bool any = m_snapshot && !m_snapshot->payments.isEmpty();
    m_paymentsBox->setVisible(any);
    if (!any)
        return;
    const AppTheme theme = AppTheme::of(this);
    const MoneyFormatter money = MoneyFormatter::forLocale(AppLocalizations::of(this).locale());
    for (const Payment& payment : m_snapshot->payments) {
        // The payment stores just the id of its method. If that method is no longer in the list,
        // listed stays null and the row shows a dash with the card icon, but still its amount.
        const PaymentMethod* listed = nullptr;
        for (const PaymentMethod& each : m_methods) {
            if (each.id == payment.methodId)
                listed = &each;
        }
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(
            iconLabel(kindIcon(listed ? listed->kind : QString()), theme.onSurface(), 20, m_paymentsBox));
        row->addWidget(
            makeLabel(listed ? listed->name : QStringLiteral("—"), TextStyle::bodyMedium, m_paymentsBox), 1);
        QLabel* amount = makeLabel(money.formatMoney(Money(payment.amount)), TextStyle::bodyMedium,
                                   m_paymentsBox, QFont::DemiBold);
        amount->setObjectName(QStringLiteral("payment-taken-") + payment.id);
        row->addWidget(amount);
        m_paymentsList->addLayout(row);
    }
}

// Brings everything on screen in line with the snapshot, the session's state and the plan. It
// changes no payment data, so it may be called as often as needed, and whoever changes one of
// those sources must call it.
void CheckoutDialog::refresh()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const CheckoutState& state = m_session->state();
    // Completed is tested first, so the completion page wins even though a snapshot is present.
    // The loading page shows only before the first snapshot.
    if (state.completed)
        m_pages->setCurrentIndex(completionPage);
    else
        m_pages->setCurrentIndex(m_snapshot ? formPage : loadingPage);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    if (m_snapshot) {
        m_subtitle->setText(l10n.pick(QStringLiteral("Adisyon #"), QStringLiteral("Ticket #")) +
                            m_snapshot->ticket.ticketNo);
        m_totalValue->setText(money.formatMoney(m_snapshot->totals.total()));
        const Money paid = m_snapshot->paidTotal();
        m_paidValue->setText(money.formatMoney(paid));
        m_paidPair->setVisible(paid > Money::zero);
    }
    // Taken from the session's state, which keeps the change of the finished payment. The form's
    // own change further down is computed from the current plan instead.
    m_completedChange->setVisible(state.change > Money::zero);
    m_completedChange->setText(l10n.pick(QStringLiteral("Para üstü: "), QStringLiteral("Change: ")) +
                               money.formatMoney(state.change));
    const Money owed = due();
    const PaymentPlan planned = plan();
    const QString code = planned.currency.value_or(baseCurrencyCode());
    const MoneyFormatter paymentMoney = MoneyFormatter::forCurrency(l10n.locale(), code);
    const Money remaining = remainingFor(state.entry, planned, owed);
    QString remainingText = money.formatMoney(remaining);
    // With a rate the same remainder follows in the payment currency, so the cashier reads both,
    // the store's amount first.
    if (planned.rate)
        remainingText +=
            QStringLiteral(" · ") + paymentMoney.formatMoney(foreignUnitsFor(remaining, *planned.rate));
    m_remainingValue->setText(remainingText);
    // The form stays behind the completion for good.
    if (state.completed)
        return;

    const std::optional<PaymentMethod> chosen = method();
    const bool cash = isCash();
    const bool account = chosen && isAccountMethod(*chosen);
    m_accountCard->setVisible(account);
    refreshAccountCard();
    m_cashBox->setVisible(cash);
    // Needs both cash and at least one foreign currency with a rate; with only the store's own
    // currency there would be nothing to choose.
    m_currency->setVisible(cash && m_currency->property("offered").toBool());
    const std::optional<QString>& typed = state.entry.typed;
    // Nothing typed and an emptied entry differ. Without typed text the full amount due is shown
    // in the payment currency; an empty text shows the symbol and "0", and "12" shows the symbol
    // and "12" just as typed, without being formatted.
    m_amount->setText(!typed
                          ? paymentMoney.formatMoney(planned.dueInCurrency)
                          : paymentMoney.symbol() + u' ' + (typed->isEmpty() ? QStringLiteral("0") : *typed));
    m_conversion->setVisible(planned.rate.has_value());
    // The rate is rounded to hundredths for display: 34.567 becomes 3456.7, then 3457, and reads
    // as 34.57. The equivalent before it comes from the plan and not from this rounded figure.
    if (planned.rate)
        m_conversion->setText(l10n.pick(QStringLiteral("Karşılığı "), QStringLiteral("Equals ")) +
                              money.formatMoney(planned.amount) + QStringLiteral(" · 1 ") + code +
                              QStringLiteral(" = ") +
                              money.formatMoney(Money(qint64(std::round(*planned.rate * 100)))));
    const Money change = changeFor(planned, owed, cash);
    // The text is emptied rather than the label hidden, so the label keeps its stretch in the row
    // and the exact amount button stays in place.
    m_change->setText(change > Money::zero
                          ? l10n.pick(QStringLiteral("Para üstü: "), QStringLiteral("Change: ")) +
                                money.formatMoney(change)
                          : QString());
    m_narrowRemaining->setText(l10n.pick(QStringLiteral("Kalan tutar"), QStringLiteral("Remaining")) +
                               QStringLiteral(": ") + remainingText);
    // Opens only with a chosen method, a tendered amount above zero and no payment under way.
    // m_taking covers this dialog's own call, and busy covers the session's state.
    m_take->setEnabled(!m_taking && !state.busy && chosen && planned.tendered > Money::zero);
}
