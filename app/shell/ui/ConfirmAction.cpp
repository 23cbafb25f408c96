/*
 * Builds the content of a yes or no question and turns the way its sheet closes into a plain bool.
 * confirmAction hands a builder to showAppBottomSheet and waits; the builder lays out the widgets,
 * and each button passes its answer to the dialog's finish. The coroutine then resumes with an
 * optional answer, and an empty one is read as no.
 */
#include "shell/ui/ConfirmAction.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<bool> confirmAction(QWidget* context, ConfirmActionOptions options)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    const AppTheme theme = AppTheme::of(context);
    // Captures by value, so the builder carries its own copies and doesn't rely on this
    // coroutine's locals.
    auto builder = [l10n, theme, options](CompactDialog* dialog) {
        auto* content = new QWidget(dialog);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(16);
        auto* icon = new QLabel(content);
        icon->setPixmap(iconPixmap(options.icon, theme.error(), 32, content->devicePixelRatioF()));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title = makeLabel(options.title, TextStyle::headlineSmall, content);
        title->setObjectName(options.keyPrefix + QStringLiteral("Title"));
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto* message = makeLabel(options.message, TextStyle::bodyMedium, content);
        message->setObjectName(options.keyPrefix + QStringLiteral("Message"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        layout->addWidget(message);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        auto* cancel = new QPushButton(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel")), content);
        cancel->setObjectName(options.keyPrefix + QStringLiteral("Cancel"));
        cancel->setProperty("variant", QStringLiteral("outlined"));
        // With the dialog as the context object, Qt drops the connection when the dialog is
        // destroyed, so the captured pointer isn't used after that.
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
        auto* confirm = new QPushButton(options.confirmLabel, content);
        // confirmKey replaces the whole name, prefix included; without it a prefix of
        // "confirmDelete" gives "confirmDeleteConfirm".
        confirm->setObjectName(options.confirmKey.value_or(options.keyPrefix + QStringLiteral("Confirm")));
        confirm->setProperty("variant", QStringLiteral("danger"));
        QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        layout->addLayout(buttons);
        return content;
    };
    QCoro::Task<std::optional<bool>> asking = showAppBottomSheet<bool>(context, builder);
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer.value_or(false);
}
