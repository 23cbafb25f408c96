/*
 * Collects money against a customer's account. collectPayment() asks for approval, fills a shared
 * state and opens a dialog; the form's handlers write each edit into that state, and submit()
 * reads it back, checks it and has the repository record the tenders. Adding or removing a payment
 * line rebuilds the line widgets from the state, so the state and not the widgets is the source of
 * truth. quickCollect() loads the account and the methods first and then takes the same path.
 */
#include "payments/ui/customers/CollectDialog.h"

#include "backoffice/Permission.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/RequireApproval.h"
#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "core/money/Currency.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/DateTimeText.h"
#include "payments/CollectionEntry.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/PaymentLimits.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/IconButton.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// One part of the payment. The text stays as typed and is parsed when needed, so an unfinished
// entry survives a rebuild of the rows.
struct CollectLine
{
    PaymentMethod method;
    QString text;
};

// Everything the dialog edits. The dialog's options hold it strongly while the widgets' handlers
// hold it weakly; the widget pointers turn null when Qt destroys the widgets, so they are tested
// where they may be gone.
struct CollectState
{
    CustomerAccount account;
    QList<PaymentMethod> methods;
    QList<CollectLine> lines;
    // Charges ticked by the user, in the order of ticking; empty when the choice is left to the
    // oldest-first rule that the form's hint describes.
    QStringList selectedChargeIds;
    QString note;
    // The user of the staff session, who is not necessarily the one who approved.
    std::optional<QString> userId;
    // The form's widgets, rebuilt when a line is added or removed.
    QPointer<QWidget> body;
    QPointer<QVBoxLayout> linesBox;
    // Runs parallel to the lines: field i belongs to line i, which submit() relies on to place its
    // errors.
    QList<QPointer<FormTextField>> amountFields;
    QPointer<QLabel> total;
    QPointer<QLabel> creditHint;
};

// Text that does not parse counts as zero, so the total can follow the typing. submit() is
// stricter and rejects such a line.
Money totalOf(const CollectState& state)
{
    Money total;
    for (const CollectLine& line : state.lines)
        total = total.plus(collectLineAmount(line.text).value_or(Money::zero));
    return total;
}

// Recomputes the total and the credit hint from the state; runs after each amount edit and after
// each rebuild of the lines.
void refreshTotal(CollectState& state)
{
    if (!state.total)
        return;
    const AppLocalizations l10n = AppLocalizations::of(state.total);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const Money total = totalOf(state);
    const Money balance = state.account.balance();
    state.total->setText(money.formatMoney(total));
    // The hint needs a debt to exceed: with 40 owed and 50 entered it names 10 as credit. With
    // nothing owed it stays hidden, whatever is entered.
    const bool surplus = balance > Money::zero && total > balance;
    state.creditHint->setVisible(surplus);
    if (surplus) {
        const QString extra = money.formatMoney(total.minus(balance));
        state.creditHint->setText(
            l10n.pick(QStringLiteral("Borcu aşan ") + extra + QStringLiteral(" avans (alacak) olarak kalır."),
                      extra + QStringLiteral(" above the debt stays as credit.")));
    }
}

// Declared ahead because the two functions call each other: a rebuild makes the rows, and a row's
// remove button starts a rebuild.
void rebuildLines(const std::shared_ptr<CollectState>& state);

