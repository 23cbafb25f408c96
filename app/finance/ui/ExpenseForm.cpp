/*
 * Shows the form for a new or existing expense and saves what was entered. `showExpenseForm` loads
 * the known types and fills a shared state, `buildBody` makes the widgets that read and change it,
 * and `saveExpense` turns it into an `ExpenseInput` for the repository. An expense linked to a
 * cash movement is locked: its amount and method can't be edited and it gets no delete button. The
 * services are held by reference or pointer, so they must outlive the open dialog.
 */
#include "finance/ui/ExpenseForm.h"

#include "backoffice/StaffSessionNotifier.h"
#include "finance/FinanceRepository.h"
#include "finance/ui/DateField.h"
#include "finance/ui/FinanceServices.h"
#include "finance/ui/FormPanel.h"
#include "payments/MoneyText.h"
#include "payments/ui/MoneyInputField.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shared by the dialog's callbacks and the coroutines, so it lives as long as one of them needs
// it. The widgets belong to Qt parents and can go first, hence the `QPointer` members; the plain
// values remain usable without them.
struct ExpenseFormState
{
    // No value means a new expense.
    std::optional<Expense> edited;
    QString userId;
    QStringList types;
    qint64 date = 0;
    QString method = QStringLiteral("CASH");
    // Keeps its value while the switch is hidden, so it counts only together with the CASH method.
    bool fromTill = true;
    bool locked = false;
    QPointer<FormTextField> type;
    QList<QPointer<ChipButton>> chips;
    QPointer<MoneyInputField> amount;
    QPointer<FormTextField> description;
    // Stays null when editing, since the switch is built only for a new expense.
    QPointer<QWidget> tillSwitch;
    QPointer<QLabel> error;
    QPointer<QWidget> panel;
};

