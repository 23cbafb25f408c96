/*
 * Runs the dialogs that open the day, move cash and close the day as a user would, and compares
 * their messages with the stored movements, work periods and reports. `start` clears `m_outcome`
 * and launches a dialog's flow, the test types and submits, and `finished` waits until the flow
 * has set the outcome. A true outcome means the dialog went through, a false one that it was
 * closed without saving, and an unset one that it is still running. Amounts are typed in whole
 * currency units but stored in minor units, so 100 becomes 10000.
 */
#include "core/money/MoneyFormatter.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/CashMovementDialog.h"
#include "payments/ui/CloseDayDialog.h"
#include "payments/ui/DayFixture.h"
#include "payments/ui/OpenDayDialog.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/providers/ShellProviders.h"

#include <QDir>
#include <QFile>

namespace {

class DayDialogsTest : public DayFixture
{
protected:
    qint64 count(const QString& sql) { return m_scope.count(sql); }
    qint64 movements() { return count(QStringLiteral("SELECT COUNT(*) FROM cash_movements")); }
    qint64 closes()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM work_periods WHERE closed_at IS NOT NULL"));
    }
    // Loads the figures anew on each call. The close dialog is given such a snapshot, so
    // everything that should count must be written before it is taken.
    DayData day() { return awaitTask(days().loadDayData()); }
    // Formats with the window's own locale, so that expected texts match what the dialog shows.
    QString money(qint64 minor)
    {
        return MoneyFormatter::forLocale(AppLocalizations::of(&m_window).locale()).formatMoney(Money(minor));
    }

    // Leaves the reason field untouched when `reason` is empty; a reason made of spaces is still
    // typed. The outcome is dereferenced only after `finished` has confirmed that it is set.
    void move(const QString& kind, const QString& amount, const QString& reason)
    {
        start(cashMovementDialog(&m_window, DayServices::from(container()), kind));
        type(QStringLiteral("cash-amount"), amount);
        if (!reason.isEmpty())
            type(QStringLiteral("cash-reason"), reason);
        submit();
        ASSERT_TRUE(finished());
        EXPECT_TRUE(*m_outcome);
    }
    // Closes with the counted text (none: left empty) and waits for the panel to go.
    void close(const std::optional<QString>& counted)
    {
        start(closeDayDialog(&m_window, DayServices::from(container()), day()));
        if (counted)
            type(QStringLiteral("counted-cash"), *counted);
        submit();
        ASSERT_TRUE(finished());
        EXPECT_TRUE(*m_outcome);
    }
};

} // namespace

// The drawer should hold 100.00 + 50.00 - 20.00 + 30.00 = 160.00. Counting 150.00 gives a
// difference of -10.00, and the stored report must carry the same figures.
TEST_F(DayDialogsTest, ADayOpenedMovedAndClosedAgreesWithTheDrawerAndIsNumbered)
{
    start(openDayDialog(&m_window, DayServices::from(container())));
    type(QStringLiteral("opening-cash"), QStringLiteral("100"));
    submit();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(*m_outcome);
    EXPECT_EQ(notice(), QStringLiteral("Day opened"));

    move(QStringLiteral("IN"), QStringLiteral("50"), QStringLiteral("Change"));
    EXPECT_EQ(notice(), QStringLiteral("Saved"));
    // A reason of nothing but spaces has to be stored as NULL, which the count below confirms.
    move(QStringLiteral("OUT"), QStringLiteral("20"), QStringLiteral("   "));
    // Payment in full also closes the ticket, so it does not block the close of the day.
    cashSale(3000);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM cash_movements WHERE type = 'OUT' AND reason IS NULL")),
        1);

    // Kept from before the close, to be compared with the stored report afterwards.
    const CashDrawer drawer = day().drawer;
    EXPECT_EQ(drawer.expected().amountMinor(), 10000 + 5000 - 2000 + 3000);
    start(closeDayDialog(&m_window, DayServices::from(container()), day()));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("close-expected")),
              money(drawer.expected().amountMinor()));
    // No difference is shown until a count has been typed.
    EXPECT_FALSE(findVisible(&m_window, QStringLiteral("close-difference")));
    type(QStringLiteral("counted-cash"), QStringLiteral("150"));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("close-difference-value")), money(15000 - 16000));
    submit();
    ASSERT_TRUE(finished());
    EXPECT_TRUE(*m_outcome);
    // The bar is recognised by its object name, since another notice may be showing when the wait
    // begins.
    EXPECT_TRUE(waitUntil([this] {
        return SnackBar::current(&m_window) &&
               SnackBar::current(&m_window)->objectName() == QStringLiteral("z-print");
    }));

    ZReport first = lastReport();
    EXPECT_EQ(first.zNo, 1);
    EXPECT_EQ(first.cashValue(QStringLiteral("expected")), drawer.expected().amountMinor());
    EXPECT_EQ(first.cashValue(QStringLiteral("counted")), 15000);
    EXPECT_EQ(first.cashValue(QStringLiteral("difference")), -1000);

    // The next day: a movement opens it, and an empty count stores neither count nor difference.
    m_scope.clock().advance(60'000);
    move(QStringLiteral("IN"), QStringLiteral("10"), QString());
    close(std::nullopt);
    // `lastReport` takes the period with the latest `closed_at`, so it finds the second close only
    // because the clock was moved on after the first.
    const ZReport second = lastReport();
    EXPECT_EQ(second.zNo, 2);
    EXPECT_FALSE(second.cashValue(QStringLiteral("counted")));
    EXPECT_FALSE(second.cashValue(QStringLiteral("difference")));
    EXPECT_EQ(closes(), 2);
}