// Builds the widgets of one payment line. The index is fixed in the handlers and object names when
// the row is made, so removing a line calls for rebuilding all rows.
QWidget* lineRow(const std::shared_ptr<CollectState>& state, int index, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* method = new FormDropDown(QStringLiteral("collect-method-%1").arg(index),
                                    l10n.pick(QStringLiteral("Yöntem"), QStringLiteral("Method")), row);
    for (const PaymentMethod& each : state->methods)
        method->addEntry(each.name, each.id);
    // Selected before the handler is connected, so setting the starting value does not write back
    // to the state.
    method->select(state->lines[index].method.id);
    // The handlers take a weak pointer so that a row does not keep the form's state alive.
    std::weak_ptr<CollectState> weak = state;
    QObject::connect(method, &FormDropDown::picked, row, [weak, index](const QVariant& value) {
        const std::shared_ptr<CollectState> form = weak.lock();
        // The row's line may already have been removed, so the index is checked before use.
        if (!form || index >= form->lines.size())
            return;
        // The picked value is only an id; the full method is copied from the list. An id not found
        // there leaves the line unchanged.
        for (const PaymentMethod& each : form->methods) {
            if (each.id == value.toString())
                form->lines[index].method = each;
        }
    });
    layout->addWidget(method, 1);
    auto* amount =
        new FormTextField(QStringLiteral("collect-amount-%1").arg(index),
                          l10n.pick(QStringLiteral("Tutar"), QStringLiteral("Amount")) +
                              QStringLiteral(" (") + currencyFor(baseCurrencyCode()).symbol() + u')',
                          state->lines[index].text, row);
    amount->input()->setMaxLength(20);
    // Limits typing to digits, dots and commas, so a minus sign cannot be entered. Input such as
    // "1,,2" still passes; whether it is an amount is decided by collectLineAmount().
    amount->input()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), amount->input()));
    amount->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QObject::connect(amount->input(), &QLineEdit::textChanged, row, [weak, index](const QString& text) {
        const std::shared_ptr<CollectState> form = weak.lock();
        if (!form || index >= form->lines.size())
            return;
        // Typing updates the state and the total without a rebuild, which would replace the field
        // being typed in.
        form->lines[index].text = text;
        refreshTotal(*form);
    });
    state->amountFields.append(amount);
    layout->addWidget(amount, 1);
    // A single line gets no remove button, which keeps at least one line in the form.
    if (state->lines.size() >= 2) {
        auto* remove = new IconButton(row);
        remove->setObjectName(QStringLiteral("collect-remove-%1").arg(index));
        remove->setIcon(appIcon(AppIcon::deleteBin, AppTheme::of(parent).error()));
        remove->setToolTip(l10n.pick(QStringLiteral("Sil"), QStringLiteral("Delete")));
        QObject::connect(remove, &IconButton::clicked, row, [weak, index] {
            const std::shared_ptr<CollectState> form = weak.lock();
            if (!form || form->lines.size() < 2 || index >= form->lines.size())
                return;
            form->lines.removeAt(index);
            rebuildLines(form);
        });
        layout->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return row;
}

// Replaces all line widgets with new ones made from the state. Amounts and methods are kept
// because they live in the lines; keyboard focus in a replaced field is not.
void rebuildLines(const std::shared_ptr<CollectState>& state)
{
    // Both are set by buildBody() and turn null once the form is destroyed.
    if (!state->linesBox || !state->body)
        return;
    clearLayout(state->linesBox);
    // lineRow() appends its field, so the list must be empty here or its positions would no longer
    // match the lines.
    state->amountFields.clear();
    for (int i = 0; i < state->lines.size(); ++i)
        state->linesBox->addWidget(lineRow(state, i, state->body));
    // Adding or removing a line fires no text change, so the total is refreshed here.
    refreshTotal(*state);
}

