/*
 * Lets the user create or edit a credit customer in a dialog. The create and edit flows ask for
 * approval first and then open the same form; whether a customer record was passed in decides
 * between the two modes. One shared state object links the steps: building the form stores the
 * input widgets in it, saving reads them and puts the saved id back, and the form's caller picks
 * that id up once the dialog has closed.
 */
#include "payments/ui/customers/CustomerForm.h"

#include "backoffice/Permission.h"
#include "backoffice/ui/RequireApproval.h"
#include "core/money/Currency.h"
#include "core/money/MoneyInput.h"
#include "payments/CustomerAccountRepository.h"
#include "payments/PaymentLimits.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Does not own the widgets: they belong to the form body, and the guarded pointers turn null when
// it is destroyed. The state itself may live longer, since the dialog's callbacks and a save still
// under way hold it too.
struct CustomerFormState
{
    // Empty when a new customer is being created. This one value selects the title, the prefilled
    // texts, the initial focus and whether an id is passed on saving.
    std::optional<Customer> existing;
    QPointer<SegmentedChoice> type;
    QPointer<FormTextField> name;
    QPointer<FormTextField> phone;
    QPointer<FormTextField> email;
    QPointer<FormTextField> limit;
    QPointer<FormTextField> taxOffice;
    QPointer<FormTextField> taxNo;
    QPointer<QPlainTextEdit> address;
    QPointer<QPlainTextEdit> note;
    QPointer<ToggleSwitch> active;
    // Set only after a successful save. The dialog reports just yes or no, so the id travels back
    // to showCustomerForm through this field.
    std::optional<QString> savedId;
};

// Makes a blank optional field count as absent instead of as an empty text: "  " gives none, " 555
// " gives "555".
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Used both when the form is built and when the type is switched, so the two cannot drift apart.
// Only "COMPANY" asks for a company name.
QString nameLabel(const QString& type, const AppLocalizations& l10n)
{
    return type == QStringLiteral("COMPANY")
               ? l10n.pick(QStringLiteral("Firma Unvanı"), QStringLiteral("Company Name"))
               : l10n.pick(QStringLiteral("Ad"), QStringLiteral("Name"));
}

// The field grows between a minimum of the given lines and a maximum of two lines more, with 16
// pixels added to each. For 2 lines at a line spacing of 18, that is 18 * 2 + 16 = 52 up to 18 * 4
// + 16 = 88 pixels.
QPlainTextEdit* multiLine(const QString& key, const QString& text, int lines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(key);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * lines + 16);
    edit->setMaximumHeight(line * (lines + 2) + 16);
    return edit;
}

