#include "shell/ui/ConfirmDelete.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<bool> confirmDelete(QWidget* context, QString itemName)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    const AppTheme theme = AppTheme::of(context);
    auto builder = [l10n, theme, itemName](CompactDialog* dialog) {
        auto* content = new QWidget(dialog);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(16);
        auto* icon = new QLabel(content);
        icon->setPixmap(iconPixmap(AppIcon::deleteBin, theme.error(), 32, content->devicePixelRatioF()));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title = makeLabel(l10n.pick(QStringLiteral("Silmek istediğinize emin misiniz?"),
                                          QStringLiteral("Are you sure you want to delete?")),
                                TextStyle::headlineSmall, content);
        title->setObjectName(QStringLiteral("confirmDeleteTitle"));
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        const QString quoted = QLatin1Char('"') + itemName + QLatin1Char('"');
        auto* message = makeLabel(quoted + l10n.pick(QStringLiteral(" kalıcı olarak silinecek."),
                                                     QStringLiteral(" will be permanently deleted.")),
                                  TextStyle::bodyMedium, content);
        message->setObjectName(QStringLiteral("confirmDeleteMessage"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        layout->addWidget(message);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        auto* cancel = new QPushButton(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel")), content);
        cancel->setObjectName(QStringLiteral("confirmDeleteCancel"));
        cancel->setProperty("variant", QStringLiteral("outlined"));
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
        auto* confirm = new QPushButton(l10n.pick(QStringLiteral("Sil"), QStringLiteral("Delete")), content);
        confirm->setObjectName(QStringLiteral("confirmDeleteConfirm"));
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

DeleteButton::DeleteButton(QString itemName, std::function<QCoro::Task<void>()> deleteAction, QWidget* parent)
    : QToolButton(parent)
    , m_itemName(std::move(itemName))
    , m_deleteAction(std::move(deleteAction))
{
    setObjectName(QStringLiteral("deleteButton"));
    setIcon(appIcon(AppIcon::deleteBin, AppTheme::of(parent).error()));
    setIconSize(QSize(22, 22));
    setToolTip(AppLocalizations::of(parent).pick(QStringLiteral("Sil"), QStringLiteral("Delete")));
    connect(this, &QToolButton::clicked, this, [this] { askAndDelete(); });
}

QCoro::Task<void> DeleteButton::askAndDelete()
{
    QPointer<DeleteButton> self(this);
    // Copies: the row holding this button may be rebuilt while the question is open.
    const std::function<QCoro::Task<void>()> action = m_deleteAction;
    QCoro::Task<bool> asking = confirmDelete(this, m_itemName);
    if (!co_await std::move(asking))
        co_return;
    try {
        QCoro::Task<void> deleting = action();
        co_await std::move(deleting);
    } catch (...) {
        logError(QStringLiteral("Yakalanmamış hata"), describeException(std::current_exception()));
    }
}
