/*
 * Tests how an action gets its approval: a user who holds the permission passes at once, and for
 * others a sheet asks for an approver's PIN. A test signs someone in, starts the request, works
 * the sheet while the request is pending, and then awaits its result. That result is the approving
 * user, or empty after a cancel. The audit table is checked too, since approvals and refusals are
 * both recorded there.
 */
#include "backoffice/ui/RequireApproval.h"

#include "data/tables/AuditLogsTable.h"
#include "data/tables/UsersTable.h"
#include "shell/ui/ChipButton.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QLabel>

namespace {

class RequireApprovalTest : public ::testing::Test
{
protected:
    // Returns a running task. It shows the sheet before anyone awaits it, so a test can keep the
    // task, type into the sheet and await the task last. Awaiting it before the PIN is typed would
    // block the test.
    QCoro::Task<std::optional<User>> ask(Permission permission, const char* action)
    {
        return requireApproval(&m_window, m_scope.container().read(approvalServiceProvider), permission,
                               QString::fromLatin1(action), QStringLiteral("ticket"), QStringLiteral("t-1"));
    }
    void typePin(const QString& pin) { typePinInto(&m_window, QStringLiteral("approvalSheet"), pin); }
    QString pinError() { return visibleText(&m_window, QStringLiteral("pinError")); }
    // Picks rows by action: an approval is stored under the action asked for, and a refusal under
    // "approval.refused".
    QList<AuditLog> audits(const QString& action)
    {
        return awaitTask(m_scope.database().select(m_scope.database().auditLogs(),
                                                   QStringLiteral("WHERE action = ?"), {action}));
    }

    // Declared before the window, so the services behind an open sheet outlive the widgets.
    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
};

} // namespace

TEST_F(RequireApprovalTest, AHolderPassesWithoutSheetOrAuditRow)
{
    m_scope.signIn(QStringLiteral("Ayşe Kasiyer"), QStringLiteral("9517"));
    // The cashier may take payments herself, so she is returned as her own approver.
    const std::optional<User> self = awaitTask(ask(Permission::paymentTake, "payment.take"));
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->name, QStringLiteral("Ayşe Kasiyer"));
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("approvalSheet")));
    EXPECT_TRUE(audits(QStringLiteral("payment.take")).isEmpty());
}

TEST_F(RequireApprovalTest, WithOneApproverNoSelectorAndTheirPinApproves)
{
    m_scope.signIn(QStringLiteral("Mehmet Garson"), QStringLiteral("7485"));
    QCoro::Task<std::optional<User>> asking = ask(Permission::workPeriodManage, "work_period.open");
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("approvalSheet")) != nullptr; }));
    EXPECT_FALSE(
        findVisible(&m_window, QStringLiteral("approverSelector"))); // only the manager opens the day
    EXPECT_EQ(findVisible<QLabel>(&m_window, QStringLiteral("pinTitle"))->text(),
              QStringLiteral("Manager Approval"));

    typePin(QStringLiteral("9517")); // the cashier's PIN: refused
    // The PIN belongs to a real user who lacks this permission, so the message differs from that
    // of an unknown PIN. The sheet stays open for another try.
    ASSERT_TRUE(waitUntil(
        [&] { return pinError() == QStringLiteral("This PIN is not authorized for this action"); }));
    typePin(QStringLiteral("5860"));
    const std::optional<User> approver = awaitTask(std::move(asking));
    ASSERT_TRUE(approver.has_value());
    EXPECT_EQ(approver->name, QStringLiteral("Yönetici"));
    const QList<AuditLog> rows = audits(QStringLiteral("work_period.open"));
    ASSERT_EQ(rows.size(), 1);
    // The row keeps both people: userId is the one who asked, approverId the one who approved.
    EXPECT_EQ(rows[0].userId, m_scope.user(QStringLiteral("Mehmet Garson")).id);
    EXPECT_EQ(rows[0].approverId, approver->id);
    EXPECT_EQ(rows[0].entityType, QStringLiteral("ticket"));
    // The reason column holds the permission's name, work_period.manage, while the action is
    // work_period.open.
    EXPECT_EQ(rows[0].reason, QStringLiteral("work_period.manage"));
    // The cashier's attempt above left the single refusal.
    EXPECT_EQ(audits(QStringLiteral("approval.refused")).size(), 1);
}

