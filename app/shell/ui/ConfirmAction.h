#pragma once

#include "shell/ui/AppIcon.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

// What a confirmation asks: an icon in the error colour, a title, a message and the two buttons.
struct ConfirmActionOptions
{
    AppIcon icon = AppIcon::error;
    QString title;
    QString message;
    QString confirmLabel;
    // The keys are this + "Title", "Message", "Cancel" and "Confirm".
    QString keyPrefix = QStringLiteral("confirmAction");
    // Another key for the confirm button, where a screen names it.
    std::optional<QString> confirmKey;
};

// A compact dialog asking whether to go on with something that can't be undone: true only when
// the confirm button was pressed.
[[nodiscard]] QCoro::Task<bool> confirmAction(QWidget* context, ConfirmActionOptions options);