// Creates the inputs in display order and stores each in the state, where checkedChanges reads
// them. An existing customer fills the fields; initialName is used only when there is none. Every
// input must be stored here, as checkedChanges does not test them for null.
QWidget* buildForm(QWidget* parent,
                   const std::shared_ptr<CustomerFormState>& state,
                   const QString& initialName)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const std::optional<Customer>& existing = state->existing;
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString type = existing ? existing->type : QStringLiteral("PERSON");
    // The callback below lives in a widget, so it holds the state weakly: a widget that is still
    // around does not prolong the life of the state.
    std::weak_ptr<CustomerFormState> weak = state;
    state->type = new SegmentedChoice(
        QStringLiteral("customer-type"),
        {{QStringLiteral("PERSON"), l10n.pick(QStringLiteral("Şahıs"), QStringLiteral("Individual"))},
         {QStringLiteral("COMPANY"), l10n.pick(QStringLiteral("Firma"), QStringLiteral("Company"))}},
        type,
        [weak, l10n](const QString& chosen) {
            // The type choice is built before the name field, so form->name is still null if the
            // callback runs that early. The type then needs no relabelling, because the field is
            // created with the right label anyway.
            if (const std::shared_ptr<CustomerFormState> form = weak.lock(); form && form->name) {
                // The label is looked up by its object name; if there is no such child, the old
                // text simply stays.
                if (auto* label = form->name->findChild<QLabel*>(QStringLiteral("customer-name-label")))
                    label->setText(nameLabel(chosen, l10n));
            }
        },
        body);
    column->addWidget(state->type);
    state->name = new FormTextField(QStringLiteral("customer-name"), nameLabel(type, l10n),
                                    existing ? existing->name : initialName, body);
    column->addWidget(state->name);
    state->phone = new FormTextField(QStringLiteral("customer-phone"),
                                     l10n.pick(QStringLiteral("Telefon"), QStringLiteral("Phone")),
                                     existing ? existing->phone.value_or(QString()) : QString(), body);
    state->phone->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(state->phone);
    state->email = new FormTextField(QStringLiteral("customer-email"),
                                     l10n.pick(QStringLiteral("E-posta"), QStringLiteral("Email")),
                                     existing ? existing->email.value_or(QString()) : QString(), body);
    state->email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(state->email);
    // Shows the stored amount with a decimal comma, so "1500.50" appears as "1500,50". An
    // unchanged limit goes back through parseMoneyInput on saving, so this text has to stay in a
    // form that it reads as the same amount.
    const QString limitText = existing && existing->creditLimit
                                  ? Money(*existing->creditLimit).toString().replace(u'.', u',')
                                  : QString();
    state->limit =
        new FormTextField(QStringLiteral("customer-limit"),
                          l10n.pick(QStringLiteral("Kredi Limiti"), QStringLiteral("Credit Limit")) +
                              QStringLiteral(" (") + currencyFor(baseCurrencyCode()).symbol() + u')',
                          limitText, body);
    state->limit->setHint(
        l10n.pick(QStringLiteral("Boş bırakılırsa limitsiz"), QStringLiteral("Leave empty for no limit")));
    // Filters characters only: a minus sign or a letter cannot be typed, but "1,,2" can. Whether
    // the text is an amount is decided in checkedChanges.
    state->limit->input()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.,]*")), state->limit->input()));
    state->limit->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(state->limit);
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Fatura Bilgileri"), QStringLiteral("Billing Details")),
                  TextStyle::titleSmall, body));
    auto* billing = new QHBoxLayout();
    state->taxOffice =
        new FormTextField(QStringLiteral("customer-tax-office"),
                          l10n.pick(QStringLiteral("Vergi Dairesi"), QStringLiteral("Tax Office")),
                          existing ? existing->taxOffice.value_or(QString()) : QString(), body);
    state->taxNo =
        new FormTextField(QStringLiteral("customer-tax-no"),
                          l10n.pick(QStringLiteral("Vergi / TC No"), QStringLiteral("Tax / ID No")),
                          existing ? existing->taxNo.value_or(QString()) : QString(), body);
    billing->addWidget(state->taxOffice);
    billing->addWidget(state->taxNo);
    column->addLayout(billing);
    column->addWidget(makeLabel(l10n.pick(QStringLiteral("Adres"), QStringLiteral("Address")),
                                TextStyle::labelLarge, body));
    state->address = multiLine(QStringLiteral("customer-address"),
                               existing ? existing->address.value_or(QString()) : QString(), 2, body);
    column->addWidget(state->address);
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Not"), QStringLiteral("Note")), TextStyle::labelLarge, body));
    state->note = multiLine(QStringLiteral("customer-note"),
                            existing ? existing->note.value_or(QString()) : QString(), 1, body);
    column->addWidget(state->note);
    // A new customer starts out active.
    state->active = new ToggleSwitch(l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")),
                                     existing ? existing->isActive : true, body);
    state->active->setObjectName(QStringLiteral("customer-active"));
    column->addWidget(state->active);
    column->addStretch(1);
    // For a new customer the name is the first thing to type; when editing, the focus is not
    // moved.
    if (!existing)
        state->name->input()->setFocus();
    return body;
}

// Checks at the fields; the change set to save, or none when a field is refused.
std::optional<CustomersCompanion> checkedChanges(CustomerFormState& state, const AppLocalizations& l10n)
{
    // Collected in a flag instead of returning at the first problem, so an empty name and a bad
    // limit are both marked in a single attempt.
    bool valid = true;
    if (state.name->text().trimmed().isEmpty()) {
        state.name->setError(
            l10n.pick(QStringLiteral("Bu alan zorunlu"), QStringLiteral("This field is required")));
        valid = false;
    }
    const QString limitText = state.limit->text().trimmed();
    // Stays empty when the field is empty, which means no limit. Typing 0 is different: it gives a
    // real limit of zero.
    std::optional<Money> limit;
    if (!limitText.isEmpty()) {
        limit = parseMoneyInput(limitText);
        // Refuses text that is not an amount, and amounts outside zero to maxTenderAmount; both
        // ends are accepted. The parse result is tested first, because the comparisons dereference
        // it.
        if (!limit || *limit < Money::zero || *limit > maxTenderAmount) {
            state.limit->setError(
                l10n.pick(QStringLiteral("Geçerli bir tutar girin"), QStringLiteral("Enter a valid amount")));
            valid = false;
        }
    }
    // The change set is put together only from here on, so a refused form yields nothing that
    // could be saved in part.
    if (!valid)
        return std::nullopt;
    CustomersCompanion changes;
    changes.type = state.type->selected();
    changes.name = state.name->text().trimmed();
    changes.phone = trimmedOrNone(state.phone->text());
    changes.email = trimmedOrNone(state.email->text());
    changes.taxOffice = trimmedOrNone(state.taxOffice->text());
    changes.taxNo = trimmedOrNone(state.taxNo->text());
    changes.address = trimmedOrNone(state.address->toPlainText());
    changes.note = trimmedOrNone(state.note->toPlainText());
    // The limit is handed over in minor units, the same unit from which buildForm creates its
    // Money when the customer is edited.
    changes.creditLimit = limit ? std::optional<qint64>(limit->amountMinor()) : std::nullopt;
    changes.isActive = state.active->isChecked();
    return changes;
}

