/*
 * Asks before a delete and runs the delete only on a yes. confirmDelete fills in the wording and
 * leaves the dialog to confirmAction. DeleteButton keeps an item name and a delete action, which
 * setItem can swap; a click starts askAndDelete, which awaits the answer, then awaits the action
 * and logs what it throws.
 */
#include "shell/ui/ConfirmDelete.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ConfirmAction.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<bool> confirmDelete(QWidget* context, QString itemName)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    const QString quoted = QLatin1Char('"') + itemName + QLatin1Char('"');
    // Aggregate initialisation goes by position, so these values must keep the order of the
    // struct's fields.
    ConfirmActionOptions options{AppIcon::deleteBin,
                                 l10n.pick(QStringLiteral("Silmek istediğinize emin misiniz?"),
                                           QStringLiteral("Are you sure you want to delete?")),
                                 quoted + l10n.pick(QStringLiteral(" kalıcı olarak silinecek."),
                                                    QStringLiteral(" will be permanently deleted.")),
                                 l10n.pick(QStringLiteral("Sil"), QStringLiteral("Delete")),
                                 QStringLiteral("confirmDelete"),
                                 std::nullopt};
    co_return co_await confirmAction(context, std::move(options));
}

DeleteButton::DeleteButton(QString itemName, std::function<QCoro::Task<void>()> deleteAction, QWidget* parent)
    : IconButton(parent)
    , m_itemName(std::move(itemName))
    , m_deleteAction(std::move(deleteAction))
{
    setObjectName(QStringLiteral("deleteButton"));
    setIcon(appIcon(AppIcon::deleteBin, AppTheme::of(parent).error()));
    setIconSize(QSize(22, 22));
    setToolTip(AppLocalizations::of(parent).pick(QStringLiteral("Sil"), QStringLiteral("Delete")));
    // The returned task is dropped, and a QCoro task runs on without its handle; no caller awaits
    // it, so a failing delete has to be caught inside askAndDelete.
    connect(this, &QAbstractButton::clicked, this, [this] { askAndDelete(); });
}

void DeleteButton::setItem(QString itemName, std::function<QCoro::Task<void>()> deleteAction)
{
    m_itemName = std::move(itemName);
    m_deleteAction = std::move(deleteAction);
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
        // If the action is a lambda coroutine, its captures live in the function object, and the
        // local copy keeps them alive until the delete ends. An empty action throws
        // std::bad_function_call, which is logged too.
        QCoro::Task<void> deleting = action();
        co_await std::move(deleting);
    } catch (...) {
        logError(QStringLiteral("Yakalanmamış hata"), describeException(std::current_exception()));
    }
}