// The open ticket is announced as soon as the dialog appears, and submitting repeats the same text
// as the field's error.
TEST_F(DayDialogsTest, TheCloseIsRefusedInTheFormWhileATicketIsOpen)
{
    openTicket(1500);
    start(closeDayDialog(&m_window, DayServices::from(container()), day()));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("close-open-tickets")),
              QStringLiteral("1 open tickets; close them before ending the day."));
    type(QStringLiteral("counted-cash"), QStringLiteral("0"));
    submit();
    EXPECT_EQ(errorOf(QStringLiteral("counted-cash")),
              QStringLiteral("1 open tickets; close them before ending the day."));
    // A second press is refused by the form itself.
    submit();
    UiTestWindow::settle();
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("closeDayDialog")));
    // An unset outcome shows that the flow is still waiting in the dialog, neither finished nor
    // cancelled.
    EXPECT_FALSE(m_outcome);
    EXPECT_EQ(closes(), 0);
    // Neither the open ticket nor the refused close creates a work period.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM work_periods")), 0);
}

// Answers the offer with no first and yes second. The order matters because the rows add up over
// both passes: the count must be 0 after the no and 1 after the yes.
TEST_F(DayDialogsTest, AFloatTypedWhileAnotherDeviceOpenedTheDayIsOfferedAsCashIn)
{
    for (const bool book : {false, true}) {
        SCOPED_TRACE(book);
        // Opens the day before the dialog does, standing in for the other device. On the second
        // pass the day is already open; the call still succeeds and adds no period, as the final
        // count of 1 shows.
        ASSERT_TRUE(awaitTask(days().openDay(userId())).ok());
        start(openDayDialog(&m_window, DayServices::from(container())));
        // The comma is read as the decimal separator, so this is the 4000 looked for below.
        type(QStringLiteral("opening-cash"), QStringLiteral("40,00"));
        submit();
        ASSERT_TRUE(
            waitUntil([this] { return findVisible(&m_window, QStringLiteral("day-open-elsewhere")); }));
        clickKey(&m_window,
                 book ? QStringLiteral("day-open-elsewhere-yes") : QStringLiteral("day-open-elsewhere-no"));
        ASSERT_TRUE(finished());
        EXPECT_TRUE(*m_outcome);
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM cash_movements WHERE type = 'IN' AND amount = 4000 "
                                 "AND reason = 'Opening cash'")),
            book ? 1 : 0);
        // The day was opened without a float, and the typed amount must not be booked as one
        // afterwards, whatever the answer.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cash_movements WHERE type = 'OPENING_FLOAT'")),
                  0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM work_periods")), 1);
    EXPECT_EQ(notice(), QStringLiteral("Saved"));
}

