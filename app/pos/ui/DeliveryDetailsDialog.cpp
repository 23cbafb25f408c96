/*
 * Asks for the phone, name and address of a delivery in a dialog and returns them trimmed, or none
 * when the dialog is not confirmed. A coroutine opens the panel through a plain function and
 * awaits its finished signal. The form's widgets and the result sit in shared objects, because the
 * callbacks that use them outlive the function that creates them. The primary action stores the
 * result only once the form is valid, and the coroutine reads it after the signal.
 */
#include "pos/ui/DeliveryDetailsDialog.h"

#include "pos/DeliveryContactRepository.h"
#include "pos/ui/ContactAutocompleteField.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/PosProviders.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Filled by the body builder and read by the primary action. The pointers do not own the widgets
// and turn null when these are deleted, in which case read() gives an empty text for that field.
struct DeliveryFormWidgets
{
    QPointer<ContactAutocompleteField> phone;
    QPointer<ContactAutocompleteField> name;
    QPointer<QPlainTextEdit> address;
    QPointer<QLabel> phoneError;

    [[nodiscard]] DeliveryDetails read() const
    {
        // The order is address, name, phone; all are texts, so a swapped pair would still compile.
        return DeliveryDetails{address ? address->toPlainText() : QString(),
                               name ? name->input()->text() : QString(),
                               phone ? phone->input()->text() : QString()};
    }
};

// Builds and opens the panel outside any coroutine: GCC destroys lambda captures made inside
// one twice.
QPointer<AppDialog> openDeliveryDetails(QWidget* context,
                                        std::shared_ptr<DeliveryContactRepository> contacts,
                                        const DeliveryDetails& initial,
                                        const DeliveryDialogOptions& dialog,
                                        std::shared_ptr<std::optional<DeliveryDetails>> result)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    auto form = std::make_shared<DeliveryFormWidgets>();
    // Copied out because the primary action runs after this function has returned and must not
    // hold on to the dialog reference.
    const bool phoneRequired = dialog.phoneRequired;
    // The captured pointer keeps the repository alive as long as a field can search. Raising the
    // limit here alone shows no more rows, since the field cuts its list to 8 itself.
    ContactAutocompleteField::Search search = [contacts](QString text) {
        return contacts->searchContacts(std::move(text), 8);
    };

    AppDialogOptions options;
    options.title = dialog.title;
    options.subtitle = dialog.subtitle;
    options.primaryLabel = dialog.primaryLabel;
    options.objectName = QStringLiteral("deliveryDialog");
    options.body = [form, initial, search, l10n](QWidget* parent) {
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // A chosen suggestion fills the phone, and the name and address where it has them.
        auto fill = [form](const CallerMatch& match) {
            if (form->phone)
                form->phone->setText(match.phone);
            // A match without a name or address leaves that field as it is, so an address already
            // typed is kept.
            if (form->name && match.name && !match.name->isEmpty())
                form->name->setText(*match.name);
            if (form->address && match.address && !match.address->isEmpty())
                form->address->setPlainText(*match.address);
        };
        column->addWidget(makeLabel(l10n.pick(QStringLiteral("Telefon"), QStringLiteral("Phone")),
                                    TextStyle::titleSmall, body));
        // The key is more than an object name: ContactAutocompleteField::choose compares it to put
        // the phone, not the name, into this field. Change it in both places.
        form->phone =
            new ContactAutocompleteField(QStringLiteral("delivery-phone"), initial.phone, search, fill, body);
        // Only a hint to on-screen keyboards; typed or pasted text is not filtered by it.
        form->phone->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        column->addWidget(form->phone);
        QLabel* error = makeLabel(QString(), TextStyle::bodySmall, body);
        error->setObjectName(QStringLiteral("delivery-phone-error"));
        setTextColor(error, AppTheme::of(parent).error());
        error->hide();
        form->phoneError = error;
        column->addWidget(error);
        // textChanged, unlike textEdited, also fires when a suggestion fills in a different phone,
        // so the old error disappears then too.
        QObject::connect(form->phone->input(), &QLineEdit::textChanged, error, &QLabel::hide);
        column->addWidget(makeLabel(l10n.pick(QStringLiteral("Müşteri adı"), QStringLiteral("Customer name")),
                                    TextStyle::titleSmall, body));
        form->name =
            new ContactAutocompleteField(QStringLiteral("delivery-name"), initial.name, search, fill, body);
        column->addWidget(form->name);
        column->addWidget(makeLabel(l10n.pick(QStringLiteral("Adres"), QStringLiteral("Address")),
                                    TextStyle::titleSmall, body));
        auto* address = new QPlainTextEdit(initial.address, body);
        address->setObjectName(QStringLiteral("delivery-address"));
        // Room for two to four lines plus 24 pixels: with a line spacing of 16, between 56 and 88
        // pixels high. Longer addresses scroll.
        const int line = address->fontMetrics().lineSpacing();
        address->setMinimumHeight(line * 2 + 24);
        address->setMaximumHeight(line * 4 + 24);
        form->address = address;
        column->addWidget(address);
        QLabel* hint = makeLabel(
            l10n.pick(QStringLiteral("Telefon ya da ad yazarken kayıtlı müşteriler önerilir."),
                      QStringLiteral("Saved customers are suggested while typing a phone or name.")),
            TextStyle::bodySmall, body);
        hint->setWordWrap(true);
        setMuted(hint);
        column->addWidget(hint);
        column->addStretch(1);
        // Focus goes to the first blank one of phone and name; when both are filled in, none is
        // set here.
        if (initial.phone.trimmed().isEmpty())
            form->phone->input()->setFocus();
        else if (initial.name.trimmed().isEmpty())
            form->name->input()->setFocus();
        return body;
    };
    options.primaryAction = [form, result, phoneRequired, l10n] {
        const DeliveryDetails details = form->read();
        bool valid = true;
        // A failed check shows its message under the phone field and leaves the result untouched,
        // so an invalid form never reaches the caller.
        if (const std::optional<UserError> error = validateDeliveryForm(details, phoneRequired)) {
            if (form->phoneError) {
                form->phoneError->setText(error->text(l10n.language()));
                form->phoneError->show();
            }
            valid = false;
        } else {
            *result = trimmedDeliveryDetails(details);
        }
        // The outcome is passed as a parameter, which is copied into the coroutine frame; a
        // capture would belong to the temporary lambda, which is gone after this statement.
        return [](bool done) -> QCoro::Task<bool> { co_return done; }(valid);
    };
    return AppDialog::open(context, std::move(options));
}

} // namespace

