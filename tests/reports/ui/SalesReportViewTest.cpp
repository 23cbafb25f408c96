/*
 * Works the sales report view as a user does: choosing ranges, printing, exporting and opening the
 * income and expense section. The fixture gives the view real services from the container but
 * sends its files to a temporary folder. Results are read from labels, the table's data, the
 * print_jobs table and the disk. Printing and exporting finish later, so the tests first check the
 * buttons right after the click and then wait for them to come back.
 */
#include "reports/ui/SalesReportView.h"

#include "core/DeviceIdentity.h"
#include "core/money/MoneyFormatter.h"
#include "finance/FinanceRepository.h"
#include "payments/ui/DayFixture.h"
#include "reports/ui/ReportTableView.h"
#include "shell/AppLocalizations.h"
#include "shell/providers/FinanceProviders.h"
#include "shell/ui/EmptyState.h"
#include "sync/SettingsStore.h"

#include <QCalendarWidget>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class SalesReportViewTest : public DayFixture
{
protected:
    // The folder must be replaced before the services are moved into the view. The export button
    // serves as the sign that the report has been built.
    SalesReportView* show()
    {
        SalesReportServices services = SalesReportServices::from(container());
        // Neither of the two levels exists yet, so an export has to create both.
        services.reportsFolder = m_files.filePath(QStringLiteral("Brevano/Raporlar"));
        auto* view = new SalesReportView(std::move(services), &m_window);
        view->resize(m_window.size());
        view->show();
        EXPECT_TRUE(waitUntil([view] { return findVisible(view, QStringLiteral("export-pdf")) != nullptr; }));
        return view;
    }
    QString money(qint64 minor)
    {
        return MoneyFormatter::forLocale(AppLocalizations::of(&m_window).locale()).formatMoney(Money(minor));
    }
    // Searches for the tile and its labels afresh on each try, so it works while the tile is still
    // missing and after its text changes.
    bool tileShows(const QString& key, const QString& value)
    {
        return waitUntil([&] {
            QWidget* tile = findVisible(&m_window, key);
            if (!tile)
                return false;
            for (QLabel* label : tile->findChildren<QLabel*>())
                if (label->text() == value)
                    return true;
            return false;
        });
    }
    // A printer row alone doesn't choose it: the setting must hold the same id, p1, before a
    // report can be sent.
    void setBillPrinter()
    {
        const DeviceIdentity& device = container().read(deviceIdentityProvider);
        awaitTask(m_scope.database().execute(
            QStringLiteral(
                "INSERT INTO printers (id, branch_id, created_at, updated_at, hlc, origin_device_id, name, "
                "connection, address) VALUES ('p1', ?, 0, 0, '', ?, 'Kasa', 'NETWORK', '127.0.0.1:9')"),
            {device.branchId, device.deviceId}));
        awaitTask(container()
                      .read(settingsStoreProvider)
                      .setSetting(QStringLiteral("print.receipt_printer_id"), QStringLiteral("p1")));
    }

    // Removes itself and the exported files when the fixture is destroyed.
    QTemporaryDir m_files;
};

} // namespace

TEST_F(SalesReportViewTest, TheChipsChooseTheRangeAndTheFiguresFollowTheSales)
{
    cashSale(2500);
    SalesReportView* view = show();
    EXPECT_EQ(view->preset(), ReportPreset::today);
    EXPECT_TRUE(tileShows(QStringLiteral("report-revenue"), money(2500)));
    cashSale(1000); // a later sale is followed without a new range
    EXPECT_TRUE(tileShows(QStringLiteral("report-revenue"), money(3500)));
    auto* table = findVisible<ReportTableView>(view, QStringLiteral("reportTable"));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->data().rows.size(), 2); // the method and the total
    // Both sales used the same method, so its share is the whole. The percent sign stands before
    // the number in this table.
    EXPECT_EQ(table->data().rows[0][1], QStringLiteral("%100.0"));
    EXPECT_EQ(table->data().rows[1][2], money(3500));

    clickKey(&m_window, QStringLiteral("range-yesterday"));
    EXPECT_EQ(view->preset(), ReportPreset::yesterday);
    EXPECT_TRUE(
        waitUntil([view] { return findVisible(view, QStringLiteral("reportTableEmpty")) != nullptr; }));
    // The expected range is the day containing the moment 24 hours ago. All sales here are made
    // now, so that day is empty and its revenue is zero.
    const SummaryRange yesterday = dayRangeOf(QDateTime::currentMSecsSinceEpoch() - 86'400'000);
    EXPECT_EQ(view->range().from, yesterday.from);
    EXPECT_EQ(visibleText(view, QStringLiteral("report-range")), rangeLabel(yesterday, AppLanguage::en));
    EXPECT_TRUE(tileShows(QStringLiteral("report-revenue"), money(0)));
}

