/*
 * Changes the cloud address and token in a dialog that opens only after an approval. The dialog
 * starts from the stored settings, and its primary action hands both texts to saveCloudSettings. A
 * refusal is shown at one of the two fields and reported to the dialog as false; a success
 * restarts the cloud services. The services are held by reference and must outlive the open
 * dialog.
 */
#include "backoffice/ui/CloudSettingsDialog.h"

#include "backoffice/ApprovalService.h"
#include "backoffice/ui/RequireApproval.h"
#include "core/config/Preferences.h"
#include "core/config/TokenStore.h"
#include "shell/AppLocalizations.h"
#include "shell/CloudServicesBootstrap.h"
#include "shell/ProviderContainer.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/ChannelsProviders.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SnackBar.h"
#include "sync/cloud/CloudSettings.h"
#include "sync/cloud/CloudSettingsRefusal.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

CloudSettingsServices CloudSettingsServices::from(ProviderContainer& container)
{
    // The values fill the struct by position, so their order has to follow its declaration.
    return {container.read(approvalServiceProvider), container.read(sharedPreferencesProvider),
            container.read(tokenStoreProvider), container.read(cloudServicesBootstrapProvider)};
}

QCoro::Task<void> openCloudSettings(QWidget* context, CloudSettingsServices services)
{
    // The widget can be destroyed while the approval is awaited, so the raw pointer is used again
    // only after self has been checked.
    QPointer<QWidget> self(context);
    auto approving = requireApproval(context, services.approvals, Permission::adminSettings,
                                     QStringLiteral("settings.cloud"));
    const std::optional<User> approver = co_await std::move(approving);
    // Only the presence of an approver counts; who it was is not used further.
    if (!self || !approver)
        co_return;

    const AppLocalizations l10n = AppLocalizations::of(context);
    Preferences& prefs = services.prefs;
    TokenStore& tokens = services.tokens;
    CloudServicesBootstrap& cloudServices = services.cloudServices;
    const CloudSettings current(prefs, tokens);
    // Shared by the two callbacks below: the body creates the fields and stores them here, and the
    // primary action reads them. The QPointers turn null when the fields are destroyed.
    auto fields = std::make_shared<std::pair<QPointer<FormTextField>, QPointer<FormTextField>>>();

    AppDialogOptions options;
    options.title = l10n.pick(QStringLiteral("Bulut bağlantısı"), QStringLiteral("Cloud connection"));
    options.subtitle = l10n.pick(QStringLiteral("Online siparişler, bulut eşitlemesi ve cihaz aktarımı için"),
                                 QStringLiteral("For online orders, cloud sync and device relay"));
    options.objectName = QStringLiteral("cloudDialog");
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    options.secondaryLabel = l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel"));
    // The address is copied in, with an empty text when none is stored. Of the token only its
    // presence is captured, so that field starts empty and the hint tells which case applies.
    options.body = [fields, l10n, url = current.baseUrl().value_or(QString()),
                    stored = current.token().has_value()](QWidget* parent) {
        auto* body = new QWidget(parent);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        fields->first = new FormTextField(
            QStringLiteral("cloud-url"),
            l10n.pick(QStringLiteral("Bulut adresi"), QStringLiteral("Cloud address")), url, body);
        fields->first->input()->setPlaceholderText(QStringLiteral("https://"));
        fields->second = new FormTextField(
            QStringLiteral("cloud-token"),
            l10n.pick(QStringLiteral("Bulut anahtarı"), QStringLiteral("Cloud token")), QString(), body);
        fields->second->input()->setEchoMode(QLineEdit::Password);
        fields->second->setHint(
            stored ? l10n.pick(QStringLiteral("Kayıtlı bir anahtar var; boş bırakılırsa korunur"),
                               QStringLiteral("A token is stored; left empty, it is kept"))
                   : l10n.pick(QStringLiteral("Bulut panelinde verilen anahtar"),
                               QStringLiteral("The token given in the cloud panel")));
        layout->addWidget(fields->first);
        layout->addWidget(fields->second);
        layout->addStretch();
        return body;
    };
    options.primaryAction = [fields, &prefs, &tokens, &cloudServices, l10n]() -> QCoro::Task<bool> {
        // Without both fields there is nothing to read, so the action ends before saving.
        if (!fields->first || !fields->second)
            co_return false;
        // Both texts are read before the wait, as the fields can be destroyed while the save is
        // running.
        const QString url = fields->first->text();
        const QString token = fields->second->text();
        auto saving = saveCloudSettings(prefs, tokens, url, token);
        const Result<void> saved = co_await std::move(saving);
        if (!saved.ok()) {
            const UserError& error = saved.error();
            // An error that does not concern the address is shown at the token field.
            FormTextField* field = cloudSettingsFieldOf(error) == CloudSettingsField::url
                                       ? fields->first.data()
                                       : fields->second.data();
            // Checked again because the save was awaited since the first check; if the field has
            // gone, the error is not shown.
            if (field)
                field->setError(error.text(l10n.language()));
            co_return false;
        }
        // Reached only after a successful save, so a refused one leaves the running services
        // alone.
        cloudServices.restart();
        co_return true;
    };
    // Nothing is awaited between the check of self and this call, so context is still valid here.
    const bool saved = co_await showAppDialog(context, std::move(options));
    // If the page went away while the dialog was open, the saved settings stand and only the
    // notice is left out.
    if (saved && self)
        showSavedSnackBar(self);
}
