/*
 * Waits for a delete to end and tells its outcome in a snack bar on the page. The two
 * deleteAndTell overloads differ in how a failure arrives: as an error inside the Result, or as an
 * exception caught here. Both look at the page only after the await, since it may be destroyed
 * while the delete runs.
 */
#include "shell/ui/DeleteOutcome.h"

#include "core/logging/ErrorHooks.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/SnackBar.h"

void showDeleteOutcome(const QPointer<QWidget>& page, const Result<void>& result)
{
    if (!page)
        return;
    const AppLocalizations l10n = AppLocalizations::of(page);
    showSavedSnackBar(page, result ? l10n.pick(QStringLiteral("Silindi"), QStringLiteral("Deleted"))
                                   : result.error().text(l10n.language()));
}

QCoro::Task<void> deleteAndTell(QPointer<QWidget> page, QCoro::Task<Result<void>> removing)
{
    const Result<void> result = co_await std::move(removing);
    showDeleteOutcome(page, result);
}

QCoro::Task<void> deleteAndTell(QPointer<QWidget> page, QCoro::Task<void> removing)
{
    // A delete that fails outright (the database refused it) is told, never dropped.
    std::optional<QString> failure;
    try {
        co_await std::move(removing);
    } catch (...) {
        // Only the text is kept here; the message is shown after the handler, once the page has
        // been checked.
        failure = describeException(std::current_exception());
    }
    if (!page)
        co_return;
    if (!failure) {
        // A default Result<void> stands for success and leads to the "Deleted" notice.
        showDeleteOutcome(page, Result<void>());
        co_return;
    }
    const AppLocalizations l10n = AppLocalizations::of(page);
    showSavedSnackBar(page, l10n.pick(QStringLiteral("Silinemedi: "), QStringLiteral("Could not delete: ")) +
                                *failure);
}
