/*
 * Checks the exchange of changes between the main register's database and the cloud. A pass pushes
 * pending outbox rows in batches, pulls pages after the stored CLOUD cursor and applies them; the
 * outcome shows in the outbox status, the cursor and the service's status. Most tests run a pass
 * directly with syncNow, while a few start the service and let its timer or new rows trigger one.
 * Failures are planned in the test cloud beforehand, and the manual clock makes retry times exact.
 */
#include "sync/cloud/CloudSyncService.h"

#include "CloudFixture.h"
#include "data/Connection.h"
#include "data/tables/ProductsTable.h"
#include "sync/SyncCursors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

class CloudSyncServiceTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        m_hub = makeHub();
        auto client =
            std::make_unique<CloudClient>(m_cloud.baseUrl(), hubToken, QStringLiteral("tr"), m_scheduler);
        // A limit of 1 MiB lets the endless body fail quickly. It must stay above the size of the
        // 501-change page further down, which has to be refused for its count and not for its
        // length.
        client->setMaxBodyBytes(1024 * 1024);
        m_service = std::make_unique<CloudSyncService>(*m_hub->database, *m_hub->context, std::move(client),
                                                       hubId, m_clock, m_scheduler);
    }

    bool sync() { return awaitTask(m_service->syncNow()); }
    // Pushes the changes of another origin's own database to the cloud.
    void pushFromOtherOrigin(Site& other)
    {
        const PushResponse response =
            awaitTask(otherOrigin()->push(PushRequest{otherId, outboxChanges(other)}));
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(response.rejected.isEmpty());
    }
    qint64 cloudCursor() { return awaitTask(readSyncCursor(*m_hub->database, QStringLiteral("CLOUD"))); }
    // The number of changes in each push the cloud received.
    QList<qsizetype> pushSizes()
    {
        QList<qsizetype> sizes;
        for (const testcloud::Request& request : m_cloud.requests()) {
            if (request.path == QLatin1String("/sync/push"))
                sizes.append(
                    QJsonDocument::fromJson(request.body).object().value("changes").toArray().size());
        }
        return sizes;
    }

    std::unique_ptr<Site> m_hub;
    std::unique_ptr<CloudSyncService> m_service;
};

} // namespace

TEST_F(CloudSyncServiceTest, ExchangesChangesBothWaysAndNothingEchoesBack)
{
    const QString own = m_hub->writeProduct(QStringLiteral("Çay"));
    ASSERT_TRUE(sync());
    ASSERT_EQ(m_cloud.changes().size(), 1);
    EXPECT_EQ(m_cloud.changes()[0].toObject().value("rowId").toString(), own);
    EXPECT_EQ(
        m_hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT' AND attempts = 1")),
        1);

    auto other = makeSite(QStringLiteral("other"), otherId, true);
    const QString theirs = other->writeProduct(QStringLiteral("Kahve"));
    pushFromOtherOrigin(*other);

    ASSERT_TRUE(sync());
    EXPECT_EQ(m_hub->productName(theirs), QStringLiteral("Kahve"));
    // It stands once in the outbox, already sent, so paired devices get it and it is not pushed.
    const QList<ResultRow> rows =
        m_hub->rows(QStringLiteral("SELECT target, status FROM outbox WHERE row_id = ?"), {theirs});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"target").text(), QStringLiteral("CLOUD"));
    EXPECT_EQ(rows[0].value(u"status").text(), QStringLiteral("SENT"));
    // The register's own change took place 1 in the cloud and the other origin's took place 2, so
    // the cursor has moved past both, though only the second was new to this database.
    EXPECT_EQ(cloudCursor(), 2);

    // With nothing pending, a pass must skip the push request altogether, not send an empty one.
    const int pushes = m_cloud.requestCount(QStringLiteral("/sync/push"));
    ASSERT_TRUE(sync());
    EXPECT_EQ(m_cloud.requestCount(QStringLiteral("/sync/push")), pushes);
    EXPECT_EQ(m_cloud.changes().size(), 2);
    EXPECT_EQ(m_service->status().lastError, std::nullopt);
    EXPECT_TRUE(m_service->status().connected);
    EXPECT_EQ(m_service->status().lastSyncAt, m_clock->nowMs());
}

