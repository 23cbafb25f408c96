#pragma once

#include <QCoroTask>

#include <exception>

// Routes errors that nobody handles into the log: Qt's critical and fatal messages (then
// passed on to the handler installed before), and an exception that ends the process. Call
// once at start-up, after the logger exists.
void installErrorHooks();

// Runs a task that nobody awaits; an exception it ends with is logged as "Yakalanmamış hata"
// instead of vanishing with the dropped task.
void detachTask(QCoro::Task<void> task);

// The text of an exception for a log entry.
[[nodiscard]] QString describeException(const std::exception_ptr& error);
