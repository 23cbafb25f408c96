#pragma once

#include "shell/ui/AppIcon.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

// What a question asks: an icon in the primary colour, a title, a message and two answers.
struct QuestionOptions
{
    AppIcon icon = AppIcon::warning;
    QString title;
    QString message;
    QString noLabel;
    QString yesLabel; // the filled button
    // The content's key; its title and message carry it + "-title" and "-message".
    QString key = QStringLiteral("question");
    QString noKey = QStringLiteral("question-no");
    QString yesKey = QStringLiteral("question-yes");
};

// A compact dialog asking a yes-or-no question that is no warning: true only when the yes
// button was pressed; the no button, the backdrop and a closed window all answer no.
[[nodiscard]] QCoro::Task<bool> askQuestion(QWidget* context, QuestionOptions options);
