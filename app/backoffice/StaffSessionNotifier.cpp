/*
 * Keeps the current session in memory and moves every change of it through setSession. Checking a
 * PIN and signing in are separate steps: attemptPinLogin builds a StaffSession and signIn makes it
 * current. Sign-in, sign-out, refresh and results from the live follower all end in setSession,
 * which compares old and new state, replaces the follower when the member changes, and then emits
 * the signals.
 */
#include "backoffice/StaffSessionNotifier.h"

#include "backoffice/StaffRepository.h"
#include "data/LiveQuery.h"

StaffSessionNotifier::StaffSessionNotifier(StaffRepository& repository,
                                           std::shared_ptr<PinAttemptLimiter> limiter,
                                           QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_limiter(std::move(limiter))
{
}

StaffSessionNotifier::~StaffSessionNotifier() = default;

QCoro::Task<LoginResult> StaffSessionNotifier::attemptPinLogin(User user, QString pin)
{
    QPointer<StaffSessionNotifier> self(this);
    if (const std::optional<qint64> remaining = m_limiter->remainingLockMs(user.id))
        co_return LoginLockedOut{*remaining};
    // The tile's row may be stale: a member deactivated on another device while the PIN sheet
    // was open must not get in with it.
    QCoro::Task<std::optional<User>> reading = m_repository.staffById(user.id);
    const std::optional<User> fresh = co_await std::move(reading);
    bool matched = false;
    // A missing or inactive member leaves matched false, so the attempt goes on to recordWrongPin
    // below.
    if (fresh && fresh->isActive) {
        QCoro::Task<bool> verifying = m_repository.verifyUserPin(*fresh, std::move(pin));
        matched = co_await std::move(verifying);
    }
    if (!self)
        co_return LoginWrongPin{};
    if (matched) {
        QCoro::Task<PermissionSet> readingPermissions = m_repository.effectivePermissions(*fresh);
        PermissionSet permissions = co_await std::move(readingPermissions);
        // Reading the permissions suspended again, so the pointer needs a second test before the
        // limiter is used.
        if (self)
            m_limiter->recordSuccess(user.id);
        co_return LoginOk{StaffSession{*fresh, std::move(permissions)}};
    }
    // This attempt may itself start a lock; the caller then gets the lock time instead of a plain
    // wrong PIN.
    if (const std::optional<qint64> lock = m_limiter->recordWrongPin(user.id))
        co_return LoginLockedOut{*lock};
    co_return LoginWrongPin{};
}

QCoro::Task<void> StaffSessionNotifier::signIn(StaffSession session)
{
    // Copied before the session is moved away, because the audit row still needs it.
    const QString userId = session.user.id;
    // Raised before setSession, so a slot reacting to its signals already reads the new count.
    ++m_loginCount;
    setSession(std::move(session));
    QCoro::Task<QString> writing = m_repository.writeAuditLog(QStringLiteral("session.login"), userId);
    co_await std::move(writing);
}

void StaffSessionNotifier::clearSession() { setSession(std::nullopt); }

QCoro::Task<void> StaffSessionNotifier::refreshSession()
{
    if (!m_session)
        co_return;
    QPointer<StaffSessionNotifier> self(this);
    const QString userId = m_session->user.id;
    QCoro::Task<std::optional<User>> reading = m_repository.staffById(userId);
    const std::optional<User> user = co_await std::move(reading);
    // The member may have signed out or been replaced during the read; applying the row then would
    // affect the wrong session.
    if (!self || !m_session || m_session->user.id != userId)
        co_return;
    if (!user || !user->isActive) {
        setSession(std::nullopt);
        co_return;
    }
    QCoro::Task<PermissionSet> readingPermissions = m_repository.effectivePermissions(*user);
    PermissionSet permissions = co_await std::move(readingPermissions);
    if (self && m_session && m_session->user.id == userId)
        setSession(StaffSession{*user, std::move(permissions)});
}

void StaffSessionNotifier::setSession(std::optional<StaffSession> session)
{
    // A refresh that finds the same row and permissions stops here, without signals.
    if (session == m_session)
        return;
    const std::optional<QString> before = m_session ? std::optional(m_session->user.id) : std::nullopt;
    const std::optional<QString> after = session ? std::optional(session->user.id) : std::nullopt;
    // No session compares as an empty permission set.
    const bool permissionsDiffer = (m_session ? m_session->permissions : PermissionSet()) !=
                                   (session ? session->permissions : PermissionSet());
    // Stored before following and signalling, because followSignedInMember and slots read
    // m_session.
    m_session = std::move(session);
    if (before != after)
        followSignedInMember();
    emit sessionChanged();
    // A changed user row with the same id and permissions emits sessionChanged alone.
    if (before != after)
        emit signedInUserChanged();
    else if (permissionsDiffer)
        emit permissionsChanged();
}

void StaffSessionNotifier::followSignedInMember()
{
    // Called from the follower's own result too: it goes once that call has returned.
    if (m_follower)
        m_follower->deleteLater();
    if (!m_session)
        return;
    const QString userId = m_session->user.id;
    m_follower = m_repository.watchActiveMember(userId, this,
                                                [this, userId](const std::optional<StaffSession>& fresh) {
                                                    // A result for a member who has meanwhile signed out is
                                                    // stale.
                                                    if (!m_session || m_session->user.id != userId)
                                                        return;
                                                    // An empty result signs the member out.
                                                    setSession(fresh);
                                                });
}
