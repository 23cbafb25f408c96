#pragma once

#include "shell/ui/AppIcon.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

// What a confirmation asks: an icon in the error colour, a title, a message and the two buttons.
struct ConfirmActionOptions
{
    AppIcon icon = AppIcon::error;
    QString title;
    QString message;
    QString confirmLabel;
    // The keys are this + "Title", "Message", "Cancel" and "Confirm".
    QString keyPrefix = QStringLiteral("confirmAction");
};

// A compact dialog asking whether to go on with something that can't be undone: true only when
// the confirm button was pressed.
[[nodiscard]] QCoro::Task<bool> confirmAction(QWidget* context, ConfirmActionOptions options);
