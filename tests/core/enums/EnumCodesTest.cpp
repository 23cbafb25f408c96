/*
 * Pins the text codes of the enums and the rules for changing a ticket's status. Codes are looked
 * up in both directions, with a throwing and an optional variant, and must match exactly. The
 * transition rules are checked in two layers: first which pairs of statuses are allowed at all,
 * then whether the amounts of the ticket permit the change.
 */
#include "core/enums/EnumCodes.h"

#include "core/enums/AppLanguage.h"
#include "core/enums/ConnectionMode.h"
#include "core/enums/DeviceMode.h"
#include "core/enums/PaymentKind.h"
#include "core/enums/TicketItemKind.h"
#include "core/enums/TicketStatus.h"
#include "sync/ChangeOp.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <set>
#include <utility>

TEST(EnumCodesTest, LookupByCodeIsExact)
{
    EXPECT_EQ(enumByCode<TicketItemKind>(QStringLiteral("VOID")), TicketItemKind::voided);
    // Caught by hand instead of with EXPECT_THROW because three fields of the error are compared;
    // ADD_FAILURE covers the path where nothing is thrown.
    try {
        (void)enumByCode<TicketItemKind>(QStringLiteral("voided"));
        ADD_FAILURE() << "no error";
    } catch (const InvalidArgument& error) {
        EXPECT_EQ(error.argumentName(), QStringLiteral("code"));
        EXPECT_EQ(error.message(), QStringLiteral("Bilinmeyen kod"));
        EXPECT_EQ(error.value(), QStringLiteral("voided"));
    }
    EXPECT_EQ(enumByCodeOrNull<ConnectionMode>(QStringLiteral("CLOUD")), ConnectionMode::cloudOnly);
    EXPECT_EQ(enumByCodeOrNull<ConnectionMode>(QStringLiteral("cloudOnly")), std::nullopt);
    // A missing code passes through as a missing value, so callers need no check of their own
    // first.
    EXPECT_EQ(enumByCodeOrNull<ConnectionMode>(std::nullopt), std::nullopt);
    EXPECT_EQ(enumByCodeOrNull<TicketStatus>(QStringLiteral("open")), std::nullopt);
    EXPECT_EQ(enumByCode<TicketStatus>(QStringLiteral("BILL_REQUESTED")), TicketStatus::billRequested);
    EXPECT_EQ(enumByCode<AppLanguage>(QStringLiteral("en")), AppLanguage::en);
}

TEST(EnumCodesTest, CodesOrderAndDebugTexts)
{
    // The enumerators delete_ and auto_ end in an underscore because the bare words are C++
    // keywords; neither the code nor the debug text shows it.
    EXPECT_EQ(enumCode(ChangeOp::delete_), QStringLiteral("DELETE"));
    EXPECT_EQ(enumDebugText(DeviceMode::hub), QStringLiteral("DeviceMode.hub"));
    EXPECT_EQ(enumDebugText(ConnectionMode::auto_), QStringLiteral("ConnectionMode.auto"));
    QStringList kinds;
    for (const auto& entry : enumEntries<PaymentKind>())
        kinds << QString::fromLatin1(entry.code);
    // Compares position by position, so reordering the entries fails as well as renaming a code.
    EXPECT_EQ(kinds, (QStringList{"CASH", "CARD", "MEAL_CARD", "ONLINE", "ACCOUNT"}));
    EXPECT_EQ(nativeName(AppLanguage::tr), QStringLiteral("Türkçe"));
}

TEST(EnumCodesTest, TicketTransitionTable)
{
    using S = TicketStatus;
    // Pairs not listed must be refused, including a status to itself. Nothing leads out of
    // cancelled or merged, and a closed ticket can only go back to open.
    const std::set<std::pair<S, S>> allowed{
        {S::open, S::billRequested},
        {S::open, S::closed},
        {S::open, S::cancelled},
        {S::open, S::merged},
        {S::billRequested, S::open},
        {S::billRequested, S::closed},
        {S::billRequested, S::cancelled},
        {S::billRequested, S::merged},
        {S::paid, S::closed},
        {S::closed, S::open},
    };
    // Walks the full square of statuses, so a status added to the enum is expected to have no
    // transitions until it is listed above.
    for (const auto& from : enumEntries<S>()) {
        for (const auto& to : enumEntries<S>()) {
            SCOPED_TRACE(testing::Message() << from.code << " -> " << to.code);
            EXPECT_EQ(isAllowedTicketTransition(from.value, to.value),
                      allowed.count({from.value, to.value}) == 1);
        }
    }
}

TEST(EnumCodesTest, TransitionTargetNeedsSettledAmounts)
{
    using S = TicketStatus;
    struct Case
    {
        S from, to;
        qint64 paid, due, subtotal;
        // The target status when the change is permitted, nullopt when it is refused.
        std::optional<S> expected;
    };
    // Closing needs exactly nothing due: 0 passes, while 1 and -1 are refused. Cancelling is
    // refused once 1 is paid or the subtotal is 1. Reopening a closed ticket passes with 300 still
    // due. The pairs merged to closed and paid to open fail on the transition table, although
    // their amounts are all zero.
    const Case cases[] = {
        {S::open, S::closed, 1000, 0, 1000, S::closed},
        {S::open, S::closed, 1000, 1, 1000, std::nullopt},
        {S::open, S::closed, 1000, -1, 1000, std::nullopt},
        {S::billRequested, S::cancelled, 0, 0, 0, S::cancelled},
        {S::billRequested, S::cancelled, 0, 0, 1, std::nullopt},
        {S::open, S::cancelled, 1, 0, 0, std::nullopt},
        {S::merged, S::closed, 0, 0, 0, std::nullopt},
        {S::closed, S::open, 500, 300, 800, S::open},
        {S::paid, S::open, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << enumDebugText(c.from).toStdString() << " -> " << enumDebugText(c.to).toStdString());
        EXPECT_EQ(ticketTransitionTarget(c.from, c.to, Money(c.paid), Money(c.due), Money(c.subtotal)),
                  c.expected);
    }
}