// Builds the form and stores in the state the widgets that later change. The line rows come last,
// through rebuildLines(), because that step needs the body and the lines' layout and refreshes the
// total and hint labels.
QWidget* buildBody(QWidget* parent, const std::shared_ptr<CollectState>& state)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    auto* body = new QWidget(parent);
    state->body = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeLabel(l10n.pick(QStringLiteral("Ödeme"), QStringLiteral("Payment")),
                                TextStyle::titleSmall, body));
    state->linesBox = new QVBoxLayout();
    state->linesBox->setSpacing(8);
    column->addLayout(state->linesBox);
    auto* add = new QPushButton(
        l10n.pick(QStringLiteral("Başka yöntem ekle"), QStringLiteral("Add another method")), body);
    add->setObjectName(QStringLiteral("collect-add-part"));
    add->setProperty("variant", "text");
    add->setIcon(appIcon(AppIcon::add, AppTheme::of(parent).primary()));
    std::weak_ptr<CollectState> weak = state;
    QObject::connect(add, &QPushButton::clicked, body, [weak] {
        const std::shared_ptr<CollectState> form = weak.lock();
        if (!form)
            return;
        // The first line starts with the first method, so an added one starts with the second if
        // there is one. With three methods a third line also starts with the second. The list must
        // not be empty, which collectPayment() checks before opening the dialog.
        form->lines.append({form->methods.size() >= 2 ? form->methods[1] : form->methods[0], QString()});
        rebuildLines(form);
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    auto* note =
        new FormTextField(QStringLiteral("collect-note"),
                          l10n.pick(QStringLiteral("Not"), QStringLiteral("Note")), state->note, body);
    note->input()->setMaxLength(int(maxNoteLength));
    note->input()->setPlaceholderText(l10n.pick(QStringLiteral("Ör. ay sonu ödenecek, fatura no…"),
                                                QStringLiteral("E.g. due end of month, invoice no…")));
    QObject::connect(note->input(), &QLineEdit::textChanged, body, [weak](const QString& text) {
        // Kept as typed; submit() trims it.
        if (const std::shared_ptr<CollectState> form = weak.lock())
            form->note = text;
    });
    column->addWidget(note);
    auto* totalRow = new QHBoxLayout();
    totalRow->addWidget(makeLabel(l10n.pick(QStringLiteral("Toplam tutar"), QStringLiteral("Total amount")),
                                  TextStyle::titleSmall, body));
    // Created empty; the rebuild at the end of this function fills it in.
    state->total = makeLabel(QString(), TextStyle::titleMedium, body, QFont::Bold);
    state->total->setObjectName(QStringLiteral("collect-total"));
    totalRow->addStretch(1);
    totalRow->addWidget(state->total);
    column->addLayout(totalRow);
    state->creditHint = makeLabel(QString(), TextStyle::bodySmall, body);
    state->creditHint->setObjectName(QStringLiteral("collect-credit-hint"));
    state->creditHint->setWordWrap(true);
    setMuted(state->creditHint);
    column->addWidget(state->creditHint);
    if (!state->account.openCharges.isEmpty()) {
        column->addWidget(makeLabel(l10n.pick(QStringLiteral("Açık Borçlar"), QStringLiteral("Open Charges")),
                                    TextStyle::titleSmall, body));
        QLabel* hint = makeLabel(
            l10n.pick(QStringLiteral("Kapatılacak borçları seçebilirsiniz; seçilmezse en eski borçtan "
                                     "başlanır."),
                      QStringLiteral("You can pick which charges to settle; otherwise the oldest are "
                                     "settled first.")),
            TextStyle::bodySmall, body);
        hint->setWordWrap(true);
        setMuted(hint);
        column->addWidget(hint);
        // Open charges carry only an id and the open amount, so the transactions are indexed by id
        // once for their date, ticket and description.
        QHash<QString, AccountTransaction> byId;
        for (const AccountTransaction& each : state->account.transactions)
            byId.insert(each.id, each);
        for (const auto& [chargeId, open] : state->account.openCharges) {
            const AccountTransaction charge = byId.value(chargeId);
            // A ticket whose number is not known gives an empty string, and the title falls back
            // to the description and then to a dash.
            const QString number =
                charge.ticketId ? state->account.ticketNumbers.value(*charge.ticketId) : QString();
            const QString title =
                !number.isEmpty() ? l10n.pick(QStringLiteral("Adisyon "), QStringLiteral("Ticket ")) + number
                : charge.description && !charge.description->isEmpty() ? *charge.description
                                                                       : QStringLiteral("—");
            auto* row = new QHBoxLayout();
            auto* box = new QCheckBox(
                title + QStringLiteral("  ·  ") + formatDateTime(charge.createdAt, l10n.locale()), body);
            box->setObjectName(QStringLiteral("charge-") + chargeId);
            // A copy for the handler, which runs long after this loop step has ended.
            const QString id = chargeId;
            QObject::connect(box, &QCheckBox::toggled, body, [weak, id](bool ticked) {
                const std::shared_ptr<CollectState> form = weak.lock();
                if (!form)
                    return;
                // Removing before appending keeps an id in the list at most once. Ticking A and B,
                // then A off and on again, leaves B, A.
                form->selectedChargeIds.removeAll(id);
                if (ticked)
                    form->selectedChargeIds.append(id);
            });
            row->addWidget(box, 1);
            row->addWidget(makeLabel(money.formatMoney(open), TextStyle::bodyMedium, body, QFont::Bold));
            column->addLayout(row);
        }
    }
    column->addStretch(1);
    rebuildLines(state);
    return body;
}

// Checks the form and records the collection; answers true only when the repository reports
// success. The parameters are taken by value so that the coroutine holds them itself while it
// waits.
QCoro::Task<bool> submit(QPointer<QWidget> context,
                         std::shared_ptr<CollectState> state,
                         std::shared_ptr<CustomerAccountRepository> customers)
{
    if (!context || !state->body)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(context);
    bool valid = true;
    QList<CollectionTender> tenders;
    // All lines are checked before giving up, so every unreadable amount is marked in one go.
    for (int i = 0; i < state->lines.size(); ++i) {
        const std::optional<Money> amount = collectLineAmount(state->lines[i].text);
        if (!amount) {
            if (i < state->amountFields.size() && state->amountFields[i])
                state->amountFields[i]->setError(l10n.pick(QStringLiteral("Geçerli bir tutar girin"),
                                                           QStringLiteral("Enter a valid amount")));
            valid = false;
        } else if (*amount > Money::zero) {
            // A zero amount is readable but makes no tender: lines of 50 and 0 record a single
            // tender of 50.
            tenders.append({*amount, state->lines[i].method.id});
        }
    }
    if (!valid)
        co_return false;
    // Every line was readable, but none was above zero; the error goes to the first field.
    if (tenders.isEmpty()) {
        if (!state->amountFields.isEmpty() && state->amountFields[0])
            state->amountFields[0]->setError(l10n.pick(QStringLiteral("0'dan büyük bir tutar girin"),
                                                       QStringLiteral("Enter an amount above 0")));
        co_return false;
    }
    const QString note = state->note.trimmed();
    // Stays empty if the call throws, which tells an exception apart from a result that carries an
    // error.
    std::optional<Result<Money>> recorded;
    try {
        // A note of only spaces is passed as no note, and a missing session user as an empty id.
        QCoro::Task<Result<Money>> recording = customers->recordCollection(
            state->account.customer.id, note.isEmpty() ? std::nullopt : std::optional<QString>(note), tenders,
            state->selectedChargeIds, state->userId.value_or(QString()));
        recorded = co_await std::move(recording);
    } catch (...) {
        logError(QStringLiteral("Tahsilat kaydedilemedi"), describeException(std::current_exception()));
    }
    // The screen may have gone while the recording was awaited, and the notices below need it.
    if (!context)
        co_return false;
    if (!recorded) {
        SnackBar::show(
            context,
            l10n.pick(
                QStringLiteral("Tahsilat kaydedilemedi; hiçbir şey yazılmadı. Tekrar deneyin."),
                QStringLiteral("The collection could not be recorded; nothing was written. Try again.")),
            std::nullopt, QStringLiteral("collect-failed"));
        co_return false;
    }
    // The repository answered but refused; its own error supplies the text.
    if (!recorded->ok()) {
        SnackBar::show(context, recorded->error().text(l10n.language()), std::nullopt,
                       QStringLiteral("collect-failed"));
        co_return false;
    }
    co_return true;
}

// Built outside any coroutine: GCC destroys lambda captures made inside one twice.
AppDialogOptions collectOptions(QWidget* context,
                                std::shared_ptr<CollectState> state,
                                std::shared_ptr<CustomerAccountRepository> customers)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    // The primary action can run long after this function returns, when the context may no longer
    // exist.
    QPointer<QWidget> guard = context;
    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Tahsilat Al"), QStringLiteral("Collect Payment"));
    options.subtitle = state->account.customer.name +
                       l10n.pick(QStringLiteral(" · güncel bakiye "), QStringLiteral(" · current balance ")) +
                       MoneyFormatter::forLocale(l10n.locale()).formatMoney(state->account.balance());
    options.objectName = QStringLiteral("collectDialog");
    options.primaryLabel = l10n.pick(QStringLiteral("Tahsilat Al"), QStringLiteral("Collect Payment"));
    options.secondaryLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    // This strong capture and the one in the primary action keep the state alive after
    // collectPayment() has handed it over; the form's handlers add no hold of their own.
    options.body = [state](QWidget* parent) { return buildBody(parent, state); };
    options.primaryAction = [guard, state, customers] { return submit(guard, state, customers); };
    return options;
}

} // namespace