TEST_F(CloudSyncServiceTest, PushesInBatchesOf200AndMarksRejectedRowsApart)
{
    // One transaction puts all 450 rows in the outbox together, so a single pass finds them and
    // splits them as 200 + 200 + 50.
    awaitTask(m_hub->database->transaction([this](Connection& connection) {
        for (int i = 0; i < 450; ++i) {
            ProductsCompanion changes;
            changes.categoryId = QStringLiteral("cat-1");
            changes.name = QStringLiteral("Ürün %1").arg(i);
            changes.basePrice = 100 + i;
            m_hub->context->recordUpsert(connection, m_hub->database->products(), changes);
        }
    }));
    ASSERT_TRUE(sync());
    EXPECT_EQ(pushSizes(), (QList<qsizetype>{200, 200, 50}));
    EXPECT_EQ(
        m_hub->count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE status = 'SENT' AND attempts = 1")),
        450);

    const QString first = m_hub->writeProduct(QStringLiteral("Su"));
    m_hub->writeProduct(QStringLiteral("Ayran"));
    const QString firstChange =
        m_hub->value(QStringLiteral("SELECT change_id FROM outbox WHERE row_id = ?"), {first}).toText();
    // The answer names the first change as rejected and leaves the second out of both lists. A row
    // the cloud doesn't mention counts as delivered; were it left pending, it would be pushed
    // again on each pass. The query below sorts newest first, so rows[1] is the rejected one.
    m_cloud.answerNextRaw(
        200,
        QStringLiteral(R"({"accepted":[],"rejected":[{"changeId":"%1","reason":"FORBIDDEN_TABLE"}],)"
                       R"("serverTime":%2})")
            .arg(firstChange)
            .arg(m_clock->nowMs())
            .toUtf8(),
        1, QStringLiteral("/sync/push"));
    ASSERT_TRUE(sync());
    const QList<ResultRow> rows =
        m_hub->rows(QStringLiteral("SELECT status, attempts FROM outbox ORDER BY seq DESC LIMIT 2"));
    EXPECT_EQ(rows[1].value(u"status").text(), QStringLiteral("REJECTED"));
    EXPECT_EQ(rows[0].value(u"status").text(), QStringLiteral("SENT")); // named in neither list
    EXPECT_EQ(rows[0].value(u"attempts").toInteger(), 1);
}