// Not a coroutine itself: the container is used only during the call, and the shared repository is
// what the dialog keeps.
QCoro::Task<std::optional<DeliveryDetails>> showDeliveryDetails(QWidget* context,
                                                                ProviderContainer& container,
                                                                DeliveryDetails initial,
                                                                DeliveryDialogOptions dialog)
{
    return showDeliveryDetails(context, container.shared(contactRepositoryProvider), std::move(initial),
                               std::move(dialog));
}

QCoro::Task<std::optional<DeliveryDetails>> showDeliveryDetails(
    QWidget* context,
    std::shared_ptr<DeliveryContactRepository> contacts,
    DeliveryDetails initial,
    DeliveryDialogOptions dialog)
{
    // The context can be destroyed while the dialog is open, so it is watched from before the
    // await.
    QPointer<QWidget> guard = context;
    auto result = std::make_shared<std::optional<DeliveryDetails>>();
    QPointer<AppDialog> opened = openDeliveryDetails(context, std::move(contacts), initial, dialog, result);
    // Stays false when no dialog could be opened, which then ends like a cancelled one.
    bool confirmed = false;
    if (opened)
        confirmed = co_await qCoro(opened.data(), &AppDialog::finished);
    // The result is dereferenced below only after this check: it stays empty until the primary
    // action has accepted a form. A context that has gone away also yields none, even after a
    // confirmation.
    if (!confirmed || !guard || !*result)
        co_return std::nullopt;
    DeliveryDetails chosen = **result;
    co_return chosen;
}
