/*
 * Builds the editing panel of one platform and sends its contents to the cloud. One shared
 * EditorState links the steps: editorOptions fills in the platform, editorBody creates the inputs
 * and records them there, and submit reads them back when the primary button runs. The state is
 * held by the dialog's callbacks and by a running submit, so it can outlive the widgets, which it
 * therefore tracks through guarded pointers. Failures end up in the panel's error line through
 * showError.
 */
#include "channels/ui/IntegrationEditor.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/ToggleSwitch.h"
#include "shell/ui/Widgets.h"
#include "sync/cloud/CloudClient.h"
#include "sync/cloud/CloudErrorMessage.h"
#include "sync/cloud/CloudException.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The panel's inputs while it is open.
struct EditorState
{
    // Set before the body is built, since both the inputs and the later request are derived from
    // it.
    IntegrationPlatform platform;
    // Same order and length as platform.fields; submit matches typed texts to fields by position.
    QList<QPointer<FormTextField>> inputs;
    QPointer<ToggleSwitch> enabled;
    QPointer<ToggleSwitch> autoAccept;
    QPointer<QLabel> error;
};

// Fills the state as it builds. Inputs are appended, not replaced, so it must run only once per
// state or the positions would no longer match the fields.
QWidget* editorBody(const std::shared_ptr<EditorState>& state, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const IntegrationPlatform& platform = state->platform;
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const IntegrationField& field : platform.fields) {
        // A secret's stored value is never put into the input; the placeholder below only tells
        // that one exists.
        auto* input = new FormTextField(QStringLiteral("integration-field-") + field.key, field.label,
                                        field.secret ? QString() : field.value.value_or(QString()), body);
        if (field.secret) {
            input->input()->setEchoMode(QLineEdit::Password);
            input->input()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                                Qt::ImhNoAutoUppercase);
            if (field.configured)
                input->input()->setPlaceholderText(
                    l10n.pick(QStringLiteral("Kayıtlı (değiştirmek için yazın)"),
                              QStringLiteral("Saved (type to change)")));
        }
        state->inputs.append(input);
        layout->addWidget(input);
    }
    // A platform that is not connected yet starts switched on, so a first save enables it; a
    // connected one shows its real state. For example, connected false with isActive false gives
    // on, while connected true with isActive false gives off.
    state->enabled =
        new ToggleSwitch(l10n.pick(QStringLiteral("Entegrasyon açık"), QStringLiteral("Integration enabled")),
                         !platform.connected || platform.isActive, body);
    state->enabled->setObjectName(QStringLiteral("integration-active"));
    layout->addWidget(state->enabled);
    state->autoAccept = new ToggleSwitch(l10n.pick(QStringLiteral("Siparişleri otomatik onayla"),
                                                   QStringLiteral("Accept orders automatically")),
                                         platform.autoAccept, body);
    state->autoAccept->setObjectName(QStringLiteral("integration-auto-accept"));
    layout->addWidget(state->autoAccept);
    if (platform.webhookUrl) {
        auto* caption = makeLabel(l10n.pick(QStringLiteral("Webhook adresi (platform isterse)"),
                                            QStringLiteral("Webhook URL (if the platform asks)")),
                                  TextStyle::bodySmall, body);
        setMuted(caption);
        layout->addWidget(caption);
        auto* address = makeLabel(*platform.webhookUrl, TextStyle::bodyMedium, body);
        address->setObjectName(QStringLiteral("integration-webhook"));
        address->setWordWrap(true);
        address->setTextInteractionFlags(Qt::TextSelectableByMouse);
        address->setMaximumHeight(address->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(address);
        auto* copy =
            makeActionButton(l10n.pick(QStringLiteral("Kopyala"), QStringLiteral("Copy")),
                             QStringLiteral("integration-copy-webhook"), QStringLiteral("outlined"), body);
        // The address is copied into the handler, so it does not depend on the state. With the
        // button as context, the connection ends with the button.
        QObject::connect(copy, &QPushButton::clicked, copy,
                         [url = *platform.webhookUrl] { QGuiApplication::clipboard()->setText(url); });
        layout->addWidget(copy, 0, Qt::AlignLeft);
    }
    state->error = makeLabel(QString(), TextStyle::bodyMedium, body);
    state->error->setObjectName(QStringLiteral("integration-error"));
    state->error->setWordWrap(true);
    setTextColor(state->error, AppTheme::of(parent).error());
    // Hidden until showError receives a text, so an empty line takes no space in the layout.
    state->error->hide();
    layout->addWidget(state->error);
    layout->addStretch();
    return body;
}