// Builds the widgets from the state, so `types`, `date`, `method`, `fromTill` and `locked` must be
// set before the dialog calls it.
QWidget* buildBody(const std::shared_ptr<ExpenseFormState>& form, FinanceServices& services, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* body = new QWidget(parent);
    form->panel = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const QString storedType = form->edited ? form->edited->category : QString();
    form->type = new FormTextField(QStringLiteral("expense-category"),
                                   l10n.pick(QStringLiteral("Masraf türü"), QStringLiteral("Expense type")),
                                   storedType, body);
    column->addWidget(form->type);
    auto* chips = new QWidget(body);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const QString& type : form->types) {
        // The matching chip is selected here by hand: the field already has its text before the
        // `textChanged` handler below is connected.
        auto* chip = new ChipButton(type, type == storedType, std::nullopt, chips);
        chip->setObjectName(QStringLiteral("expense-type-") + type);
        form->chips.append(chip);
        flow->addWidget(chip);
        // A click only fills in the text; the selection follows from the `textChanged` handler, so
        // typing and clicking take the same path.
        QObject::connect(chip, &ChipButton::clicked, chip, [form, type] {
            if (form->type)
                form->type->input()->setText(type);
        });
    }
    // Compares the whole text exactly, so a type typed freely selects no chip, and typing "Su"
    // selects that chip until another letter follows.
    QObject::connect(form->type->input(), &QLineEdit::textChanged, body, [form](const QString& text) {
        for (const QPointer<ChipButton>& chip : form->chips) {
            if (chip)
                chip->setSelected(chip->text() == text);
        }
    });
    column->addWidget(chips);

    form->amount = new MoneyInputField(l10n.pick(QStringLiteral("Tutar"), QStringLiteral("Amount")),
                                       QStringLiteral("expense-amount"), true, std::nullopt, body);
    if (form->edited)
        form->amount->input()->setText(Money(form->edited->amount).toString());
    column->addWidget(form->amount);
    // Saving an existing expense doesn't touch its cash movement, so a new amount here would make
    // the two differ. The field is disabled and faded, and the note says where to correct it.
    if (form->locked) {
        form->amount->setEnabled(false);
        auto* fade = new QGraphicsOpacityEffect(form->amount);
        fade->setOpacity(0.6);
        form->amount->setGraphicsEffect(fade);
        QLabel* note =
            makeLabel(l10n.pick(QStringLiteral("Bu masraf kasa çıkışıyla bağlı; tutarı gün sonu ekranından "
                                               "düzeltin."),
                                QStringLiteral("This expense is linked to a cash out; correct the amount on "
                                               "the day-end screen.")),
                      TextStyle::bodySmall, body);
        note->setObjectName(QStringLiteral("expense-locked-note"));
        note->setWordWrap(true);
        setMuted(note);
        column->addWidget(note);
    }

    auto* method =
        new FormDropDown(QStringLiteral("expense-method"),
                         l10n.pick(QStringLiteral("Ödeme şekli"), QStringLiteral("Payment method")), body);
    // The second argument is the code that is stored and that the repository checks; only the
    // label depends on the language.
    method->addEntry(l10n.pick(QStringLiteral("Nakit"), QStringLiteral("Cash")), QStringLiteral("CASH"));
    method->addEntry(l10n.pick(QStringLiteral("Kart"), QStringLiteral("Card")), QStringLiteral("CARD"));
    method->addEntry(l10n.pick(QStringLiteral("Havale/EFT"), QStringLiteral("Bank transfer")),
                     QStringLiteral("TRANSFER"));
    method->select(form->method);
    // A linked expense has to remain CASH, as its movement took cash from the till.
    method->setEnabled(!form->locked);
    column->addWidget(method);

    // A pick goes straight into the state, where the save reads it; the field itself isn't kept.
    column->addWidget(new DateField(
        QStringLiteral("expense-date"), l10n.pick(QStringLiteral("Tarih"), QStringLiteral("Date")),
        form->date, [form](qint64 date) { form->date = date; }, body));
    form->description =
        new FormTextField(QStringLiteral("expense-description"),
                          l10n.pick(QStringLiteral("Açıklama"), QStringLiteral("Description")),
                          form->edited ? form->edited->description.value_or(QString()) : QString(), body);
    column->addWidget(form->description);

    // Offered only for a new expense, because the repository makes the till link only at creation.
    if (!form->edited) {
        auto* till = new ToggleSwitch(
            l10n.pick(QStringLiteral("Kasadan ödendi"), QStringLiteral("Paid from the till")), form->fromTill,
            body);
        till->setObjectName(QStringLiteral("expense-from-cash"));
        till->setToolTip(l10n.pick(QStringLiteral("Gün sonu kasasına nakit çıkışı olarak yazılır."),
                                   QStringLiteral("Recorded as a cash out in the day-end till.")));
        QObject::connect(till, &ToggleSwitch::toggled, till, [form](bool on) { form->fromTill = on; });
        form->tillSwitch = till;
        // Sets the first state by hand; the `picked` handler below takes over when the user
        // changes the method.
        till->setVisible(form->method == QLatin1String("CASH"));
        column->addWidget(till);
    }
    // Hiding the switch leaves `fromTill` alone, so going from CASH to CARD and back brings the
    // earlier choice back.
    QObject::connect(method, &FormDropDown::picked, body, [form](const QVariant& value) {
        form->method = value.toString();
        if (form->tillSwitch)
            form->tillSwitch->setVisible(form->method == QLatin1String("CASH"));
    });

    form->error = makeFormError(QStringLiteral("expense-error"), body);
    column->addWidget(form->error);

    // A locked expense gets no delete button; the soft delete would leave its cash movement in
    // place.
    if (form->edited && !form->locked) {
        auto* remove = new DeleteButton(
            form->edited->category,
            [form, &services]() -> QCoro::Task<void> {
                QCoro::Task<void> deleting = services.finance.deleteExpense(form->edited->id);
                // The panel closes only once the delete has finished.
                co_await std::move(deleting);
                closePanelOf(form->panel);
            },
            body);
        remove->setObjectName(QStringLiteral("expense-delete"));
        column->addWidget(remove, 0, Qt::AlignLeft);
    }
    column->addStretch();
    return body;
}

