/*
 * Runs the pairing dialogue of a device: it looks for hubs on the network, takes an address and a
 * code, and hands both to the pairing service. Searching and submitting are separate coroutines,
 * each with its own flag that turns away a second start while one is under way. Both change the
 * members first and then call showState, which redraws the buttons, the error and the hub chips
 * from them. Either coroutine can outlive the form, so each checks a QPointer after waiting before
 * it touches a member.
 */
#include "sync/ui/HubPairingForm.h"

#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/Widgets.h"
#include "sync/HubException.h"
#include "sync/client/HubPairing.h"
#include "sync/device/HubPairing.h"
#include "sync/device/PairingInput.h"
#include "sync/discovery/HubDiscovery.h"
#include "sync/hub/HubRuntime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The two specific errors return from inside the switch; a missing value breaks out of it and gets
// the general sentence at the end.
QString inputErrorText(PairingInputError error, const AppLocalizations& l10n)
{
    switch (error) {
    case PairingInputError::invalidHost:
        return l10n.pick(QStringLiteral("Geçerli bir IP adresi girin (örneğin 192.168.1.10)."),
                         QStringLiteral("Enter a valid IP address (for example 192.168.1.10)."));
    case PairingInputError::invalidCode:
        return l10n.pick(QStringLiteral("Eşleştirme kodu yalnız 6 rakamdan oluşur."),
                         QStringLiteral("The pairing code is 6 digits, nothing else."));
    case PairingInputError::required:
        break;
    }
    return l10n.pick(QStringLiteral("Bu alan zorunlu"), QStringLiteral("This field is required"));
}

} // namespace

// The struct holds references, not copies, so the objects read from the container must outlive any
// form built with them.
PairingServices PairingServices::from(ProviderContainer& container)
{
    return {container.read(hubPairingProvider), container.read(hubEndpointsProvider)};
}

HubPairingForm::HubPairingForm(PairingServices services,
                               DeviceMode mode,
                               std::function<QCoro::Task<void>()> onPaired,
                               QWidget* parent)
    : QWidget(parent)
    , m_pairing(services.pairing)
    , m_endpoints(services.endpoints)
    , m_mode(mode)
    , m_onPaired(std::move(onPaired))
{
    setObjectName(QStringLiteral("hubPairingForm"));
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* intro =
        makeLabel(l10n.pick(QStringLiteral("Ana kasada Ayarlar → Hub ve Cihazlar ekranındaki 6 haneli "
                                           "eşleştirme kodunu girin."),
                            QStringLiteral("Enter the 6-digit pairing code shown on the main register "
                                           "under Settings → Hub & Devices.")),
                  TextStyle::bodyMedium, this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* searchRow = new QHBoxLayout;
    m_hubArea = new QWidget(this);
    m_hubArea->setObjectName(QStringLiteral("pairHubs"));
    // Passing the widget to the constructor installs the layout on it; showHubs later fetches it
    // through layout().
    new FlowLayout(m_hubArea);
    searchRow->addWidget(m_hubArea, 1);
    m_search = makeActionButton(l10n.pick(QStringLiteral("Ağda Ara"), QStringLiteral("Search Network")),
                                QStringLiteral("pair-search"), QStringLiteral("outlined"), this);
    // A QCoro task starts at once and keeps running after its Task object is destroyed, so
    // dropping the local here doesn't cancel the search.
    connect(m_search, &QPushButton::clicked, this, [this] {
        QCoro::Task<void> searching = searchNetwork();
        Q_UNUSED(searching);
    });
    searchRow->addWidget(m_search, 0, Qt::AlignTop);
    layout->addLayout(searchRow);

    auto* host = new FormTextField(
        QStringLiteral("pair-host"),
        l10n.pick(QStringLiteral("Hub adresi (IP)"), QStringLiteral("Hub address (IP)")), QString(), this);
    m_host = host->input();
    m_host->setPlaceholderText(QStringLiteral("192.168.1.10"));
    m_host->setMaxLength(261); // a host name and a port
    // Each edit redraws the chips, so the one matching the typed address is always the one marked.
    connect(m_host, &QLineEdit::textChanged, this, &HubPairingForm::showHubs);
    layout->addWidget(host);

    auto* code = new FormTextField(
        QStringLiteral("pair-code"),
        l10n.pick(QStringLiteral("Eşleştirme kodu"), QStringLiteral("Pairing code")), QString(), this);
    m_code = code->input();
    m_code->setMaxLength(6);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    // The pattern accepts zero to six digits because the validator also judges half-typed text.
    // The input hint above only suggests a keyboard; this is what keeps letters out.
    m_code->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_code));
    QFont codeFont = m_code->font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_code->setFont(codeFont);
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        QCoro::Task<void> submitting = submitPairing();
        Q_UNUSED(submitting);
    });
    layout->addWidget(code);

    m_errorLabel = makeLabel(QString(), TextStyle::bodyMedium, this);
    m_errorLabel->setObjectName(QStringLiteral("pair-error"));
    m_errorLabel->setWordWrap(true);
    setTextColor(m_errorLabel, AppTheme::of(parent).error());
    layout->addWidget(m_errorLabel);

    m_connect = new QPushButton(this);
    m_connect->setObjectName(QStringLiteral("pair-connect"));
    m_connect->setProperty("variant", QStringLiteral("filled"));
    connect(m_connect, &QPushButton::clicked, this, [this] {
        QCoro::Task<void> submitting = submitPairing();
        Q_UNUSED(submitting);
    });
    layout->addWidget(m_connect);

    // Must come after all the widgets exist, since it writes to both buttons, the error label and
    // the hub area. It also gives the connect button its first text.
    showState();
    // The first search starts once the form is on the screen.
    QTimer::singleShot(0, this, [this] {
        // The form is the timer's context object, so no search starts if the form is destroyed
        // before the event loop gets here.
        QCoro::Task<void> searching = searchNetwork();
        Q_UNUSED(searching);
    });
}