TEST_F(CloudSyncServiceTest, AChangeTheCloudRefusesForDriftStaysPendingUntilTheClocksAgree)
{
    m_cloud.setClockSkew(-120'000); // the cloud's clock two minutes behind the register's
    const QString product = m_hub->writeProduct(QStringLiteral("Çay"));
    EXPECT_FALSE(sync());
    EXPECT_EQ(m_service->status().lastError, QStringLiteral("CLOCK_DRIFT"));
    // Drift is a passing condition, unlike the FORBIDDEN_TABLE refusal above: the row must stay
    // pending, or the change would never reach the cloud.
    EXPECT_EQ(m_hub->value(QStringLiteral("SELECT status FROM outbox WHERE row_id = ?"), {product}).toText(),
              QStringLiteral("PENDING"));
    EXPECT_EQ(m_service->nextRetryAt(), m_clock->nowMs() + 5'000);
    EXPECT_TRUE(m_cloud.changes().isEmpty());

    m_cloud.setClockSkew(0);
    // The clock hasn't moved, so the retry time is still 5 seconds away. A direct syncNow runs
    // regardless; the retry time holds back only the timer.
    ASSERT_TRUE(sync());
    EXPECT_EQ(m_hub->value(QStringLiteral("SELECT status FROM outbox WHERE row_id = ?"), {product}).toText(),
              QStringLiteral("SENT"));
    EXPECT_EQ(m_cloud.changes().size(), 1);
}

TEST_F(CloudSyncServiceTest, APulledChangeRefusedForDriftStopsThePageBeforeItWithoutMovingTheCursorPast)
{
    auto other = makeSite(QStringLiteral("other"), otherId, true);
    const QString first = other->writeProduct(QStringLiteral("Çay"));
    m_clock->advance(100'000); // the other origin's clock runs 100 s ahead for its second write
    const QString second = other->writeProduct(QStringLiteral("Kahve"));
    m_cloud.setClockSkew(100'000);
    pushFromOtherOrigin(*other);
    m_cloud.setClockSkew(-100'000);
    // The register is back at the time of the first write, so the first change is current for it
    // while the second is stamped 100 seconds in its future.
    m_clock->advance(-100'000);

    EXPECT_FALSE(sync());
    EXPECT_EQ(m_service->status().lastError, QStringLiteral("CLOCK_DRIFT"));
    EXPECT_EQ(m_hub->productName(first), QStringLiteral("Çay"));
    EXPECT_TRUE(m_hub->productName(second).isEmpty());
    // The page is applied up to the refused change: the first one is stored and the cursor stops
    // at 1. Moving it to 2 would lose the second change, since the next pull starts after the
    // cursor.
    EXPECT_EQ(cloudCursor(), 1);

    m_clock->advance(100'000);
    m_cloud.setClockSkew(0);
    ASSERT_TRUE(sync());
    EXPECT_EQ(m_hub->productName(second), QStringLiteral("Kahve"));
    EXPECT_EQ(cloudCursor(), 2);
}

TEST_F(CloudSyncServiceTest, BacksOffFiveSecondsDoublingToFiveMinutesAndASuccessResetsIt)
{
    // Nine failures are planned: eight for the loop and one for the pass that start() runs. Each
    // failed pass uses up exactly one of them.
    m_cloud.failNext(503, {}, 9, QStringLiteral("/sync/"));
    // The delay doubles from 5 seconds; after 160 the next would be 320, which is cut to 300 and
    // stays there.
    const QList<qint64> expected{5, 10, 20, 40, 80, 160, 300, 300};
    for (qint64 seconds : expected) {
        EXPECT_FALSE(sync());
        EXPECT_EQ(m_service->nextRetryAt() - m_clock->nowMs(), seconds * 1000);
    }
    EXPECT_EQ(m_service->failureCount(), 8);
    EXPECT_EQ(m_service->status().lastError, QStringLiteral("HTTP_503"));
    EXPECT_TRUE(m_service->status().connected); // the cloud answered

    // Starting runs a pass at once; then the timer starts none before the retry time.
    m_service->start();
    ASSERT_TRUE(waitUntil([this] { return m_service->failureCount() == 9; }));
    const int pulls = m_cloud.requestCount(QStringLiteral("/sync/pull"));
    m_scheduler->advance(CloudSyncService::periodMs);
    EXPECT_EQ(m_cloud.requestCount(QStringLiteral("/sync/pull")), pulls);
    // Both advances add up to 300 seconds, the capped delay after the ninth failure. The planned
    // failures are used up by then, so this pass succeeds and clears the count.
    m_scheduler->advance(300'000 - CloudSyncService::periodMs); // to the first tick at the retry time
    ASSERT_TRUE(waitUntil([this] { return m_service->failureCount() == 0; }));
    EXPECT_EQ(m_service->nextRetryAt(), 0);
    EXPECT_EQ(m_service->status().lastError, std::nullopt);
}

TEST_F(CloudSyncServiceTest, ASilentCloudShowsAsNotConnected)
{
    m_cloud.setStalled(true);
    auto pass = m_service->syncNow();
    // The request must already be hanging in the cloud before time moves; advancing earlier could
    // pass the moment before its deadline is set, and the pass would then never time out.
    ASSERT_TRUE(waitUntil([this] { return m_cloud.stalledCount() == 1; }));
    m_scheduler->advance(CloudClient::headTimeoutMs);
    EXPECT_FALSE(awaitTask(std::move(pass)));
    EXPECT_EQ(m_service->status().lastError, QStringLiteral("TIMEOUT"));
    // A 503 still counts as connected because something answered; here no answer came at all.
    EXPECT_FALSE(m_service->status().connected);
    m_cloud.setStalled(false);
}

TEST_F(CloudSyncServiceTest, StartsAPassOnNewCloudBoundRows)
{
    m_service->start();
    ASSERT_TRUE(waitUntil([this] { return m_service->status().lastSyncAt.has_value(); }));
    // No time is advanced after this write, so the new outbox row itself has to start the pass.
    m_hub->writeProduct(QStringLiteral("Çay"));
    ASSERT_TRUE(waitUntil([this] { return m_cloud.changes().size() == 1; }));
    // The cloud holds the change before the register has handled the answer, so the test also
    // waits for the row to leave the pending state and for the pass to end.
    ASSERT_TRUE(
        waitUntil([this] { return m_service->status().pendingCount == 0 && !m_service->status().syncing; }));
}

TEST_F(CloudSyncServiceTest, ATriggerDuringAPassReturnsAtOnceAndThePassRunsOnceMore)
{
    m_cloud.setStalled(true);
    auto first = m_service->syncNow();
    ASSERT_TRUE(waitUntil([this] { return m_cloud.stalledCount() == 1; }));
    // The second call doesn't wait for the running pass and returns false, which here means "not
    // run by this call", not a failure. It leaves a mark that makes the running pass go round
    // again, so a change arriving midway isn't left for the next trigger.
    EXPECT_FALSE(awaitTask(m_service->syncNow()));
    EXPECT_TRUE(m_service->status().syncing);
    m_cloud.setStalled(false);
    EXPECT_TRUE(awaitTask(std::move(first)));
    // One pull belongs to the stalled round and one to the repeat.
    EXPECT_EQ(m_cloud.requestCount(QStringLiteral("/sync/pull")), 2);
}

TEST_F(CloudSyncServiceTest, ABadAnswerEndsThePassWithAnErrorAndAppliesOrMovesNothing)
{
    auto other = makeSite(QStringLiteral("other"), otherId, true);
    other->writeProduct(QStringLiteral("Çay"));
    const QByteArray change = outboxChanges(*other)[0].toJson();
    auto page = [](const QByteArray& changes, qint64 lastSeq) {
        return "{\"changes\":[" + changes + "],\"lastSeq\":" + QByteArray::number(lastSeq) +
               ",\"hasMore\":false,\"serverTime\":1}";
    };
    // Cuts off the closing brace of the change's JSON and puts it back after an added seq, the
    // form in which the cloud hands out changes.
    auto withSeq = [&change](int seq) {
        return change.chopped(1) + ",\"seq\":" + QByteArray::number(seq) + "}";
    };
    QByteArray tooMany;
    for (int i = 1; i <= 501; ++i)
        tooMany += (i > 1 ? "," : "") + withSeq(i);

    struct Case
    {
        const char* name;
        QString path;
        QByteArray body; // empty: an endless body
        const char* code;
    };
    // Some answers are valid JSON but break a rule of the exchange. Seq 5 followed by 3 runs
    // backwards, and hasMore with lastSeq still at 0 would have the register ask for the same page
    // forever. All of them must end the pass, not be applied in part.
    const Case cases[] = {
        {"malformed json", QStringLiteral("/sync/pull"), "{\"changes\":", "BAD_RESPONSE"},
        {"wrong types", QStringLiteral("/sync/pull"), R"({"changes":"x","lastSeq":"1","hasMore":0})",
         "BAD_RESPONSE"},
        {"larger than asked", QStringLiteral("/sync/pull"), page(tooMany, 501), "BAD_RESPONSE"},
        {"seq going back", QStringLiteral("/sync/pull"), page(withSeq(5) + "," + withSeq(3), 5),
         "BAD_RESPONSE"},
        {"no progress", QStringLiteral("/sync/pull"),
         R"({"changes":[],"lastSeq":0,"hasMore":true,"serverTime":1})", "BAD_RESPONSE"},
        {"push answer of wrong types", QStringLiteral("/sync/push"),
         R"({"accepted":[1],"rejected":[],"serverTime":1})", "BAD_RESPONSE"},
        {"endless body", QStringLiteral("/sync/pull"), {}, "RESPONSE_TOO_LARGE"},
    };
    // Each case adds one product of the register's own, so the product count must equal this
    // number; one more would mean that a change from a refused page was stored.
    qint64 written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString own = m_hub->writeProduct(QStringLiteral("Su"));
        ++written;
        if (c.body.isEmpty())
            m_cloud.answerNextEndless(c.path);
        else
            m_cloud.answerNextRaw(200, c.body, 1, c.path);
        EXPECT_FALSE(sync());
        EXPECT_EQ(m_service->status().lastError, QString::fromLatin1(c.code));
        EXPECT_GT(m_service->nextRetryAt(), m_clock->nowMs());
        EXPECT_EQ(cloudCursor(), 0);
        EXPECT_EQ(m_hub->count(QStringLiteral("SELECT COUNT(*) FROM products")), written);
        if (c.path == QLatin1String("/sync/push")) {
            // Status and attempts are joined into one text: "PENDING0" means the row is still
            // waiting and the unreadable push answer wasn't counted as an attempt.
            EXPECT_EQ(
                m_hub->value(QStringLiteral("SELECT status || attempts FROM outbox WHERE row_id = ?"), {own})
                    .toText(),
                QStringLiteral("PENDING0"));
        }
    }
    EXPECT_TRUE(sync()); // and it recovers
}

TEST_F(CloudSyncServiceTest, FollowsTheCloudsClockOnlyWhenItMovesMoreThanASecond)
{
    // Each pair is the cloud's skew and the offset expected after the pass. 900 is within a second
    // of 0, so 0 stays; 1500 is taken over; 2200 is only 700 away from 1500, so 1500 stays; -300
    // is 1800 away and is taken over. Small jitter thus never shifts the offset.
    const QList<std::pair<qint64, qint64>> steps{{900, 0}, {1500, 1500}, {2200, 1500}, {-300, -300}};
    for (const auto& [skew, shown] : steps) {
        m_cloud.setClockSkew(skew);
        ASSERT_TRUE(sync());
        EXPECT_EQ(m_service->status().clockOffsetMs, shown) << skew;
    }
}

TEST_F(CloudSyncServiceTest, ReportsARefusedToken)
{
    QSignalSpy refused(m_service.get(), &CloudSyncService::credentialsRefused);
    // No path is given, so whichever request the pass sends first is refused. The cloud's own code
    // becomes lastError, while the 503 without a code was shown as HTTP_503.
    m_cloud.failNext(401, QStringLiteral("UNAUTHENTICATED"));
    EXPECT_FALSE(sync());
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(m_service->status().lastError, QStringLiteral("UNAUTHENTICATED"));
}
