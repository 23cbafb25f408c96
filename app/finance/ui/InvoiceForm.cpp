/*
 * Shows the side panel for a new or stored invoice and saves or deletes it. showInvoiceForm fills
 * a shared InvoiceFormState, buildBody makes the inputs from it, and saveInvoice checks them and
 * hands an InvoiceInput to the repository. Direction, dates and the paid mark are written to the
 * state as they change, while texts and amounts are read from their fields on saving. The services
 * are used by reference throughout, so they must outlive the panel.
 */
#include "finance/ui/InvoiceForm.h"

#include "core/money/MoneyFormatter.h"
#include "finance/FinanceRepository.h"
#include "finance/ui/DateField.h"
#include "finance/ui/FinanceServices.h"
#include "finance/ui/FormPanel.h"
#include "payments/MoneyText.h"
#include "payments/ui/MoneyInputField.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/ConfirmDelete.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SegmentedChoice.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shared by the widgets' handlers and the save, so it lives as long as the last of them. It only
// points to the widgets and doesn't own them; otherwise the two would keep each other alive. The
// pointers turn null when the panel is deleted, so check them after an await.
struct InvoiceFormState
{
    std::optional<Invoice> edited;
    QString direction = QStringLiteral("IN");
    qint64 issuedAt = 0;
    std::optional<qint64> dueAt;
    bool paid = false;
    QPointer<FormTextField> party;
    QPointer<FormTextField> number;
    QPointer<FormTextField> taxNo;
    QPointer<FormTextField> note;
    QPointer<MoneyInputField> subtotal;
    QPointer<MoneyInputField> vat;
    QPointer<QLabel> grandTotal;
    QPointer<QLabel> error;
    QPointer<QWidget> panel;
};

// A missing field and a text that can't be parsed both count as zero. That suits the running
// total, but a save must validate the fields first or it would store a typing mistake as zero.
Money amountOf(const MoneyInputField* field)
{
    return field ? tryParseMoneyField(field->text()).value_or(Money::zero) : Money::zero;
}

QString partyLabel(const AppLocalizations& l10n, const QString& direction)
{
    return direction == QLatin1String("IN")
               ? l10n.pick(QStringLiteral("Tedarikçi"), QStringLiteral("Supplier"))
               : l10n.pick(QStringLiteral("Müşteri"), QStringLiteral("Customer"));
}

// Adds the two fields as they stand, so the total is right while typing, with an empty VAT field
// counted as zero. It is only shown; the save passes subtotal and VAT separately.
void refreshTotal(const InvoiceFormState& form)
{
    if (!form.grandTotal)
        return;
    const AppLocalizations l10n = AppLocalizations::of(form.grandTotal);
    const Money total = amountOf(form.subtotal) + amountOf(form.vat);
    form.grandTotal->setText(l10n.pick(QStringLiteral("Genel toplam"), QStringLiteral("Grand total")) +
                             QStringLiteral(": ") +
                             MoneyFormatter::forLocale(l10n.locale()).formatMoney(total));
}