TEST_F(SalesReportViewTest, PickedDatesBecomeTheRangeAndCancellingKeepsThePreset)
{
    SalesReportView* view = show();
    const QDate today = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch()).date();
    clickKey(&m_window, QStringLiteral("range-custom"));
    auto* calendar = findVisible<QCalendarWidget>(&m_window, QStringLiteral("date-range-calendar"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->minimumDate(), QDate(today.year() - 3, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), today);
    // The calendar's own signal is emitted, which avoids depending on where a date is drawn. The
    // first date starts the range and the second ends it.
    emit calendar->clicked(today.addDays(-3));
    emit calendar->clicked(today.addDays(-1));
    clickKey(&m_window, QStringLiteral("date-range-apply"));
    ASSERT_TRUE(waitUntil([view] { return view->preset() == ReportPreset::custom; }));
    EXPECT_EQ(view->range().from, today.addDays(-3).startOfDay().toMSecsSinceEpoch());
    // The end of the range is exclusive: the last picked day is yesterday, so `to` is the first
    // moment of today.
    EXPECT_EQ(view->range().to, today.startOfDay().toMSecsSinceEpoch());

    // Returns to a preset first, so that the cancelled dialog has something other than custom to
    // leave unchanged.
    clickKey(&m_window, QStringLiteral("range-today"));
    clickKey(&m_window, QStringLiteral("range-custom"));
    ASSERT_TRUE(findVisible(&m_window, QStringLiteral("dateRangeDialog")));
    QWidget* backdrop = findVisible(&m_window, QStringLiteral("modalOverlay"));
    ASSERT_TRUE(backdrop);
    // A point near the corner hits the backdrop and not the dialog, which closes it without
    // applying dates.
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(waitUntil([this] { return !findVisible(&m_window, QStringLiteral("dateRangeDialog")); }));
    EXPECT_EQ(view->preset(), ReportPreset::today);
}

TEST_F(SalesReportViewTest, PrintReportStoresOneJobHoweverQuicklyItIsPressedTwice)
{
    cashSale(2500);
    setBillPrinter();
    SalesReportView* view = show();
    auto* print = findVisible<QPushButton>(view, QStringLiteral("report-print"));
    ASSERT_TRUE(print);
    QTest::mouseClick(print, Qt::LeftButton);
    // The button must be off as soon as the click returns. The second click then lands on a
    // disabled button and does nothing, which keeps the job count at one.
    EXPECT_FALSE(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([print] { return print->isEnabled(); }));
    EXPECT_EQ(notice(), QStringLiteral("Sales report sent to printer"));
    EXPECT_EQ(m_scope.count(QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE kind = 'SALES_SUMMARY'")),
              1);
    // The block lasts only while a job is being stored: a press after that is a new request and
    // adds a second job.
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([this] {
        return m_scope.count(
                   QStringLiteral("SELECT COUNT(*) FROM print_jobs WHERE kind = 'SALES_SUMMARY'")) == 2;
    }));
}

