#include "core/async/NextEmission.h"

#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

QCoro::Task<void> countNextRename(QObject* sender, int* resumed)
{
    co_await nextEmission(sender, &QObject::objectNameChanged);
    ++*resumed;
}

TEST(NextEmissionTest, ASignalEmittedAgainBeforeTheWaiterRunsResumesItOnceAndNeverInsideTheEmit)
{
    QObject sender;
    int resumed = 0;
    QCoro::Task<void> waiting = countNextRename(&sender, &resumed);
    // Both calls are queued before the first runs; the second must find the wait over, not the
    // awaiter of a coroutine that has ended.
    sender.setObjectName(QStringLiteral("a"));
    sender.setObjectName(QStringLiteral("b"));
    EXPECT_EQ(resumed, 0);
    awaitTask(std::move(waiting));
    QCoreApplication::processEvents();
    EXPECT_EQ(resumed, 1);
}

} // namespace