QWidget* buildBody(const std::shared_ptr<InvoiceFormState>& form, FinanceServices& services, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* body = new QWidget(parent);
    form->panel = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const auto stored = [&form](const std::optional<QString>& value) { return value.value_or(QString()); };

    form->party = new FormTextField(QStringLiteral("invoice-party"), partyLabel(l10n, form->direction),
                                    form->edited ? form->edited->partyName : QString(), body);
    auto* direction = new SegmentedChoice(
        QStringLiteral("invoice-direction"),
        {{QStringLiteral("IN"),
          l10n.pick(QStringLiteral("Gelen (alış)"), QStringLiteral("Incoming (purchase)"))},
         {QStringLiteral("OUT"),
          l10n.pick(QStringLiteral("Giden (satış)"), QStringLiteral("Outgoing (sale)"))}},
        form->direction,
        [form](const QString& value) {
            // Only the state and the label change, so a name already typed survives a change of
            // direction.
            form->direction = value;
            // The party's label follows the direction; its text stays.
            if (QLabel* label = form->party
                                    ? form->party->findChild<QLabel*>(QStringLiteral("invoice-party-label"))
                                    : nullptr)
                label->setText(partyLabel(AppLocalizations::of(label), value));
        },
        body);
    column->addWidget(direction);
    column->addWidget(form->party);

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(12);
    form->number = new FormTextField(QStringLiteral("invoice-no"),
                                     l10n.pick(QStringLiteral("Fatura no"), QStringLiteral("Invoice no")),
                                     form->edited ? stored(form->edited->invoiceNo) : QString(), body);
    form->taxNo = new FormTextField(QStringLiteral("invoice-tax-no"),
                                    l10n.pick(QStringLiteral("Vergi / TC no"), QStringLiteral("Tax / ID no")),
                                    form->edited ? stored(form->edited->partyTaxNo) : QString(), body);
    numbers->addWidget(form->number, 1);
    numbers->addWidget(form->taxNo, 1);
    column->addLayout(numbers);

    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addWidget(new DateField(
        QStringLiteral("invoice-date"), l10n.pick(QStringLiteral("Tarih"), QStringLiteral("Date")),
        form->issuedAt, [form](qint64 date) { form->issuedAt = date; }, body));
    // A new invoice has no due date, and dueAt stays unset until one is picked here. The invoice
    // date, in contrast, starts at the current time.
    dates->addWidget(new DateField(
        QStringLiteral("invoice-due"), l10n.pick(QStringLiteral("Vade"), QStringLiteral("Due")), form->dueAt,
        [form](qint64 date) { form->dueAt = date; }, body));
    dates->addStretch();
    column->addLayout(dates);

    form->subtotal = new MoneyInputField(
        l10n.pick(QStringLiteral("Tutar (KDV hariç)"), QStringLiteral("Amount (excl. VAT)")),
        QStringLiteral("invoice-subtotal"), false, std::nullopt, body);
    column->addWidget(form->subtotal);
    auto* rates = new QHBoxLayout;
    rates->setSpacing(8);
    for (int rate : invoiceVatRates) {
        auto* button = new QPushButton(QStringLiteral("KDV %") + QString::number(rate), body);
        button->setObjectName(QStringLiteral("invoice-vat-") + QString::number(rate));
        button->setProperty("variant", QStringLiteral("outlined"));
        // The rate is applied once, at the click. Changing the subtotal afterwards leaves the VAT
        // as it is until a rate is clicked again, so an amount typed by hand isn't overwritten. If
        // the VAT can't be worked out, the field keeps its text.
        QObject::connect(button, &QPushButton::clicked, button, [form, rate] {
            const Result<Money> vat = vatAtRate(amountOf(form->subtotal), rate);
            if (vat && form->vat)
                form->vat->input()->setText(vat.value().toString());
        });
        rates->addWidget(button);
    }
    rates->addStretch();
    column->addLayout(rates);
    form->vat = new MoneyInputField(l10n.pick(QStringLiteral("KDV"), QStringLiteral("VAT")),
                                    QStringLiteral("invoice-vat"), false, std::nullopt, body);
    column->addWidget(form->vat);
    // For a new invoice both amounts stay empty. This must come before the total is first worked
    // out below.
    if (form->edited) {
        form->subtotal->input()->setText(Money(form->edited->subtotal).toString());
        form->vat->input()->setText(Money(form->edited->vatTotal).toString());
    }
    form->grandTotal = makeLabel(QString(), TextStyle::bodyLarge, body, 700);
    form->grandTotal->setObjectName(QStringLiteral("invoice-grand-total"));
    column->addWidget(form->grandTotal);
    // The change handlers are connected only after this, so the stored amounts set above haven't
    // reached the label yet.
    refreshTotal(*form);
    for (MoneyInputField* field : {form->subtotal.data(), form->vat.data()})
        QObject::connect(field, &MoneyInputField::textChanged, body, [form] { refreshTotal(*form); });

    // Only the mark is kept here; saveInvoice turns it into a time. Off leaves paidAt unset, and
    // off and on again in the same form still gives back the stored time.
    auto* paid =
        new ToggleSwitch(l10n.pick(QStringLiteral("Ödendi"), QStringLiteral("Paid")), form->paid, body);
    paid->setObjectName(QStringLiteral("invoice-paid"));
    QObject::connect(paid, &ToggleSwitch::toggled, paid, [form](bool on) { form->paid = on; });
    column->addWidget(paid);
    form->note = new FormTextField(QStringLiteral("invoice-note"),
                                   l10n.pick(QStringLiteral("Not"), QStringLiteral("Note")),
                                   form->edited ? stored(form->edited->note) : QString(), body);
    column->addWidget(form->note);
    form->error = makeFormError(QStringLiteral("invoice-error"), body);
    column->addWidget(form->error);
    // A new invoice has no id to delete, so it gets no button.
    if (form->edited) {
        auto* remove = new DeleteButton(
            form->edited->partyName,
            [form, &services]() -> QCoro::Task<void> {
                QCoro::Task<void> deleting = services.finance.deleteInvoice(form->edited->id);
                co_await std::move(deleting);
                // The panel may have been closed during the delete; the pointer is then null and
                // nothing happens.
                closePanelOf(form->panel);
            },
            body);
        remove->setObjectName(QStringLiteral("invoice-delete"));
        column->addWidget(remove, 0, Qt::AlignLeft);
    }
    column->addStretch();
    return body;
}

