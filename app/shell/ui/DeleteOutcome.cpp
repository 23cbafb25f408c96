#include "shell/ui/DeleteOutcome.h"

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
    co_await std::move(removing);
    showDeleteOutcome(page, Result<void>());
}
