/*
 * Builds the content of a yes-or-no dialog and waits for its outcome in a coroutine. askQuestion
 * hands a builder to showAppBottomSheet and awaits an optional answer: either button ends the
 * dialog through finish with its own bool, and a dialog that ends with no value counts as no.
 */
#include "shell/ui/QuestionDialog.h"

#include "shell/ui/AppTheme.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<bool> askQuestion(QWidget* context, QuestionOptions options)
{
    const AppTheme theme = AppTheme::of(context);
    // Theme and options are captured by copy, so the builder owns what it reads and does not lean
    // on the coroutine's parameters.
    auto builder = [theme, options](CompactDialog* dialog) {
        auto* content = new QWidget(dialog);
        content->setObjectName(options.key);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(16);
        auto* icon = new QLabel(content);
        icon->setPixmap(iconPixmap(options.icon, theme.primary(), 32, content->devicePixelRatioF()));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title = makeLabel(options.title, TextStyle::headlineSmall, content);
        title->setObjectName(options.key + QStringLiteral("-title"));
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto* message = makeLabel(options.message, TextStyle::bodyMedium, content);
        message->setObjectName(options.key + QStringLiteral("-message"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        layout->addWidget(message);
        // Side by side while both fit, one above the other on a narrow window.
        auto* buttons = new QBoxLayout(QBoxLayout::LeftToRight);
        buttons->setSpacing(12);
        auto* no = new QPushButton(options.noLabel, content);
        no->setObjectName(options.noKey);
        no->setProperty("variant", QStringLiteral("outlined"));
        QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
        auto* yes = new QPushButton(options.yesLabel, content);
        yes->setObjectName(options.yesKey);
        yes->setProperty("variant", QStringLiteral("filled"));
        QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
        // The 12 is the gap between the buttons and the 48 the two side margins of 24. The test
        // uses the constant maxWidth, so the arrangement is settled once, when the content is
        // built. Stacked, yes comes first; side by side, it comes last, after a stretch that
        // pushes both buttons to the right.
        if (no->sizeHint().width() + yes->sizeHint().width() + 12 > CompactDialog::maxWidth - 48) {
            buttons->setDirection(QBoxLayout::TopToBottom);
            buttons->addWidget(yes);
            buttons->addWidget(no);
        } else {
            buttons->addStretch();
            buttons->addWidget(no);
            buttons->addWidget(yes);
        }
        layout->addLayout(buttons);
        return content;
    };
    QCoro::Task<std::optional<bool>> asking = showAppBottomSheet<bool>(context, builder);
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer.value_or(false);
}