// The dialog's primary action: true only once the repository has accepted the customer, false for
// every refusal. The state is taken by value as a shared pointer, so it lasts through the wait
// even if the dialog goes away.
QCoro::Task<bool> saveForm(QPointer<QWidget> context,
                           std::shared_ptr<CustomerFormState> state,
                           std::shared_ptr<CustomerAccountRepository> customers)
{
    // Without the calling widget there is nowhere to show a message, and without the name field
    // the form has already been destroyed and cannot be read.
    if (!context || !state->name)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(context);
    const std::optional<CustomersCompanion> changes = checkedChanges(*state, l10n);
    // The fields already show their own errors at this point, so no further message is needed.
    if (!changes)
        co_return false;
    // Left empty for a new customer; when editing, it tells the repository which record the
    // changes belong to.
    std::optional<QString> existingId;
    if (state->existing)
        existingId = state->existing->id;
    QCoro::Task<Result<QString>> saving = customers->saveCustomer(*changes, existingId);
    const Result<QString> saved = co_await std::move(saving);
    // The repository can still refuse what passed the field checks, and its own error text is
    // shown. The calling widget may have gone during the wait, so it is tested again; the result
    // is false either way.
    if (!saved.ok()) {
        if (context)
            SnackBar::show(context, saved.error().text(l10n.language()), std::nullopt,
                           QStringLiteral("customer-refused"));
        co_return false;
    }
    // Must be set before true is returned, since showCustomerForm treats a missing id as nothing
    // saved.
    state->savedId = saved.value();
    co_return true;
}

// Built outside any coroutine: GCC destroys lambda captures made inside one twice.
AppDialogOptions formOptions(QWidget* context,
                             std::shared_ptr<CustomerFormState> state,
                             std::shared_ptr<CustomerAccountRepository> customers,
                             const QString& initialName)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    // Guards the widget that opened the dialog, not the dialog: messages about a refused save
    // appear there.
    QPointer<QWidget> guard = context;
    AppDialogOptions options;
    options.title = state->existing
                        ? l10n.pick(QStringLiteral("Cariyi Düzenle"), QStringLiteral("Edit Account"))
                        : l10n.pick(QStringLiteral("Yeni Cari"), QStringLiteral("New Account"));
    options.objectName = QStringLiteral("customerForm");
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    options.secondaryLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    // This callback and the one for saving capture the same state, which is how the inputs created
    // here reach saveForm.
    options.body = [state, initialName](QWidget* parent) { return buildForm(parent, state, initialName); };
    options.primaryAction = [guard, state, customers] { return saveForm(guard, state, customers); };
    return options;
}

} // namespace

// Gives the id of the saved customer, or none when the dialog was cancelled. It does not ask for
// permission itself; the two flows below do so before calling it.
QCoro::Task<std::optional<QString>> showCustomerForm(QWidget* context,
                                                     CustomerServices services,
                                                     std::optional<Customer> existing,
                                                     std::optional<QString> initialName)
{
    QPointer<QWidget> guard = context;
    // Held by this coroutine as well as by the dialog's callbacks, so the saved id can still be
    // read after the dialog has closed.
    auto state = std::make_shared<CustomerFormState>();
    state->existing = std::move(existing);
    AppDialogOptions options =
        formOptions(context, state, services.accounts, initialName.value_or(QString()));
    QCoro::Task<bool> showing = showAppDialog(context, std::move(options));
    const bool saved = co_await std::move(showing);
    // The calling widget is tested because it may have gone while the dialog was open. In that
    // case the answer is none even if the customer was saved.
    if (!saved || !guard || !state->savedId)
        co_return std::nullopt;
    showSavedSnackBar(guard);
    co_return std::optional<QString>(*state->savedId);
}

// Asks for approval, then shows an empty form with at most the name filled in. The result is none
// if approval is declined, the calling widget disappears or the form is cancelled, so a caller
// cannot tell these cases apart.
QCoro::Task<std::optional<QString>> createCustomerFlow(QWidget* context,
                                                       CustomerServices services,
                                                       std::optional<QString> initialName)
{
    QPointer<QWidget> guard = context;
    QCoro::Task<std::optional<User>> approving = requireApproval(
        context, services.approvals, Permission::customerManage, QStringLiteral("customer.create"));
    const std::optional<User> approver = co_await std::move(approving);
    // Tested before context is used again below: that raw pointer may no longer be valid after the
    // wait, and only the guard can tell.
    if (!guard || !approver)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> showing =
        showCustomerForm(context, services, std::nullopt, initialName);
    const std::optional<QString> saved = co_await std::move(showing);
    co_return saved;
}

// Here the approval request names the customer concerned, which creation cannot do as there is no
// id yet. The customer is taken by value, so the form shows the record as it was when the flow
// started, however long approval takes.
QCoro::Task<void> editCustomerFlow(QWidget* context, CustomerServices services, Customer customer)
{
    QPointer<QWidget> guard = context;
    QCoro::Task<std::optional<User>> approving =
        requireApproval(context, services.approvals, Permission::customerManage,
                        QStringLiteral("customer.edit"), QStringLiteral("customer"), customer.id);
    const std::optional<User> approver = co_await std::move(approving);
    if (!guard || !approver)
        co_return;
    // The id that comes back is dropped, since the caller already knows which customer it is
    // editing.
    QCoro::Task<std::optional<QString>> showing = showCustomerForm(context, services, customer, std::nullopt);
    co_await std::move(showing);
}
