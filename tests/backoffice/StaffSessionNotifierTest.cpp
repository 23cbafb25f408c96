/*
 * Drives PIN sign-in and the live staff session against a test database, with time moved by hand
 * on an injected clock. attemptPinLogin judges a PIN and returns a LoginResult; the tests then
 * pass the session inside LoginOk to signIn, which makes it current, counts it and writes the
 * audit row. Wrong attempts are counted per member in the notifier and outlive a sign-out. Once
 * signed in, the session follows changes to the user and role rows, either by itself or through
 * refreshSession, and ends when the member is deactivated or removed.
 */
#include "backoffice/StaffSessionNotifier.h"

#include "StaffFixture.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/UsersTable.h"

#include <QSignalSpy>

namespace {

// Both members share one role, so they differ only in name and PIN, and a lock that hits one but
// not the other must be kept per member.
class StaffSessionNotifierTest : public StaffFixture
{
protected:
    void SetUp() override
    {
        StaffFixture::SetUp();
        m_cashierRole = addRole(QStringLiteral("Kasiyer"), {Permission::paymentTake, Permission::reportView});
        m_ayse = addUser(QStringLiteral("Ayşe"), m_cashierRole, QStringLiteral("9517"));
        m_mehmet = addUser(QStringLiteral("Mehmet"), m_cashierRole, QStringLiteral("7485"));
    }

    // Fetches the user again for each attempt, so the notifier is handed the current row. The
    // deactivation test calls attemptPinLogin directly because it needs an outdated one.
    LoginResult attempt(const QString& id, const QString& pin)
    {
        return awaitTask(m_session->attemptPinLogin(user(id), pin));
    }
    // Turns a result into comparable text, with "ok" standing for a result that has no login
    // error.
    static QString message(const LoginResult& result)
    {
        const std::optional<UserError> error = loginMessage(result);
        return error ? error->english : QStringLiteral("ok");
    }

    QString m_cashierRole;
    QString m_ayse;
    QString m_mehmet;
};

} // namespace

TEST_F(StaffSessionNotifierTest, FiveWrongPinsLockForThirtySecondsOnTheInjectedClock)
{
    // Four wrong, then right: in, and the next wrong PIN counts as the first again.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(message(attempt(m_ayse, QStringLiteral("0000"))), QStringLiteral("Wrong PIN"));
    EXPECT_TRUE(std::holds_alternative<LoginOk>(attempt(m_ayse, QStringLiteral("9517"))));
    // These four pass as plain wrong PINs only because the success above cleared the count;
    // otherwise the first of them would be the fifth failure and would lock.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(message(attempt(m_ayse, QStringLiteral("0000"))), QStringLiteral("Wrong PIN"));

    // The fifth failure in a row already reports the lock itself, not one more "Wrong PIN".
    EXPECT_EQ(message(attempt(m_ayse, QStringLiteral("0000"))),
              QStringLiteral("Too many wrong attempts. Try again in 30 s."));
    // 30,000 - 1,500 leaves 28,500 ms, which is shown as 28 s.
    m_clock->advance(1500);
    // Even the right PIN is answered with the time left, and attempts do not extend the lock.
    EXPECT_EQ(message(attempt(m_ayse, QStringLiteral("9517"))),
              QStringLiteral("Too many wrong attempts. Try again in 28 s."));
    EXPECT_EQ(message(attempt(m_ayse, QStringLiteral("0000"))),
              QStringLiteral("Too many wrong attempts. Try again in 28 s."));
    // Another member signs in meanwhile.
    EXPECT_TRUE(std::holds_alternative<LoginOk>(attempt(m_mehmet, QStringLiteral("7485"))));

    // 1,500 + 28,100 = 29,600 ms have now passed; the display never drops to 0 s while the lock
    // holds.
    m_clock->advance(28'100); // 0.4 s left: shown as 1 s
    EXPECT_EQ(message(attempt(m_ayse, QStringLiteral("9517"))),
              QStringLiteral("Too many wrong attempts. Try again in 1 s."));
    // Exactly 30,000 ms have passed, so the lock must be over at its end point and not one tick
    // later.
    m_clock->advance(400);
    const LoginResult in = attempt(m_ayse, QStringLiteral("9517"));
    ASSERT_TRUE(std::holds_alternative<LoginOk>(in));
    EXPECT_TRUE(std::get<LoginOk>(in).session.permissions.has(Permission::paymentTake));
    // 5,000,000 ms would be 5,000 s; the displayed value is capped at 999.
    EXPECT_EQ(lockedOutError(5'000'000).english,
              QStringLiteral("Too many wrong attempts. Try again in 999 s."));
    EXPECT_EQ(lockedOutError(28'500).turkish,
              QStringLiteral("Çok fazla hatalı deneme. 28 sn sonra tekrar deneyin."));
}

TEST_F(StaffSessionNotifierTest, AMemberDeactivatedWhileTheirSheetIsOpenGetsWrongPinAndItCounts)
{
    // This copy still says the member is active, so the refusals below prove that the notifier
    // does not rely on the row it is given.
    const User tile = user(m_ayse); // read when the sheet opened
    setActive(m_ayse, false);
    // The PIN is the right one each time, yet four refusals and a lock on the fifth follow, the
    // same threshold as for wrong PINs.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::holds_alternative<LoginWrongPin>(
            awaitTask(m_session->attemptPinLogin(tile, QStringLiteral("9517")))));
    EXPECT_TRUE(std::holds_alternative<LoginLockedOut>(
        awaitTask(m_session->attemptPinLogin(tile, QStringLiteral("9517")))));
}

