#pragma once

#include "channels/CallerIdService.h"
#include "pos/DeliveryForm.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class ProviderContainer;
class QTimer;
class QVBoxLayout;

// What the overlay needs: the calls, the incoming-call sound, the signed-in member, the
// delivery-details dialog and the clock.
struct IncomingCallServices
{
    CallerIdService* calls = nullptr;
    // Plays the incoming-call alert; the overlay does not wait for it.
    std::function<void()> playAlert;
    std::function<std::optional<QString>()> signedInUser;
    // The confirmed phone, name and address, or none when the dialog was closed.
    std::function<QCoro::Task<std::optional<DeliveryDetails>>(QWidget*, DeliveryDetails)> askDetails;
    std::shared_ptr<const Clock> clock;

    static IncomingCallServices from(ProviderContainer& container);
};

// The open calls as cards over the top right of `host` (380 wide, 12 from the top and the right;
// below 600 wide they span the width, 12 from each side), at most the three newest of the last
// three minutes, rebuilt every 15 s so old calls go. Each new call plays the incoming-call alert
// once in the overlay's life. "Close" dismisses the call everywhere; "New takeaway" asks for the
// delivery details, opens the takeaway ticket and shows it on the order screen.
class IncomingCallOverlay final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int margin = 12;
    static constexpr int narrowBelow = 600;
    static constexpr int rebuildMs = 15'000;

    IncomingCallOverlay(IncomingCallServices services, QWidget* host);

    [[nodiscard]] const QList<IncomingCallEntry>& shownCalls() const { return m_shown; }
    // Shows the calls again for the current time (what the periodic timer does).
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onList(const QList<IncomingCallEntry>& entries);
    void place();
    QCoro::Task<void> startTakeaway(IncomingCallEntry entry);

    IncomingCallServices m_services;
    QPointer<QWidget> m_host;
    QVBoxLayout* m_column;
    QTimer* m_timer;
    QList<IncomingCallEntry> m_entries;
    QList<IncomingCallEntry> m_shown;
    QSet<QString> m_announced;
};

// Covers the signed-in shell with the overlay unless this device is a waiter device.
void installIncomingCallOverlay(ProviderContainer& container, QWidget* shell);