QCoro::Task<void> HubPairingForm::searchNetwork()
{
    if (m_searching)
        co_return;
    // Becomes null if the form is destroyed while the search is waiting.
    QPointer<HubPairingForm> self(this);
    m_searching = true;
    showState();
    QList<HubInfo> found;
    try {
        found =
            co_await discoverHubs(m_endpoints.searchTarget, m_endpoints.searchPort, m_endpoints.searchWaitMs);
    } catch (const std::exception& error) {
        // A failed search is only logged. The list stays empty, so the user sees the same "no hub
        // found" hint as after a search without answers.
        logWarning(QStringLiteral("Ağda hub aranamadı"), QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // Cleared before the redraw, because showHubs holds back the "no hub found" hint while a
    // search is running.
    m_searching = false;
    m_hubs = found;
    // A single result is filled in only when the field is blank, so an address typed during the
    // search is kept. With two or more results the user picks a chip.
    if (found.size() == 1 && m_host->text().trimmed().isEmpty() && found.first().host)
        m_host->setText(*found.first().host);
    showState();
    emit searchFinished();
}

QCoro::Task<void> HubPairingForm::submitPairing()
{
    if (m_busy)
        co_return;
    QPointer<HubPairingForm> self(this);
    const AppLocalizations l10n = AppLocalizations::of(this);
    // Bad input ends here, before the busy flag is set and before the pairing service is called.
    if (const std::optional<PairingInputError> invalid = checkPairingInput(m_host->text(), m_code->text())) {
        m_error = inputErrorText(*invalid, l10n);
        // The reason only: the code is a secret for as long as it is valid.
        logWarning(QStringLiteral("Eşleştirme bilgisi geçersiz"),
                   inputErrorText(*invalid, AppLocalizations(AppLanguage::tr)));
        showState();
        emit submitFinished();
        co_return;
    }
    const PairingInput input = readPairingInput(m_host->text(), m_code->text());
    m_busy = true;
    m_error.reset();
    showState();
    // Holds an exception that isn't a HubException until the form has left its busy state; it is
    // rethrown at the very end.
    std::exception_ptr other;
    try {
        co_await m_pairing.pair(input.code, input.host, input.port, m_mode);
        // The wait may have outlasted the form, and the callback is a member, so both are checked
        // before it is used. A HubException thrown by the callback is handled below like one from
        // the pairing itself.
        if (self && m_onPaired) {
            // Copied: the callback may end this form.
            const std::function<QCoro::Task<void>()> onPaired = m_onPaired;
            co_await onPaired();
        }
    } catch (const HubException& error) {
        logWarning(QStringLiteral("Hub ile eşleşilemedi"), QString::fromUtf8(error.what()));
        if (self)
            m_error = pairingRefusal(error).text(l10n.language());
    } catch (...) {
        other = std::current_exception();
    }
    if (self) {
        // Reset before the signal, so a listener of submitFinished already finds isBusy() false.
        m_busy = false;
        showState();
        emit submitFinished();
    }
    if (other)
        std::rethrow_exception(other);
}

void HubPairingForm::showState()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    m_search->setEnabled(!m_searching);
    m_search->setIcon(m_searching ? QIcon() : appIcon(AppIcon::search, AppTheme::of(this).primary(), 18));
    m_connect->setEnabled(!m_busy);
    m_connect->setText(m_busy ? l10n.pick(QStringLiteral("Bağlanılıyor…"), QStringLiteral("Connecting…"))
                              : l10n.pick(QStringLiteral("Bağlan"), QStringLiteral("Connect")));
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    showHubs();
}

void HubPairingForm::showHubs()
{
    QLayout* flow = m_hubArea->layout();
    clearLayout(flow);
    // No value means that no search has finished yet, and nothing is shown. An empty list means
    // that one finished without a result.
    if (!m_hubs)
        return;
    const AppLocalizations l10n = AppLocalizations::of(this);
    if (m_hubs->isEmpty()) {
        // During a repeated search after an empty one, the hint is left out until the new result
        // is known.
        if (!m_searching) {
            auto* none =
                makeLabel(l10n.pick(QStringLiteral("Hub bulunamadı. Ana kasanın IP adresini elle girin."),
                                    QStringLiteral("No hub found. Enter the main register's IP address "
                                                   "manually.")),
                          TextStyle::bodySmall, m_hubArea);
            none->setObjectName(QStringLiteral("pair-no-hub"));
            none->setWordWrap(true);
            setMuted(none);
            flow->addWidget(none);
        }
        return;
    }
    const QString typed = m_host->text().trimmed();
    for (int i = 0; i < m_hubs->size(); ++i) {
        const HubInfo& hub = m_hubs->at(i);
        const QString host = hub.host.value_or(QString());
        const QString withPort = host + QLatin1Char(':') + QString::number(hub.port);
        auto* chip = new ChipButton(hub.name + QStringLiteral(" · ") + host,
                                    typed == host || typed == withPort, AppIcon::pointOfSale, m_hubArea);
        chip->setObjectName(QStringLiteral("pair-hub-") + QString::number(i));
        const QString fill = hub.port == 8787 ? host : withPort;
        connect(chip, &ChipButton::clicked, this, [this, fill] { m_host->setText(fill); });
        flow->addWidget(chip);
    }
}