TEST_F(StaffSessionNotifierTest, SignInCountsAndAuditsAndSignOutKeepsLocks)
{
    // Created before the sign-in so that its final count covers both the sign-in and the sign-out.
    QSignalSpy users(m_session.get(), &StaffSessionNotifier::signedInUserChanged);
    const LoginResult in = attempt(m_ayse, QStringLiteral("9517"));
    awaitTask(m_session->signIn(std::get<LoginOk>(in).session));
    EXPECT_EQ(m_session->loginCount(), 1);
    ASSERT_TRUE(m_session->session().has_value());
    EXPECT_EQ(m_session->session()->user.id, m_ayse);
    EXPECT_TRUE(m_session->hasPermission(Permission::reportView));
    EXPECT_FALSE(m_session->hasPermission(Permission::adminUsers));
    const QList<AuditLog> rows = auditRows();
    // One row for the attempt and the sign-in together.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].action, QStringLiteral("session.login"));
    EXPECT_EQ(rows[0].userId, m_ayse);
    EXPECT_FALSE(rows[0].approverId.has_value());

    // Locks the other member while Ayşe is signed in, to check below that ending her session
    // leaves his lock alone.
    for (int i = 0; i < 5; ++i)
        (void)attempt(m_mehmet, QStringLiteral("0000"));
    m_session->clearSession();
    EXPECT_FALSE(m_session->session().has_value());
    EXPECT_FALSE(sessionHasPermission(m_session->session(), Permission::reportView));
    // This is his right PIN, but the clock has not moved since the lock began.
    EXPECT_TRUE(std::holds_alternative<LoginLockedOut>(attempt(m_mehmet, QStringLiteral("7485"))));
    // One signal from signIn and one from clearSession; the failed attempts in between raise none.
    EXPECT_EQ(users.count(), 2);
    EXPECT_EQ(auditRows().size(), 1); // signing out writes nothing
}

// Changes made on another device arrive as rows: the session follows them at once.
TEST_F(StaffSessionNotifierTest, RemoteChangesRefreshTheSessionAndDeactivationSignsOut)
{
    awaitTask(m_session->signIn(std::get<LoginOk>(attempt(m_ayse, QStringLiteral("9517"))).session));
    // Both spies start after the sign-in, so its own signals are not counted.
    QSignalSpy permissions(m_session.get(), &StaffSessionNotifier::permissionsChanged);
    QSignalSpy users(m_session.get(), &StaffSessionNotifier::signedInUserChanged);

    // Saves the role without reportView through the repository, not the notifier, so the session
    // can learn of it only from the changed rows.
    ASSERT_TRUE(awaitTask(m_repository->saveRole(m_cashierRole, QStringLiteral("Kasiyer"),
                                                 {Permission::paymentTake}, std::nullopt))
                    .ok());
    // The change arrives through the event loop, so the test has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return !m_session->hasPermission(Permission::reportView); }));
    EXPECT_TRUE(m_session->session().has_value());
    // Only a lower bound: the number of signals one role save causes is left open. The user signal
    // must stay silent, because the same person is still signed in.
    EXPECT_GE(permissions.count(), 1);
    EXPECT_EQ(users.count(), 0);

    setActive(m_ayse, false);
    ASSERT_TRUE(waitUntil([&] { return !m_session->session().has_value(); }));
    EXPECT_EQ(users.count(), 1);
}

TEST_F(StaffSessionNotifierTest, RefreshSessionRereadsTheRowAndSignsOutADeletedMember)
{
    awaitTask(m_session->signIn(std::get<LoginOk>(attempt(m_ayse, QStringLiteral("9517"))).session));
    // Only the name is set; the id passed to recordUpsert directs the write to Ayşe's existing
    // row.
    UsersCompanion renamed;
    renamed.name = QStringLiteral("Ayşe K.");
    awaitTask(m_writer->recordUpsert(m_database->users(), renamed, m_ayse));
    awaitTask(m_session->refreshSession());
    EXPECT_EQ(m_session->session()->user.name, QStringLiteral("Ayşe K."));

    // Removal is checked apart from deactivation: here the refresh must cope with a member who has
    // been deleted, and end the session.
    ASSERT_TRUE(awaitTask(m_repository->removeStaffMember(m_ayse)).ok());
    awaitTask(m_session->refreshSession());
    EXPECT_FALSE(m_session->session().has_value());
    awaitTask(m_session->refreshSession()); // nobody signed in: nothing to do
}
