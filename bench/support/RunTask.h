#pragma once

// Drives a task to its end on a local event loop: the benchmarks' stand-in for a screen awaiting
// a service, without the tests' deadline timer; and the median they report.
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

// The middle value: a burst of load on the shared machine moves it less than a sum.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