// Returns true only once the repository has saved; a failed check or save gives false and leaves
// the inputs as they are. The state is taken by value, so the coroutine keeps it alive while it
// waits.
QCoro::Task<bool> saveInvoice(std::shared_ptr<InvoiceFormState> form, FinanceServices* services)
{
    // The inputs are children of one body, so these three also stand for the number, tax number
    // and note fields read below.
    if (!form->party || !form->subtotal || !form->vat)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(form->panel);
    showFormError(form->error, QString());
    form->party->setError(std::nullopt);
    // Spaces alone don't count as a name. Trimming is for this check only; the text is passed on
    // as typed.
    if (form->party->text().trimmed().isEmpty()) {
        form->party->setError(
            l10n.pick(QStringLiteral("Bu alan zorunlu"), QStringLiteral("This field is required")));
        co_return false;
    }
    // Must come before the amounts are read, since amountOf turns a bad text into zero. The VAT is
    // checked only once the subtotal is in order.
    if (!form->subtotal->validate() || !form->vat->validate())
        co_return false;
    InvoiceInput input;
    // Without an id the input stands for a new invoice.
    input.id = form->edited ? std::optional<QString>(form->edited->id) : std::nullopt;
    input.direction = form->direction;
    input.invoiceNo = form->number->text();
    input.issuedAt = form->issuedAt;
    input.dueAt = form->dueAt;
    input.partyName = form->party->text();
    input.partyTaxNo = form->taxNo->text();
    input.subtotal = amountOf(form->subtotal);
    input.vatTotal = amountOf(form->vat);
    input.note = form->note->text();
    // A paid invoice keeps the time it was first marked paid.
    if (form->paid)
        input.paidAt = form->edited && form->edited->paidAt ? form->edited->paidAt : services->clock->nowMs();
    QCoro::Task<Result<QString>> saving = services->finance.saveInvoice(std::move(input));
    const Result<QString> saved = co_await std::move(saving);
    // The panel may be gone by now. The text needs only l10n, taken before the wait, and
    // showFormError accepts a null label.
    if (!saved) {
        showFormError(form->error, saved.error().text(l10n.language()));
        co_return false;
    }
    co_return true;
}

AppDialogOptions invoiceDialog(const std::shared_ptr<InvoiceFormState>& form,
                               FinanceServices& services,
                               const AppLocalizations& l10n)
{
    AppDialogOptions options;
    options.objectName = QStringLiteral("invoiceForm");
    options.title = form->edited
                        ? l10n.pick(QStringLiteral("Faturayı düzenle"), QStringLiteral("Edit invoice"))
                        : l10n.pick(QStringLiteral("Yeni fatura"), QStringLiteral("New invoice"));
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    // The body is built later, when the dialog asks for it, so the state must be filled before the
    // dialog is shown.
    options.body = [form, &services](QWidget* parent) { return buildBody(form, services, parent); };
    FinanceServices* shared = &services;
    options.primaryAction = [form, shared]() { return saveInvoice(form, shared); };
    return options;
}

} // namespace

QCoro::Task<bool> showInvoiceForm(QWidget* context, FinanceServices& services, std::optional<Invoice> invoice)
{
    // The panel can stay open for long, and the screen may be deleted meanwhile. The guarded
    // pointer tells after the wait whether the saved message still has a place to appear.
    QPointer<QWidget> screen(context);
    auto form = std::make_shared<InvoiceFormState>();
    form->edited = invoice;
    form->direction = invoice ? invoice->direction : QStringLiteral("IN");
    form->issuedAt = invoice ? invoice->issuedAt : services.clock->nowMs();
    form->dueAt = invoice ? invoice->dueAt : std::nullopt;
    // A stored payment time is what makes an invoice paid; the form shows it as a plain switch.
    form->paid = invoice && invoice->paidAt.has_value();
    AppDialogOptions options = invoiceDialog(form, services, AppLocalizations::of(screen));
    QCoro::Task<bool> showing = showAppDialog(screen, std::move(options));
    const bool saved = co_await std::move(showing);
    if (saved && screen)
        showSavedSnackBar(screen);
    co_return saved;
}
