/*
 * Checks how a second person's PIN approves an action that the signed-in user may not do alone.
 * The fixture signs in a waiter who lacks the merge permission and adds a manager who has it; the
 * tests then submit PINs for one fixed request. They compare the answer with the audit rows it
 * leaves, and drive a manual clock to get past a lock.
 */
#include "backoffice/ApprovalService.h"

#include "StaffFixture.h"
#include "data/tables/AuditLogsTable.h"
#include "data/tables/UsersTable.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

class ApprovalServiceTest : public StaffFixture
{
protected:
    void SetUp() override
    {
        // The base must run first: the service is built on the repository and session it prepares.
        StaffFixture::SetUp();
        m_approval = std::make_unique<ApprovalService>(*m_repository, *m_session, m_limiter);
        const QString managerRole =
            addRole(QStringLiteral("Yönetici"), {Permission::ticketMerge, Permission::cashDrawer});
        const QString waiterRole = addRole(QStringLiteral("Garson"), {Permission::ticketOpen});
        m_manager = addUser(QStringLiteral("Mert"), managerRole, QStringLiteral("5860"), 0);
        m_waiter = addUser(QStringLiteral("Gül"), waiterRole, QStringLiteral("7485"), 1);
        // The PIN attempt only yields a session; signIn() makes it current. std::get throws if the
        // login was refused, so a broken setup does not go unnoticed. This sign-in also leaves the
        // first audit row.
        awaitTask(m_session->signIn(
            std::get<LoginOk>(awaitTask(m_session->attemptPinLogin(user(m_waiter), QStringLiteral("7485"))))
                .session));
    }

    // Submits a PIN for the merge request; without a selection the service has to find the
    // approver from the PIN alone.
    Result<User> submit(const QString& pin, std::optional<QString> selection = std::nullopt)
    {
        return awaitTask(m_approval->submitPin(m_merge, pin, std::move(selection)));
    }
    // Keeps the refusal rows in audit order, so last() is the newest.
    QList<AuditLog> refusals()
    {
        QList<AuditLog> rows;
        for (const AuditLog& row : auditRows()) {
            if (row.action == QLatin1String(ApprovalService::refusedAction))
                rows.append(row);
        }
        return rows;
    }

    std::unique_ptr<ApprovalService> m_approval;
    // Its action name also serves as the audit reason, as the tests below expect.
    const ApprovalRequest m_merge{Permission::ticketMerge, QStringLiteral("ticket.merge"),
                                  QStringLiteral("ticket"), QStringLiteral("t-1")};
    QString m_manager;
    QString m_waiter;
};

} // namespace

TEST_F(ApprovalServiceTest, AHolderIsGrantedWithoutPinAndWithoutAuditRow)
{
    // The waiter has ticketOpen but not ticketMerge, so a merge needs somebody else's PIN.
    EXPECT_FALSE(m_approval->grantedWithoutPin(Permission::ticketMerge).has_value());
    const std::optional<User> self = m_approval->grantedWithoutPin(Permission::ticketOpen);
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->id, m_waiter);
    EXPECT_EQ(auditRows().size(), 1); // the sign-in only
}

TEST_F(ApprovalServiceTest, TheManagersPinApprovesWithOneAuditRow)
{
    const Result<User> approved = submit(QStringLiteral("5860"));
    ASSERT_TRUE(approved.ok());
    EXPECT_EQ(approved->id, m_manager);
    // The approval is the latest audit row: it names the waiter as the acting user and the manager
    // as approver, so both people stay traceable.
    const AuditLog row = auditRows().last();
    EXPECT_EQ(row.action, QStringLiteral("ticket.merge"));
    EXPECT_EQ(row.userId, m_waiter);
    EXPECT_EQ(row.approverId, m_manager);
    EXPECT_EQ(row.entityType, QStringLiteral("ticket"));
    EXPECT_EQ(row.entityId, QStringLiteral("t-1"));
    EXPECT_EQ(row.reason, QStringLiteral("ticket.merge"));
    // A payload belongs to refusals, where it carries the cause; an approval has none.
    EXPECT_FALSE(row.payloadJson.has_value());
    EXPECT_TRUE(refusals().isEmpty());
}

