/*
 * Shows the first-run setup as a single card whose content is rebuilt from the state of a
 * SetupWizard. The wizard holds the step and the choices; the screen only draws them and passes
 * clicks back. Each changed signal runs showStep, which clears the card and builds the title, the
 * step indicator, the body from stepBody and the button row. The last step shows either the demo
 * data choice or, while the wizard is connecting, a pairing form. A finished pairing ends in an
 * identity refresh that replaces the whole scope, this screen included.
 */
#include "shell/root/SetupWizardScreen.h"

#include "core/logging/ErrorHooks.h"
#include "shell/AppLocalizations.h"
#include "shell/AppReload.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/RootProviders.h"
#include "shell/providers/ShellProviders.h"
#include "shell/setup/SetupWizard.h"
#include "shell/ui/SetupChoiceStep.h"
#include "shell/ui/Widgets.h"
#include "sync/ui/HubPairingForm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int cardMaxWidth = 620;

// Drops the file name from the preferences path: /a/b/prefs.ini gives /a/b.
QString appDataFolderOf(const Preferences& prefs) { return QFileInfo(prefs.filePath()).absolutePath(); }

// After a pairing: the setup is complete, and the identity is read again from the paired
// connection, which rebuilds every service. The screen may be gone by the time it runs.
QCoro::Task<void> finishPairing(QPointer<SetupWizardScreen> screen,
                                std::function<QCoro::Task<void>()> refresh)
{
    // The parameters are held by value in the coroutine frame, so both the guarded pointer and the
    // refresh function stay usable after the form that started the pairing is gone.
    if (!screen)
        co_return;
    screen->wizard().completePairing();
    // Checked again because completePairing may run slots that close the screen; the refresh is
    // then left out.
    if (screen)
        co_await refresh();
}

} // namespace

SetupWizardScreen::SetupWizardScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("setupWizardScreen"));
    // The screen is the wizard's QObject parent and so deletes it; the choice callbacks in
    // stepBody can therefore capture the bare pointer.
    m_wizard = new SetupWizard(container.read(deviceSettingsProvider), container.read(appDatabaseProvider),
                               container.read(deviceIdentityProvider),
                               appDataFolderOf(container.read(sharedPreferencesProvider)), PinHasher(), this);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 32, 16, 32);
    auto* card = new QFrame(content);
    card->setProperty("card", true);
    card->setMaximumWidth(cardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_card = card;
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setContentsMargins(28, 28, 28, 28);
    m_cardLayout->setSpacing(20);
    centre->addStretch();
    // The card's stretch of 100 against 0 for the spacers gives it the width first, up to
    // cardMaxWidth; the rest is shared by both sides and centres it. With content 1000 px wide,
    // 968 remain inside the margins, the card takes 620 and each side gets 174.
    centre->addWidget(card, 100, Qt::AlignTop);
    centre->addStretch();
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The signal only covers later changes, so the first step is drawn by the direct call below.
    connect(m_wizard, &SetupWizard::changed, this, &SetupWizardScreen::showStep);
    showStep();
}

SetupWizardScreen::~SetupWizardScreen() = default;

