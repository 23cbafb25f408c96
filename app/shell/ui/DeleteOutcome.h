#pragma once

#include "core/errors/Result.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

// The end of a list row's delete flow (its DeleteButton asks first): the delete runs and its
// outcome is told on the page, "Deleted" or the refusal's own text. Nothing is shown when the page
// has gone while the delete ran.
void showDeleteOutcome(const QPointer<QWidget>& page, const Result<void>& result);
[[nodiscard]] QCoro::Task<void> deleteAndTell(QPointer<QWidget> page, QCoro::Task<Result<void>> removing);
// A delete that is never refused.
[[nodiscard]] QCoro::Task<void> deleteAndTell(QPointer<QWidget> page, QCoro::Task<void> removing);