TEST_F(RequireApprovalTest, ASharedPinIsAmbiguousUntilAChipIsChosenAndCancelReturnsNone)
{
    // A second manager who (from an older device) has the cashier's PIN.
    const User manager = m_scope.user(QStringLiteral("Yönetici"));
    UsersCompanion second;
    second.name = QStringLiteral("Nur Müdür");
    second.roleId = manager.roleId;
    // Copying the stored hash is enough to give two users the same PIN.
    second.pinHash = m_scope.user(QStringLiteral("Ayşe Kasiyer")).pinHash;
    second.sortOrder = 9;
    const QString secondId = awaitTask(
        m_scope.container().read(writeContextProvider).recordUpsert(m_scope.database().users(), second));
    m_scope.signIn(QStringLiteral("Mehmet Garson"), QStringLiteral("7485"));

    QCoro::Task<std::optional<User>> asking = ask(Permission::cashDrawer, "cash.IN");
    // The selector appears now that more than one person can approve.
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("approverSelector")) != nullptr; }));
    EXPECT_TRUE(findVisible<ChipButton>(&m_window, QStringLiteral("approver-any"))->isSelected());
    ASSERT_TRUE(findVisible(&m_window, QStringLiteral("approver-") + secondId));
    // With "any" selected, the PIN fits more than one user, so the approval can't be tied to one
    // person and is refused.
    typePin(QStringLiteral("9517"));
    ASSERT_TRUE(waitUntil([&] {
        return pinError() == QStringLiteral("This PIN is shared by several staff; select the approver");
    }));
    // Choosing a chip narrows the check to that person, so the same PIN is now accepted.
    clickKey(&m_window, QStringLiteral("approver-") + secondId);
    EXPECT_FALSE(findVisible<ChipButton>(&m_window, QStringLiteral("approver-any"))->isSelected());
    typePin(QStringLiteral("9517"));
    const std::optional<User> approver = awaitTask(std::move(asking));
    ASSERT_TRUE(approver.has_value());
    EXPECT_EQ(approver->id, secondId);

    QCoro::Task<std::optional<User>> cancelled = ask(Permission::cashDrawer, "cash.OUT");
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("pinCancel")) != nullptr; }));
    clickKey(&m_window, QStringLiteral("pinCancel"));
    // Cancelling ends the task with an empty result and writes no row for the action.
    EXPECT_FALSE(awaitTask(std::move(cancelled)).has_value());
    EXPECT_TRUE(audits(QStringLiteral("cash.OUT")).isEmpty());
}

TEST_F(RequireApprovalTest, FiveWrongApprovalPinsLockTheSheetForThirtySeconds)
{
    m_scope.signIn(QStringLiteral("Mehmet Garson"), QStringLiteral("7485"));
    QCoro::Task<std::optional<User>> asking = ask(Permission::ticketMerge, "ticket.merge");
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&m_window, QStringLiteral("approvalSheet")) != nullptr; }));
    for (int i = 0; i < 5; ++i) {
        typePin(QStringLiteral("1111"));
        ASSERT_TRUE(waitUntil([&] { return !pinError().isEmpty(); }));
        // A digit is typed after the first four refusals but not after the fifth, whose message is
        // read just below. It is a 1 like the rest, so it can't complete the right PIN.
        if (i < 4)
            QTest::keyClick(findVisible(&m_window, QStringLiteral("approvalSheet")), Qt::Key_1);
    }
    EXPECT_EQ(pinError(), QStringLiteral("Too many wrong attempts. Try again in 30 s."));
    typePin(QStringLiteral("5860")); // locked: even the right PIN is refused, and recorded
    // Five wrong PINs and this locked attempt make six refusals.
    ASSERT_TRUE(waitUntil([&] { return audits(QStringLiteral("approval.refused")).size() == 6; }));
    EXPECT_EQ(pinError(), QStringLiteral("Too many wrong attempts. Try again in 30 s."));
    // Moves the test clock by 30,000 ms, the full lock time, without a real wait. The lock has
    // ended at exactly 30 seconds, so the next PIN is checked again.
    m_scope.clock().advance(30'000);
    typePin(QStringLiteral("5860"));
    EXPECT_TRUE(awaitTask(std::move(asking)).has_value());
}
