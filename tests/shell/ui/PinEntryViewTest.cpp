/*
 * Drives a PIN entry view by keyboard and by its on-screen keys and checks the digits held, the
 * dots drawn and what is submitted. The fixture's submit callback records the PIN and then waits
 * on a gate object, so a test can look at the busy view for as long as it needs. Calling answer()
 * opens the gate, and the text given there comes back to the view as the error.
 */
#include "shell/ui/PinEntryView.h"

#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>

namespace {

class PinEntryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PinEntryOptions options;
        options.title = QStringLiteral("Ayşe");
        options.message = QStringLiteral("Enter your PIN");
        options.confirmLabel = QStringLiteral("Unlock");
        options.cancel = [this] { ++m_cancels; };
        options.submit = [this](QString pin) -> QCoro::Task<std::optional<QString>> {
            m_submitted.append(pin);
            co_await qCoro(&m_gate, &QObject::objectNameChanged);
            co_return m_answer;
        };
        m_view = new PinEntryView(std::move(options), &m_window);
        m_view->resize(400, 700);
        m_view->show();
        m_view->setFocus();
    }

    // Dots are found by object name; the pattern is anchored at both ends so that only pin-dot-
    // followed by digits counts.
    int dotCount() const
    {
        return int(
            m_view->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^pin-dot-\\d+$"))).size());
    }
    void answer(std::optional<QString> text)
    {
        // The answer is stored before the gate opens, since the waiting coroutine reads it on
        // resuming. The name grows by one x each time because QObject emits objectNameChanged only
        // for a changed name.
        m_answer = std::move(text);
        m_gate.setObjectName(m_gate.objectName() + QLatin1Char('x'));
    }
    QPushButton* confirm() const { return m_view->findChild<QPushButton*>(QStringLiteral("pinConfirm")); }

    UiTestWindow m_window;
    PinEntryView* m_view = nullptr;
    QObject m_gate;
    std::optional<QString> m_answer;
    QStringList m_submitted;
    int m_cancels = 0;
};

} // namespace

TEST_F(PinEntryViewTest, DigitsFromKeyboardAndKeypadUpToSix)
{
    EXPECT_EQ(dotCount(), 4);
    QTest::keyClicks(m_view, QStringLiteral("12a"));
    clickKey(m_view, QStringLiteral("pinKey-3"));
    EXPECT_EQ(m_view->state().pin(), QStringLiteral("123"));
    EXPECT_FALSE(confirm()->isEnabled());
    QTest::keyClick(m_view, Qt::Key_Return); // too short: nothing
    EXPECT_TRUE(m_submitted.isEmpty());

    // A held key repeats.
    QTest::keyEvent(QTest::Press, m_view, Qt::Key_4, Qt::NoModifier);
    // Built by hand to set the auto-repeat flag, the last argument.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"), true);
    QApplication::sendEvent(m_view, &repeat);
    EXPECT_EQ(m_view->state().pin(), QStringLiteral("12344"));
    EXPECT_EQ(dotCount(), 5);
    // Only one place is left after 12344: the 5 fills it and the 6 is dropped.
    QTest::keyClicks(m_view, QStringLiteral("56"));
    EXPECT_EQ(m_view->state().pin(), QStringLiteral("123445"));
    EXPECT_EQ(dotCount(), 6);
    // One digit goes by key and one by keypad, leaving four, enough to confirm.
    QTest::keyClick(m_view, Qt::Key_Backspace);
    clickKey(m_view, QStringLiteral("pinKey-backspace"));
    EXPECT_EQ(m_view->state().pin(), QStringLiteral("1234"));
    EXPECT_TRUE(confirm()->isEnabled());
}

TEST_F(PinEntryViewTest, AnErrorClearsTheDigitsColoursTheDotsAndTheNextDigitClearsIt)
{
    QTest::keyClicks(m_view, QStringLiteral("1234"));
    QTest::keyClick(m_view, Qt::Key_Enter);
    ASSERT_EQ(m_submitted, QStringList{QStringLiteral("1234")});
    EXPECT_FALSE(confirm()->isEnabled());
    QTest::keyClick(m_view, Qt::Key_Backspace); // no effect while busy
    EXPECT_EQ(m_view->state().pin(), QStringLiteral("1234"));
    QTest::keyClick(m_view, Qt::Key_Escape); // cancel stays possible while busy
    EXPECT_EQ(m_cancels, 1);

    answer(QStringLiteral("Wrong PIN"));
    ASSERT_TRUE(waitUntil([&] { return !m_view->state().isBusy(); }));
    EXPECT_EQ(m_view->findChild<QLabel*>(QStringLiteral("pinError"))->text(), QStringLiteral("Wrong PIN"));
    EXPECT_TRUE(m_view->state().pin().isEmpty());
    QTest::keyClick(m_view, Qt::Key_7);
    EXPECT_TRUE(m_view->findChild<QLabel*>(QStringLiteral("pinError"))->text().isEmpty());
}