TEST_F(SalesReportViewTest, AnExportWaitsWithBothButtonsOffThenSaysWhereTheFileWent)
{
    cashSale(2500);
    SalesReportView* view = show();
    auto* pdf = findVisible<QPushButton>(view, QStringLiteral("export-pdf"));
    auto* excel = findVisible<QPushButton>(view, QStringLiteral("export-excel"));
    QTest::mouseClick(excel, Qt::LeftButton);
    // These checks run without a wait, because the state must change within the click itself.
    // Either export turns off both buttons.
    EXPECT_TRUE(view->isExporting());
    EXPECT_FALSE(pdf->isEnabled());
    EXPECT_FALSE(excel->isEnabled());
    ASSERT_TRUE(waitUntil([view] { return !view->isExporting(); }));
    // The name is built from the range on view, so the file on disk and the path in the notice are
    // both checked against it.
    const QString file =
        QDir(m_files.filePath(QStringLiteral("Brevano/Raporlar")))
            .filePath(QStringLiteral("rapor_") + exportFileStamp(view->range()) + QStringLiteral(".xlsx"));
    EXPECT_EQ(notice(), QStringLiteral("Saved: ") + file);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(pdf->isEnabled());

    // The folder cannot be made: the notice says where, and the buttons come back.
    QDir(m_files.path()).removeRecursively();
    // removeRecursively also deletes the temporary folder itself, so it is made again before the
    // blocking file goes in.
    QDir().mkpath(m_files.path());
    // A plain file takes the name of the parent folder, so the folder below it can't be created.
    QFile blocker(m_files.filePath(QStringLiteral("Brevano")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTest::mouseClick(pdf, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([view] { return !view->isExporting(); }));
    EXPECT_EQ(notice(), QStringLiteral("Export failed: The folder cannot be created: ") +
                            m_files.filePath(QStringLiteral("Brevano/Raporlar")));
    // A failed export must turn the buttons on again just like a successful one, or the user could
    // not retry.
    EXPECT_TRUE(pdf->isEnabled());
}

TEST_F(SalesReportViewTest, TheIncomeAndExpenseSectionNetsTheBooksAgainstTheRevenue)
{
    cashSale(10000);
    // The books are written before the view is shown, and dated now so that they fall into today,
    // the range it opens with.
    FinanceRepository& finance = container().read(financeRepositoryProvider);
    ExpenseInput rent;
    rent.amount = Money(3000);
    rent.category = QStringLiteral("Kira");
    rent.paymentMethod = QStringLiteral("CARD");
    rent.spentAt = QDateTime::currentMSecsSinceEpoch();
    rent.userId = userId();
    ASSERT_TRUE(awaitTask(finance.saveExpense(rent)).ok());
    InvoiceInput purchase;
    purchase.partyName = QStringLiteral("Metro");
    purchase.issuedAt = QDateTime::currentMSecsSinceEpoch();
    purchase.subtotal = Money(1000);
    // The invoice costs 1000 + 200 = 1200 with tax. The net is then 10000 - 3000 - 1200 = 5800.
    purchase.vatTotal = Money(200);
    purchase.paidAt = QDateTime::currentMSecsSinceEpoch(); // paid, and still a cost
    ASSERT_TRUE(awaitTask(finance.saveInvoice(purchase)).ok());
    SalesReportView* view = show();
    clickKey(&m_window, QStringLiteral("tab-_Section.finance"));
    EXPECT_EQ(view->section(), SalesReportSection::finance);
    EXPECT_TRUE(waitUntil(
        [this] { return visibleText(&m_window, QStringLiteral("period-net-amount")) == money(5800); }));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("period-expenses-amount")),
              QStringLiteral("\u2212 ") + money(3000));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("period-type-Kira-amount")),
              QStringLiteral("\u2212 ") + money(3000));
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("period-incoming-amount")),
              QStringLiteral("\u2212 ") + money(1200));
    // No outgoing invoice was saved, so the line stays visible with a zero amount and no minus
    // sign.
    EXPECT_EQ(visibleText(&m_window, QStringLiteral("period-outgoing-amount")), money(0));
}