// Runs one collection from approval to confirmation. Answers true only if the payment was recorded
// and the calling screen still exists, so a caller can go on to refresh that screen.
QCoro::Task<bool> collectPayment(QWidget* context,
                                 CustomerServices services,
                                 CustomerAccount account,
                                 QList<PaymentMethod> methods)
{
    QPointer<QWidget> guard = context;
    QCoro::Task<std::optional<User>> approving =
        requireApproval(context, services.approvals, Permission::customerCollect,
                        QStringLiteral("customer.collect"), QStringLiteral("customer"), account.customer.id);
    const std::optional<User> approver = co_await std::move(approving);
    // Stops without a message if approval was not given, the screen has gone or there is no
    // payment method. The last check also protects the first line below, which takes the first
    // method.
    if (!approver || !guard || methods.isEmpty())
        co_return false;
    auto state = std::make_shared<CollectState>();
    state->account = account;
    state->methods = methods;
    const QChar mark = MoneyFormatter::forLocale(AppLocalizations::of(context).locale()).decimalMark();
    // The form opens with one line whose text is made from the balance, written with the decimal
    // mark of the UI's locale.
    state->lines.append({methods.constFirst(), initialCollectText(account.balance(), mark)});
    // The collection is booked under the signed-in user; the approver is used only to let the
    // dialog open.
    if (const std::optional<StaffSession>& session = services.session.session())
        state->userId = session->user.id;
    AppDialogOptions options = collectOptions(context, state, services.accounts);
    QCoro::Task<bool> showing = showAppDialog(context, std::move(options));
    const bool recorded = co_await std::move(showing);
    if (recorded && guard) {
        const AppLocalizations l10n = AppLocalizations::of(guard);
        showSavedSnackBar(
            guard, l10n.pick(QStringLiteral("Tahsilat kaydedildi"), QStringLiteral("Payment recorded")));
    }
    co_return recorded&& guard;
}

// Collects from a place that knows only the customer's id: loads the account and the methods, then
// hands both to collectPayment().
QCoro::Task<void> quickCollect(QWidget* context, CustomerServices services, QString customerId)
{
    QPointer<QWidget> guard = context;
    std::shared_ptr<CustomerAccountRepository> customers = services.accounts;
    QCoro::Task<std::optional<CustomerAccount>> loading = customers->loadCustomerAccount(customerId);
    const std::optional<CustomerAccount> account = co_await std::move(loading);
    QCoro::Task<QList<PaymentMethod>> listing = customers->collectionMethods();
    const QList<PaymentMethod> methods = co_await std::move(listing);
    // Checked once after both loads, as the screen can close during either. An account that was
    // not found ends the call silently.
    if (!guard || !account)
        co_return;
    QCoro::Task<bool> collecting = collectPayment(guard, services, *account, methods);
    co_await std::move(collecting);
}