// Each case opens a dialog, submits one bad amount, reads the field's error and closes the dialog
// again. Leaving it open would let the next case find the wrong widgets.
TEST_F(DayDialogsTest, AmountsTheTillCannotTakeAreRefusedAndNothingIsWritten)
{
    struct Case
    {
        const char* dialog; // "open", "IN", "close"
        const char* text;
        const char* error;
    };
    // The first amount is 0.01 above the limit. An empty field and a zero are told apart: the
    // first is reported as missing, the second as invalid.
    const Case cases[] = {
        {"open", "1000000000,01", "The amount can be at most 1000000000.00"},
        {"IN", "0,00", "Enter a valid amount"},
        {"IN", "", "This field is required"},
        {"IN", "0", "Enter a valid amount"},
        {"close", ".", "Enter a valid amount"},
        {"close", "2000000000", "The amount can be at most 1000000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dialog << " " << c.text);
        const QString dialog = QString::fromLatin1(c.dialog);
        QString key;
        if (dialog == QStringLiteral("open")) {
            start(openDayDialog(&m_window, DayServices::from(container())));
            key = QStringLiteral("opening-cash");
        } else if (dialog == QStringLiteral("close")) {
            start(closeDayDialog(&m_window, DayServices::from(container()), day()));
            key = QStringLiteral("counted-cash");
        } else {
            // Here `dialog` is also the kind of movement, so "IN" is passed straight on.
            start(cashMovementDialog(&m_window, DayServices::from(container()), dialog));
            key = QStringLiteral("cash-amount");
        }
        type(key, QString::fromUtf8(c.text));
        submit();
        EXPECT_EQ(errorOf(key), QString::fromUtf8(c.error));
        EXPECT_TRUE(findVisible(&m_window, QStringLiteral("appDialogPrimary")));
        clickKey(&m_window, QStringLiteral("appDialogClose"));
        ASSERT_TRUE(finished());
        // False, not unset: closing the dialog ends the flow without a result to save.
        EXPECT_FALSE(*m_outcome);
    }
    // A saved movement would have opened a day, so an empty table also shows that no movement got
    // through.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM work_periods")), 0);
    EXPECT_EQ(movements(), 0);
}

TEST_F(DayDialogsTest, ABackupThatFailsAfterTheCloseIsShownAndTheCloseStands)
{
    // A file where the backups folder should be.
    QTemporaryDir home;
    // With a plain file at this path no folder can be made or used there, so the backup has to
    // fail.
    const QString blocked = QDir(home.path()).filePath(QStringLiteral("backups"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    container().overrideWith(backupsFolderProvider, std::make_shared<QString>(blocked));
    // The movement opens the day, which gives the close below something to end.
    move(QStringLiteral("IN"), QStringLiteral("5"), QString());
    close(QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([this] {
        SnackBar* bar = SnackBar::current(&m_window);
        return bar && bar->objectName() == QStringLiteral("backup-failed");
    }));
    // Only the start is compared, since the rest of the message depends on the error met.
    EXPECT_TRUE(SnackBar::current(&m_window)->message().startsWith(
        QStringLiteral("The backup after the close failed: ")));
    EXPECT_EQ(closes(), 1);
}

namespace {

// A register paired to a main register: the close is refused there, in the member's language.
class TerminalCloseTest : public DayFixture, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // `GetParam` is static, so it can be called here although the base classes are not built yet.
    // It sets the window's language.
    TerminalCloseTest()
        : DayFixture(GetParam())
    {
    }
};

} // namespace

TEST_P(TerminalCloseTest, OnlyTheMainRegisterClosesTheDay)
{
    container().read(deviceSettingsProvider).setDeviceMode(DeviceMode::terminal);
    // Opens a day first, so that the refusal cannot come from there being nothing to close.
    ASSERT_TRUE(
        awaitTask(days().addCashMovement(Money(500), std::nullopt, QStringLiteral("IN"), userId())).ok());
    start(closeDayDialog(&m_window, DayServices::from(container()), awaitTask(days().loadDayData())));
    // The count is left empty on purpose. A main register accepts that, as the first test shows,
    // so the error must come from the device mode.
    submit();
    EXPECT_EQ(errorOf(QStringLiteral("counted-cash")),
              GetParam() == AppLanguage::en
                  ? QStringLiteral("The day can only be closed on the main register")
                  : QStringLiteral("Gün yalnızca ana kasada kapatılabilir"));
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM work_periods WHERE closed_at IS NOT NULL")),
              0);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages,
                         TerminalCloseTest,
                         ::testing::Values(AppLanguage::en, AppLanguage::tr));