// Builds the card anew for the wizard's current state. Pointers to widgets of an earlier step must
// not be kept, since the next call clears them from the layout.
void SetupWizardScreen::showStep()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    // The pairing form stays in place when the wizard reports a change while it is already shown;
    // a rebuild would replace it and lose what was typed. In other states a change does redraw: a
    // choice made on step 1 leaves the step at 1, but its selection and the next button may
    // differ.
    const bool sameBody = m_shownStep == m_wizard->step() && m_shownConnecting == m_wizard->isConnecting() &&
                          m_wizard->step() == 2 && m_wizard->isConnecting();
    if (sameBody)
        return;
    // Recorded before building, so the next changed signal is compared with what the card now
    // shows.
    m_shownStep = m_wizard->step();
    m_shownConnecting = m_wizard->isConnecting();
    clearLayout(m_cardLayout);
    auto* title =
        makeLabel(l10n.pick(QStringLiteral("Brevano'a hoş geldiniz"), QStringLiteral("Welcome to Brevano")),
                  TextStyle::headlineSmall, m_card, 800);
    title->setObjectName(QStringLiteral("setupTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_cardLayout->addWidget(title);
    m_cardLayout->addWidget(new SetupStepIndicator(m_wizard->stepTitles(l10n), m_wizard->step(), m_card));
    QWidget* body = stepBody(m_card);
    // Replaces any name that stepBody gave the widget, so the body has the same object name on
    // every step.
    body->setObjectName(QStringLiteral("setup-body"));
    m_cardLayout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    if (m_wizard->step() > 0) {
        auto* back = new QPushButton(l10n.pick(QStringLiteral("Geri"), QStringLiteral("Back")), m_card);
        back->setObjectName(QStringLiteral("setup-back"));
        back->setProperty("variant", QStringLiteral("outlined"));
        connect(back, &QPushButton::clicked, m_wizard, &SetupWizard::back);
        buttons->addWidget(back);
    }
    buttons->addStretch();
    if (m_wizard->hasPrimaryAction()) {
        auto* next = new QPushButton(m_wizard->step() == 2
                                         ? l10n.pick(QStringLiteral("Başla"), QStringLiteral("Start"))
                                         : l10n.pick(QStringLiteral("İleri"), QStringLiteral("Next")),
                                     m_card);
        next->setObjectName(QStringLiteral("setup-next"));
        next->setProperty("variant", QStringLiteral("filled"));
        // Set only while the row is built, so a choice enables the button through the rebuild that
        // follows the wizard's changed signal.
        next->setEnabled(m_wizard->canAdvance());
        connect(next, &QPushButton::clicked, this, &SetupWizardScreen::advance);
        buttons->addWidget(next);
    }
    m_cardLayout->addLayout(buttons);
}

// Returns a new body widget, a child of parent, for the current step. Steps 0 and 1 return from
// the switch; a later step falls through to the pairing form or the demo data choice.
QWidget* SetupWizardScreen::stepBody(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    SetupWizard* wizard = m_wizard;
    switch (wizard->step()) {
    case 0: {
        // The position in this list is the index the choice step reports, so the options are built
        // in the same order: tr is 0 and en is 1. The callback captures the list by value because
        // it runs long after this function has returned.
        const QList<AppLanguage> languages = {AppLanguage::tr, AppLanguage::en};
        QList<SetupChoice> options;
        for (AppLanguage language : languages)
            options.append(
                {QStringLiteral("setup-language-") + enumCode(language), AppIcon::globe,
                 language == AppLanguage::tr ? QStringLiteral("Türkçe") : QStringLiteral("English"),
                 std::nullopt});
        const AppLanguage shown = wizard->shownLanguage(l10n.language());
        return new SetupChoiceStep(
            l10n.pick(QStringLiteral("Arayüz dilini seçin. Daha sonra Ayarlar'dan değiştirebilirsiniz."),
                      QStringLiteral("Choose the interface language. You can change it later in Settings.")),
            options, int(languages.indexOf(shown)),
            [wizard, languages](int index) { wizard->chooseLanguage(languages.at(index)); }, parent);
    }
    case 1: {
        // Must keep the order of the options below, since the index is used both ways: a stored
        // waiter mode preselects 2, and a click on 2 chooses waiter.
        const QList<DeviceMode> modes = {DeviceMode::hub, DeviceMode::terminal, DeviceMode::waiter};
        const QList<SetupChoice> options = {
            {QStringLiteral("setup-role-HUB"), AppIcon::pointOfSale,
             l10n.pick(QStringLiteral("Ana Kasa"), QStringLiteral("Main Register")),
             l10n.pick(QStringLiteral(
                           "Şubenin merkezi. Verileri tutar, garson cihazlarına ve yazıcılara hizmet verir."),
                       QStringLiteral("The heart of the branch. Holds the data and serves waiter devices and "
                                      "printers."))},
            {QStringLiteral("setup-role-TERMINAL"), AppIcon::wallet,
             l10n.pick(QStringLiteral("Ek Kasa"), QStringLiteral("Extra Register")),
             l10n.pick(QStringLiteral("Ana kasaya bağlı ikinci bir satış noktası."),
                       QStringLiteral("A second point of sale connected to the main register."))},
            {QStringLiteral("setup-role-WAITER"), AppIcon::phone,
             l10n.pick(QStringLiteral("Garson Cihazı"), QStringLiteral("Waiter Device")),
             l10n.pick(QStringLiteral("Telefon veya tablet; masadan sipariş alır."),
                       QStringLiteral("Phone or tablet for taking orders at the table."))},
        };
        // The mode is empty until a role is stored; no option is preselected then.
        const std::optional<DeviceMode> mode = m_container.read(deviceSettingsProvider).settings().mode;
        return new SetupChoiceStep(
            l10n.pick(QStringLiteral("Bu cihazın şubedeki görevini seçin."),
                      QStringLiteral("Choose this device's role in the branch.")),
            options, mode ? std::optional<int>(int(modes.indexOf(*mode))) : std::nullopt,
            [wizard, modes](int index) { wizard->chooseRole(modes.at(index)); }, parent);
    }
    default:
        break;
    }
    // Comes before the demo data choice, so a connecting device is not offered it.
    if (wizard->isConnecting()) {
        const DeviceMode mode = m_container.read(deviceSettingsProvider).deviceMode();
        QPointer<SetupWizardScreen> self(this);
        // Copied out of the container now, because the refresh replaces that container while the
        // call is still running.
        std::function<QCoro::Task<void>()> refresh = m_container.read(appReloadProvider).refreshIdentity;
        return new HubPairingForm(
            PairingServices::from(m_container), mode,
            [self, refresh] { return finishPairing(self, refresh); }, parent);
    }
    const QList<SetupChoice> options = {
        {QStringLiteral("setup-demo-yes"), AppIcon::fastfood,
         l10n.pick(QStringLiteral("Demo verilerini yükle"), QStringLiteral("Load demo data")),
         l10n.pick(QStringLiteral("Örnek salon ve masalar, menü, seçenekler, personel ve cariler eklenir."),
                   QStringLiteral(
                       "Adds a sample dining room and tables, menu, options, staff and customer accounts."))},
        {QStringLiteral("setup-demo-no"), AppIcon::inbox,
         l10n.pick(QStringLiteral("Boş başla"), QStringLiteral("Start empty")),
         l10n.pick(QStringLiteral(
                       "Yalnız yönetici kullanıcı ve ödeme türleri olur; masaları ve menüyü siz eklersiniz."),
                   QStringLiteral(
                       "Only the manager user and payment methods; you add tables and the menu yourself."))},
    };
    // Three states: true preselects index 0, false preselects index 1, and no value leaves both
    // open, so that the user has to decide.
    const std::optional<bool> demo = wizard->loadDemoData();
    auto* step = new SetupChoiceStep(
        l10n.pick(
            QStringLiteral("Denemek için örnek verilerle başlayabilir ya da kendi menünüzü girmek için boş "
                           "başlayabilirsiniz. Örnek veriler daha sonra Yönetim ekranlarından silinebilir."),
            QStringLiteral("Start with sample data to try things out, or start empty to enter your own menu. "
                           "Sample data can be deleted later from the management screens.")),
        options, demo ? std::optional<int>(*demo ? 0 : 1) : std::nullopt,
        [wizard](int index) { wizard->chooseDemoData(index == 0); }, parent);
    // The object name is overwritten by showStep, so this step carries its own key in a property.
    step->setProperty("uiKey", QStringLiteral("setup-demo"));
    return step;
}

// Starts the wizard's coroutine and returns at once, as a click handler cannot wait for it. The
// card is not redrawn here; that follows from the changed signal. The language passed is the one
// the screen shows at the click.
void SetupWizardScreen::advance()
{
    // A failure of the demo data leaves the wizard on its last step and reaches the error log.
    detachTask(m_wizard->advance(AppLocalizations::of(this).language()));
}