// Each case is a different way to miss: a PIN nobody here has, a valid PIN of someone without the
// permission, and a valid manager PIN tied to the wrong person. All three give the same code, so
// the answer does not reveal which it was.
TEST_F(ApprovalServiceTest, RefusalsAreAnsweredCountedAndAudited)
{
    struct Case
    {
        const char* what;
        QString pin;
        std::optional<QString> selection;
        const char* code;
    };
    const Case cases[] = {
        {"a wrong PIN", QStringLiteral("0000"), std::nullopt, "NOT_AUTHORIZED"},
        {"the signed-in waiter's own PIN", QStringLiteral("7485"), std::nullopt, "NOT_AUTHORIZED"},
        {"the manager's PIN with the waiter chosen", QStringLiteral("5860"), m_waiter, "NOT_AUTHORIZED"},
    };
    // Counts up across the cases because they share one database; each submit must add exactly one
    // refusal row.
    int expectedRefusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<User> refused = submit(c.pin, c.selection);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, QString::fromLatin1(c.code));
        const QList<AuditLog> rows = refusals();
        ASSERT_EQ(rows.size(), ++expectedRefusals);
        EXPECT_EQ(rows.last().userId, m_waiter);
        EXPECT_EQ(rows.last().reason, QStringLiteral("ticket.merge"));
        EXPECT_EQ(rows.last().entityId, QStringLiteral("t-1"));
        // The payload repeats the action and stores the error code as the cause.
        const QJsonObject payload = QJsonDocument::fromJson(rows.last().payloadJson->toUtf8()).object();
        EXPECT_EQ(payload.value(QStringLiteral("action")).toString(), QStringLiteral("ticket.merge"));
        EXPECT_EQ(payload.value(QStringLiteral("cause")).toString(), QString::fromLatin1(c.code));
    }
    EXPECT_EQ(ApprovalService::notAuthorizedError().english,
              QStringLiteral("This PIN is not authorized for this action"));
}

TEST_F(ApprovalServiceTest, FiveWrongApprovalPinsLockTheGateForThirtySeconds)
{
    // Four misses are still answered as plain refusals; the fifth one already reports the lock.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(submit(QStringLiteral("1111")).error().code, QStringLiteral("NOT_AUTHORIZED"));
    EXPECT_EQ(submit(QStringLiteral("1111")).error().code, QStringLiteral("LOCKED_OUT"));
    // Locked: the right PIN is not even compared.
    const Result<User> locked = submit(QStringLiteral("5860"));
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error().english, QStringLiteral("Too many wrong attempts. Try again in 30 s."));
    // Four misses, the fifth that locks, and the try with the right PIN while locked: 4 + 1 + 1 =
    // 6.
    EXPECT_EQ(refusals().size(), 6);
    // Moves the manual clock by the full lock time, so no real waiting is needed.
    m_clock->advance(PinAttemptLimiter::lockMs);
    EXPECT_TRUE(submit(QStringLiteral("5860")).ok());
}

TEST_F(ApprovalServiceTest, ASharedPinIsAmbiguousUntilAnApproverIsChosen)
{
    // A PIN shared with another manager (rows from before PINs were kept distinct, or synced).
    const QString managerRole = user(m_manager).roleId;
    // Bypasses any distinctness rule by adding the user through the fixture.
    const QString second = addUser(QStringLiteral("Nur"), managerRole, QStringLiteral("5860"), 2);
    const Result<User> ambiguous = submit(QStringLiteral("5860"));
    ASSERT_FALSE(ambiguous.ok());
    EXPECT_EQ(ambiguous.error().english,
              QStringLiteral("This PIN is shared by several staff; select the approver"));
    // The selection settles which of the two holders is recorded as approver.
    const Result<User> chosen = submit(QStringLiteral("5860"), second);
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(chosen->id, second);

    // The waiter is left out for lack of the permission.
    const QList<User> approvers = awaitTask(m_approval->approvers(Permission::ticketMerge));
    ASSERT_EQ(approvers.size(), 2);
    EXPECT_EQ(approvers[0].id, m_manager);
    EXPECT_EQ(approvers[1].id, second);
}

TEST_F(ApprovalServiceTest, AnApproverLockedOutOfSignInCannotApprove)
{
    // Five failed sign-ins lock the manager, although no approval has been tried yet.
    for (int i = 0; i < 5; ++i)
        (void)awaitTask(m_session->attemptPinLogin(user(m_manager), QStringLiteral("0000")));
    // The lock counts whether the manager is found by PIN or chosen by id, so picking the name is
    // no way around it.
    EXPECT_EQ(submit(QStringLiteral("5860")).error().code, QStringLiteral("LOCKED_OUT"));
    EXPECT_EQ(submit(QStringLiteral("5860"), m_manager).error().code, QStringLiteral("LOCKED_OUT"));
}