// Returns true only when the repository has saved the row; a missing field, a failed check, a
// declined approval or a refusal gives false. The form is passed by value, so the state survives
// the waits.
QCoro::Task<bool> saveExpense(std::shared_ptr<ExpenseFormState> form, FinanceServices* services)
{
    if (!form->type || !form->amount || !form->description)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(form->panel);
    // Clears the messages of the previous attempt before checking again.
    showFormError(form->error, QString());
    form->type->setError(std::nullopt);
    if (form->type->text().trimmed().isEmpty()) {
        form->type->setError(
            l10n.pick(QStringLiteral("Bu alan zorunlu"), QStringLiteral("This field is required")));
        co_return false;
    }
    // A locked expense sends its stored amount back unchanged and skips the field, so editing its
    // type, date or description can't alter the sum.
    Money amount = form->edited ? Money(form->edited->amount) : Money::zero;
    if (!form->locked) {
        if (!form->amount->validate())
            co_return false;
        // Text that can't be parsed becomes zero, which the repository refuses with
        // AMOUNT_REQUIRED.
        amount = tryParseMoneyField(form->amount->text()).value_or(Money::zero);
    }
    // Filled before the approval is awaited, so what gets saved is what the form held when the
    // save began.
    ExpenseInput input;
    input.id = form->edited ? std::optional<QString>(form->edited->id) : std::nullopt;
    input.amount = amount;
    input.category = form->type->text();
    input.description = form->description->text();
    input.paymentMethod = form->method;
    // Passed as it stands, even for an edit or a card payment; the repository applies it only to a
    // new CASH expense.
    input.paidFromTill = form->fromTill;
    input.spentAt = form->date;
    input.userId = form->userId;
    // Taking money out of the till needs the drawer's approval, as a cash out does.
    if (!form->edited && form->fromTill && form->method == QLatin1String("CASH")) {
        // Asked before the repository is called, so a refusal here leaves neither an expense nor a
        // cash out behind.
        QCoro::Task<bool> approving = services->approveCashOut(form->panel);
        const bool approved = co_await std::move(approving);
        if (!approved)
            co_return false;
    }
    QCoro::Task<Result<QString>> saving = services->finance.saveExpense(std::move(input));
    const Result<QString> saved = co_await std::move(saving);
    if (!saved) {
        // The repository's refusal carries both languages; the one in use is shown and the entered
        // values stay in the form.
        showFormError(form->error, saved.error().text(l10n.language()));
        co_return false;
    }
    co_return true;
}

// Both callbacks capture the shared state, so it exists for as long as the dialog keeps its
// options.
AppDialogOptions expenseDialog(const std::shared_ptr<ExpenseFormState>& form,
                               FinanceServices& services,
                               const AppLocalizations& l10n)
{
    AppDialogOptions options;
    options.objectName = QStringLiteral("expenseForm");
    options.title = form->edited
                        ? l10n.pick(QStringLiteral("Masrafı düzenle"), QStringLiteral("Edit expense"))
                        : l10n.pick(QStringLiteral("Yeni masraf"), QStringLiteral("New expense"));
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    options.body = [form, &services](QWidget* parent) { return buildBody(form, services, parent); };
    // `saveExpense` is a coroutine that takes a pointer, so its frame holds its own copy across
    // the waits.
    FinanceServices* shared = &services;
    options.primaryAction = [form, shared]() { return saveExpense(form, shared); };
    return options;
}

} // namespace

// These texts are stored as the expense's type, so they stay the same in both interface languages;
// a translated list would split the sums per type.
QStringList defaultExpenseCategories()
{
    return {QStringLiteral("Kira"),     QStringLiteral("Elektrik"), QStringLiteral("Su"),
            QStringLiteral("Doğalgaz"), QStringLiteral("Personel"), QStringLiteral("Malzeme"),
            QStringLiteral("Bakım"),    QStringLiteral("Vergi"),    QStringLiteral("Diğer")};
}

QCoro::Task<bool> showExpenseForm(QWidget* context, FinanceServices& services, std::optional<Expense> expense)
{
    // Tracks the calling screen across the waits below, as it may close before they end.
    QPointer<QWidget> screen(context);
    const std::optional<StaffSession>& session = services.session.session();
    if (!session)
        co_return false;
    auto form = std::make_shared<ExpenseFormState>();
    // Copied before the first wait, so the expense is booked to the user who opened the form even
    // if the session changes later.
    form->userId = session->user.id;
    QCoro::Task<QStringList> reading = services.finance.expenseCategories();
    const QStringList stored = co_await std::move(reading);
    if (!screen)
        co_return false;
    form->types = defaultExpenseCategories();
    // Defaults keep their place and stored types follow without duplicates: stored "Kira" and
    // "Kargo" add only "Kargo".
    for (const QString& type : stored) {
        if (!form->types.contains(type))
            form->types.append(type);
    }
    form->edited = expense;
    // A new expense starts with the current time, not midnight; picking a day in the form replaces
    // it with that day's 00:00.
    form->date = expense ? expense->spentAt : services.clock->nowMs();
    form->method = expense ? expense->paymentMethod : QStringLiteral("CASH");
    form->fromTill = !expense;
    // The link alone decides this, so a cash expense that wasn't paid from the till stays fully
    // editable.
    form->locked = expense && expense->cashMovementId.has_value();
    AppDialogOptions options = expenseDialog(form, services, AppLocalizations::of(screen));
    QCoro::Task<bool> showing = showAppDialog(screen, std::move(options));
    const bool saved = co_await std::move(showing);
    // The result is returned even if the screen has closed; only the message needs it.
    if (saved && screen)
        showSavedSnackBar(screen);
    co_return saved;
}
