/*
 * Checks the PIN entry's typing rules, its busy state and the ways a check can end: accepted,
 * refused with a text, or thrown. The entry collects digits and hands them to the check coroutine
 * it was built with. PendingCheck suspends that coroutine on a signal, so a test can act on the
 * entry in the middle of a submit and answer afterwards.
 */
#include "shell/PinPadState.h"

#include "support/AwaitTask.h"

#include <QCoroSignal>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A check the test answers by hand: the PIN entry stays busy until then.
class PendingCheck : public QObject
{
    Q_OBJECT

public:
    QCoro::Task<std::optional<QString>> check(QString pin)
    {
        received.append(pin);
        // Only an answer given once this wait has begun resumes the check, so a test calls
        // submit() first and answerWith() second.
        co_await qCoro(this, &PendingCheck::answered);
        co_return answer;
    }
    void answerWith(std::optional<QString> text)
    {
        // Stored before the signal, as the resumed check returns this field.
        answer = std::move(text);
        emit answered();
    }

    QStringList received;
    std::optional<QString> answer;

signals:
    void answered();
};

} // namespace

TEST(PinPadStateTest, TakesOnlyDigitsUpToTheMaximum)
{
    PinPadState state(4, 6, [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    // The letter, the space and the Arabic-Indic digit are refused; 1 to 6 fill the entry, and 7
    // and 8 exceed its maximum.
    for (QChar c : QStringLiteral("1a2 3٣45678"))
        state.append(c);
    EXPECT_EQ(state.pin(), QStringLiteral("123456"));
    EXPECT_EQ(state.dotCount(), 6);
    state.removeLast();
    state.removeLast();
    state.removeLast();
    // Three digits remain, yet four dots: the count stays at the minimum.
    EXPECT_EQ(state.dotCount(), 4);
    EXPECT_FALSE(state.canSubmit());
}

TEST(PinPadStateTest, SubmitNeedsTheMinimumAndIsIgnoredWhileBusy)
{
    PendingCheck check;
    PinPadState state(4, 6, [&](QString pin) { return check.check(std::move(pin)); });
    for (QChar c : QStringLiteral("123"))
        state.append(c);
    awaitTask(state.submit());
    EXPECT_TRUE(check.received.isEmpty());

    state.append(QLatin1Char('4'));
    QCoro::Task<void> first = state.submit();
    EXPECT_TRUE(state.isBusy());
    QCoro::Task<void> second = state.submit(); // ignored: one check at a time
    state.append(QLatin1Char('5'));            // ignored while busy
    state.removeLast();                        // ignored while busy
    EXPECT_EQ(state.pin(), QStringLiteral("1234"));

    check.answerWith(QStringLiteral("Wrong PIN"));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(check.received, QStringList{QStringLiteral("1234")});
    EXPECT_FALSE(state.isBusy());
    EXPECT_TRUE(state.pin().isEmpty()); // cleared for the next try
    EXPECT_EQ(state.error(), QStringLiteral("Wrong PIN"));

    state.append(QLatin1Char('9')); // the next digit clears the error
    EXPECT_FALSE(state.error().has_value());
    for (QChar c : QStringLiteral("876"))
        state.append(c);
    QCoro::Task<void> accepted = state.submit();
    check.answerWith(std::nullopt);
    awaitTask(std::move(accepted));
    EXPECT_EQ(state.pin(), QStringLiteral("9876")); // kept for the caller, who closes the entry
}

TEST(PinPadStateTest, AThrowingCheckLeavesTheEntryUsable)
{
    PinPadState state(4, 6, [](QString) -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("boom");
        // Never reached, but it makes the lambda a coroutine, so the exception travels in the task
        // instead of leaving the call itself.
        co_return std::nullopt;
    });
    for (QChar c : QStringLiteral("1234"))
        state.append(c);
    EXPECT_THROW(awaitTask(state.submit()), std::runtime_error);
    EXPECT_FALSE(state.isBusy());
    // Unlike after a refusal, the four digits are still there.
    EXPECT_TRUE(state.canSubmit());
}

#include "PinPadStateTest.moc"
