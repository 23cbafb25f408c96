/*
 * Sends the Z report of a work period to the printer, waits for the result and shows it in a snack
 * bar on the calling screen.
 */
#include "payments/ui/ZReportPrint.h"

#include "reports/ZReportPrinter.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/SnackBar.h"

#include <QPointer>

QCoro::Task<void> printZReport(QWidget* context, ZReportPrinter& zReports, QString workPeriodId)
{
    // The screen may be closed while the print is awaited; this pointer then turns null and no
    // notice is shown.
    QPointer<QWidget> screen(context);
    QCoro::Task<Result<QString>> printing = zReports.print(workPeriodId);
    const Result<QString> printed = co_await std::move(printing);
    if (!screen)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(screen);
    const QString message = printed ? l10n.pick(QStringLiteral("Z raporu yazıcıya gönderildi"),
                                                QStringLiteral("Z report sent to printer"))
                                    : printed.error().text(l10n.language());
    SnackBar::show(screen, message, std::nullopt, QStringLiteral("z-print"));
}
