#pragma once

#include "core/errors/Result.h"

#include <QPointer>
#include <QWidget>

// Tells the outcome of a list row's delete: "Deleted", or the refusal's own text. Nothing is shown
// when the page has gone while the delete ran.
void showDeleteOutcome(const QPointer<QWidget>& page, const Result<void>& result);
