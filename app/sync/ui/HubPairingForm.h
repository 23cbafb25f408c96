#pragma once

#include "core/enums/DeviceMode.h"
#include "sync/hub/HubInfo.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ChipButton;
class HubPairing;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct HubEndpoints;

// What the pairing form uses: the pairing and where a search for main registers looks.
struct PairingServices
{
    HubPairing& pairing;
    const HubEndpoints& endpoints;

    [[nodiscard]] static PairingServices from(ProviderContainer& container);
};

// Pairs a terminal or waiter device with its main register: the main registers found on the
// local network as chips (searched once when the form is shown and again on "Search Network"),
// the address, the six-digit code and "Connect". A refusal or a main register that does not
// answer is told under the fields and nothing changes; after a pairing `onPaired` runs.
// Keys: "pair-host", "pair-code", "pair-error", "pair-connect", "pair-search", "pair-no-hub",
// "pair-hub-<index>".
class HubPairingForm final : public QWidget
{
    Q_OBJECT

public:
    HubPairingForm(PairingServices services,
                   DeviceMode mode,
                   std::function<QCoro::Task<void>()> onPaired,
                   QWidget* parent = nullptr);

    void setOnPaired(std::function<QCoro::Task<void>()> onPaired) { m_onPaired = std::move(onPaired); }

    // "Connect" (also Enter in the code field).
    QCoro::Task<void> submitPairing();
    // "Search Network".
    QCoro::Task<void> searchNetwork();

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool isSearching() const { return m_searching; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }

signals:
    // A search or a submit has ended.
    void searchFinished();
    void submitFinished();

private:
    void showState();
    void showHubs();

    HubPairing& m_pairing;
    const HubEndpoints& m_endpoints;
    DeviceMode m_mode;
    std::function<QCoro::Task<void>()> m_onPaired;
    std::optional<QList<HubInfo>> m_hubs;
    bool m_searching = false;
    bool m_busy = false;
    std::optional<QString> m_error;

    QWidget* m_hubArea;
    QPushButton* m_search;
    QLineEdit* m_host;
    QLineEdit* m_code;
    QLabel* m_errorLabel;
    QPushButton* m_connect;
};