// Does nothing once the label is destroyed, which can happen while a save is waiting for the
// cloud. An empty text hides the line.
void showError(const std::shared_ptr<EditorState>& state, const QString& text)
{
    if (!state->error)
        return;
    state->error->setText(text);
    state->error->setVisible(!text.isEmpty());
}

// Gives true only after the cloud accepted the save; each handled failure puts its reason in the
// panel and gives false. The parameters are taken by value because the coroutine may suspend and
// must not refer to a caller's objects.
QCoro::Task<bool> submit(std::shared_ptr<EditorState> state, IntegrationsCloud cloud, AppLanguage language)
{
    // Clears the reason of an earlier attempt before this one starts.
    showError(state, QString());
    // The client is made anew for each attempt and owned by the coroutine, so it stays alive while
    // the save, which gets it by reference, is awaited.
    std::unique_ptr<CloudClient> client = cloud ? cloud() : nullptr;
    if (!client) {
        showError(state,
                  language == AppLanguage::en
                      ? QStringLiteral("The cloud connection is not set up: enter it in the app settings.")
                      : QStringLiteral("Bulut bağlantısı kurulmamış: uygulama ayarlarından girin."));
        co_return false;
    }
    QStringList typed;
    // A destroyed input still adds an empty string. Skipping it would shift the later texts onto
    // the wrong fields: with three inputs and the second gone, the third must stay at index 2.
    for (const QPointer<FormTextField>& input : state->inputs)
        typed.append(input ? input->text() : QString());
    const QJsonObject credentials = integrationCredentials(state->platform.fields, typed);
    // The switches, like the texts, are read before the first await, so changes made while the
    // save runs do not reach this request.
    const bool enabled = state->enabled && state->enabled->isChecked();
    const bool autoAccept = state->autoAccept && state->autoAccept->isChecked();
    std::optional<QString> refusal;
    try {
        QCoro::Task<void> saving =
            saveIntegration(*client, state->platform.code, credentials, enabled, autoAccept);
        co_await std::move(saving);
    } catch (const CloudException& error) {
        // The cloud's own message is preferred; when it is absent or empty, a text for the error
        // is made in the user's language.
        refusal = error.message() && !error.message()->isEmpty() ? *error.message()
                                                                 : cloudErrorMessage(language, error);
    }
    if (refusal) {
        showError(state, *refusal);
        co_return false;
    }
    co_return true;
}

AppDialogOptions editorOptions(QWidget* context, IntegrationsCloud cloud, IntegrationPlatform platform)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    auto state = std::make_shared<EditorState>();
    state->platform = std::move(platform);
    AppDialogOptions options;
    // Read from the state because the parameter has already been moved from.
    options.title = state->platform.label;
    options.subtitle = l10n.pick(QStringLiteral("Boş bıraktığınız şifre alanları değişmez."),
                                 QStringLiteral("Password fields left empty stay unchanged."));
    options.objectName = QStringLiteral("integrationDialog");
    options.primaryLabel = l10n.pick(QStringLiteral("Kaydet"), QStringLiteral("Save"));
    options.body = [state](QWidget* parent) { return editorBody(state, parent); };
    // The language is captured by value, so saving needs no widget to look it up.
    options.primaryAction = [state, cloud = std::move(cloud), language = l10n.language()] {
        return submit(state, cloud, language);
    };
    return options;
}

} // namespace

// The context widget is used for the localizations before the dialog opens and then handed to the
// dialog. The result is the dialog's own, passed on unchanged.
QCoro::Task<bool> editIntegration(QWidget* context, IntegrationsCloud cloud, IntegrationPlatform platform)
{
    AppDialogOptions options = editorOptions(context, std::move(cloud), std::move(platform));
    co_return co_await showAppDialog(context, std::move(options));
}
