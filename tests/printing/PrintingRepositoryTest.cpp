#include "printing/PrintingRepository.h"

#include "PrintingDbFixture.h"
#include "QStringPrinter.h"
#include "printing/PrintJobCodes.h"

class PrintingRepositoryTest : public PrintingDbFixture
{
};

TEST_F(PrintingRepositoryTest, EnqueueStoresAPendingJobOnceUnderItsId)
{
    const QString plain = awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, QStringLiteral("p1")));
    const QString forwarded = awaitTask(m_repository->enqueuePrintJob(
        PrintJobKind::bill, QStringLiteral("p1"), QStringLiteral("job-from-waiter"), std::nullopt,
        QByteArrayLiteral(R"({"ticketId":"t1"})")));
    EXPECT_EQ(forwarded, QStringLiteral("job-from-waiter"));
    awaitTask(m_repository->updateJobStatus(forwarded, PrintJobStatus::failed, 3, QStringLiteral("down")));

    // The same job forwarded again changes nothing and answers the same id.
    m_clock->advance(1000);
    EXPECT_EQ(awaitTask(m_repository->enqueuePrintJob(PrintJobKind::bill, QStringLiteral("other"),
                                                      QStringLiteral("job-from-waiter"))),
              forwarded);

    const QList<PrintJob> stored = jobs();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].id, plain);
    EXPECT_EQ(stored[0].payloadJson, QStringLiteral("{}"));
    EXPECT_EQ(stored[0].status, PrintJobStatus::pending);
    EXPECT_EQ(stored[0].attempts, 0);
    EXPECT_EQ(stored[0].lastError, std::nullopt);
    EXPECT_EQ(stored[0].createdAt, m_clock->nowMs() - 1000);
    EXPECT_EQ(stored[1].printerId, QStringLiteral("p1"));
    EXPECT_EQ(stored[1].payloadJson, QStringLiteral(R"({"ticketId":"t1"})"));
    EXPECT_EQ(stored[1].status, PrintJobStatus::failed);
    EXPECT_EQ(stored[1].attempts, 3);
}

TEST_F(PrintingRepositoryTest, StatusUpdatesKeepOrClearAttemptsAndErrors)
{
    const QString id = awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, QStringLiteral("p1")));
    awaitTask(m_repository->updateJobStatus(id, PrintJobStatus::pending, 2, QStringLiteral("timeout")));
    m_clock->advance(500);
    awaitTask(m_repository->updateJobStatus(id, PrintJobStatus::printing));
    std::optional<PrintJob> job = awaitTask(m_repository->jobById(id));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status, PrintJobStatus::printing);
    EXPECT_EQ(job->attempts, 2);
    EXPECT_EQ(job->lastError, std::nullopt);
    EXPECT_EQ(job->updatedAt, m_clock->nowMs());

    awaitTask(m_repository->updateJobStatus(id, PrintJobStatus::failed, 5, QStringLiteral("gone")));
    awaitTask(m_repository->retryJob(id));
    job = awaitTask(m_repository->jobById(id));
    EXPECT_EQ(job->status, PrintJobStatus::pending);
    EXPECT_EQ(job->attempts, 0);
    EXPECT_EQ(job->lastError, std::nullopt);
}

TEST_F(PrintingRepositoryTest, JobsByStatusComeOldestFirstAndClearingKeepsUnfinishedOnes)
{
    QStringList ids;
    const QString statuses[] = {PrintJobStatus::done,    PrintJobStatus::skipped,   PrintJobStatus::failed,
                                PrintJobStatus::pending, PrintJobStatus::forwarded, PrintJobStatus::pending};
    for (const QString& status : statuses) {
        ids.append(awaitTask(m_repository->enqueuePrintJob(PrintJobKind::test, QStringLiteral("p"))));
        awaitTask(m_repository->updateJobStatus(ids.back(), status));
        m_clock->advance(-10); // younger ids, older times: the order is by created_at
    }
    const QList<PrintJob> pending = awaitTask(m_repository->jobsWithStatus(PrintJobStatus::pending));
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].id, ids[5]);
    EXPECT_EQ(pending[1].id, ids[3]);

    EXPECT_EQ(awaitTask(m_repository->clearFinished()), 2);
    QStringList left;
    for (const PrintJob& job : jobs())
        left.append(job.status);
    EXPECT_EQ(left, (QStringList{PrintJobStatus::failed, PrintJobStatus::pending, PrintJobStatus::forwarded,
                                 PrintJobStatus::pending}));
}

TEST_F(PrintingRepositoryTest, PrinterAndRouteLookupsSeeLiveRowsOnly)
{
    const QString printer = addPrinter(QStringLiteral("Kitchen"));
    upsert(m_database->printers(), {{QStringLiteral("is_active"), false}}, printer);
    const QString route = addRoute(QStringLiteral("Bar"), printer);
    EXPECT_TRUE(awaitTask(m_repository->printerById(printer)).has_value()); // inactive, still returned
    EXPECT_TRUE(awaitTask(m_repository->routeById(route)).has_value());
    softDelete(m_database->printers(), printer);
    softDelete(m_database->printRoutes(), route);
    EXPECT_FALSE(awaitTask(m_repository->printerById(printer)).has_value());
    EXPECT_FALSE(awaitTask(m_repository->routeById(route)).has_value());
}
