#pragma once

#include "backoffice/LoginResult.h"
#include "backoffice/PinAttemptLimiter.h"
#include "backoffice/StaffSession.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class LiveQuery;
class StaffRepository;

// Who is signed in on this device, with the lockout of wrong PINs. The session lives in memory
// only. While somebody is signed in, their user row, role grants and overrides are followed
// wherever they change (on this device or on another one, through synchronisation): a member
// deactivated or deleted is signed out at once, and changed permissions take effect at once.
class StaffSessionNotifier final : public QObject
{
    Q_OBJECT

public:
    StaffSessionNotifier(StaffRepository& repository,
                         std::shared_ptr<PinAttemptLimiter> limiter,
                         QObject* parent = nullptr);
    ~StaffSessionNotifier() override;

    [[nodiscard]] const std::optional<StaffSession>& session() const { return m_session; }
    [[nodiscard]] bool hasPermission(Permission permission) const
    {
        return sessionHasPermission(m_session, permission);
    }
    // Successful sign-ins since start; the signed-in shell asks its once-per-sign-in question
    // when it sees a count it has not handled yet.
    [[nodiscard]] int loginCount() const { return m_loginCount; }
    [[nodiscard]] PinAttemptLimiter& limiter() const { return *m_limiter; }

    // Checks a PIN for the member of a tile. Does not sign in. A locked member is answered with
    // the time left without comparing the PIN; an inactive member counts as a wrong PIN.
    [[nodiscard]] QCoro::Task<LoginResult> attemptPinLogin(User user, QString pin);
    // Makes `session` the signed-in member and records "session.login". The session is set before
    // the audit row is written, so a failing write (reaching the caller) leaves them signed in.
    QCoro::Task<void> signIn(StaffSession session);
    // Signs out; locks and counts stay.
    void clearSession();
    // Reads the signed-in member again: signs out a member no longer live and active.
    QCoro::Task<void> refreshSession();

signals:
    // Every change of the session, the permissions included.
    void sessionChanged();
    // The signed-in member became someone else or nobody (sign-in, sign-out, switch).
    void signedInUserChanged();
    // The signed-in member's permissions changed while they stayed signed in.
    void permissionsChanged();

private:
    void setSession(std::optional<StaffSession> session);
    void followSignedInMember();

    StaffRepository& m_repository;
    std::shared_ptr<PinAttemptLimiter> m_limiter;
    std::optional<StaffSession> m_session;
    int m_loginCount = 0;
    QPointer<LiveQuery> m_follower;
};
