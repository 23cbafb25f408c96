#pragma once

// Drives a task to its end on a local event loop: the benchmarks' stand-in for a screen awaiting
// a service, without the tests' deadline timer.
#include "Median.h"

#include <QCoroTask>
#include <QEventLoop>

#include <algorithm>
#include <optional>
#include <vector>

template <typename T>
QCoro::Task<void> settleTask(QCoro::Task<T> task, std::optional<T>* out, bool* done, QEventLoop* loop)
{
    out->emplace(co_await std::move(task));
    *done = true;
    loop->quit();
}

template <typename T> T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> out;
    bool done = false;
    auto driver = settleTask(std::move(task), &out, &done, &loop);
    if (!done)
        loop.exec();
    return std::move(*out);
}
