/*
 * Runs the start of a day as a chain of coroutines: `promptOpeningCash` may ask first and hand
 * over to `openDayDialog`, which gets an approval, shows the panel, opens the day from the panel's
 * button and then tells the outcome. If the day turns out to be open already and an amount was
 * typed, `offerFloatAsCashIn` takes over. The starting widget can be destroyed while a step waits,
 * so it is held in a QPointer and tested after a wait before it is used again.
 */
#include "payments/ui/OpenDayDialog.h"

#include "backoffice/ApprovalService.h"
#include "backoffice/StaffSessionNotifier.h"
#include "backoffice/ui/RequireApproval.h"
#include "core/money/MoneyFormatter.h"
#include "payments/MoneyText.h"
#include "payments/OpeningCashCheck.h"
#include "payments/WorkPeriodRepository.h"
#include "payments/ui/DayApproval.h"
#include "payments/ui/MoneyInputField.h"
#include "shell/AppLocalizations.h"
#include "shell/DeviceSettingsNotifier.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/QuestionDialog.h"
#include "shell/ui/SnackBar.h"
#include "sync/SettingsStore.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shared by the panel's callbacks and the coroutine that waits for the panel. `opening` and
// `result` outlive the input, while `amount` turns null once the input is destroyed; `result`
// stays empty until `openDay` succeeds.
struct OpenDayForm
{
    QPointer<MoneyInputField> amount;
    Money opening;
    std::optional<OpenDayResult> result;
};

// The float of a day another device opened first, booked as cash in once approved.
QCoro::Task<void> offerFloatAsCashIn(QPointer<QWidget> screen,
                                     DayServices services,
                                     Money opening,
                                     QString userId)
{
    const AppLocalizations l10n = AppLocalizations::of(screen);
    const QString amount = MoneyFormatter::forLocale(l10n.locale()).formatMoney(opening);
    QuestionOptions question;
    question.title = l10n.pick(QStringLiteral("Gün zaten açık"), QStringLiteral("The day is already open"));
    question.message = l10n.pick(
        QStringLiteral("Gün başka bir cihazda açılmış; açılış tutarı kaydedilmedi. %1 kasa girişi olarak "
                       "kaydedilsin mi?")
            .arg(amount),
        QStringLiteral(
            "Another device opened the day; the opening cash was not recorded. Book %1 as cash in?")
            .arg(amount));
    question.noLabel = l10n.pick(QStringLiteral("Kaydetme"), QStringLiteral("Don't book"));
    question.yesLabel = l10n.pick(QStringLiteral("Kasa girişi yap"), QStringLiteral("Book as cash in"));
    question.key = QStringLiteral("day-open-elsewhere");
    question.noKey = QStringLiteral("day-open-elsewhere-no");
    question.yesKey = QStringLiteral("day-open-elsewhere-yes");
    QCoro::Task<bool> asking = askQuestion(screen, question);
    if (!co_await std::move(asking) || !screen)
        co_return;
    // The approval is only a gate: the user it returns is tested for presence and dropped, and the
    // movement is booked under the `userId` handed in by `openDayDialog`.
    QCoro::Task<std::optional<User>> approving =
        requireApproval(screen, services.approvals, Permission::cashDrawer, QStringLiteral("cash.IN"));
    if (!co_await std::move(approving) || !screen)
        co_return;
    QCoro::Task<Result<QString>> booking = services.workPeriods.addCashMovement(
        opening, l10n.pick(QStringLiteral("Açılış kasası"), QStringLiteral("Opening cash")),
        QStringLiteral("IN"), userId);
    const Result<QString> booked = co_await std::move(booking);
    // A screen lost during the booking costs only the notice; the result has already come back by
    // then.
    if (!screen)
        co_return;
    if (booked)
        showSavedSnackBar(screen);
    else
        SnackBar::show(screen, booked.error().text(l10n.language()));
}

} // namespace

QCoro::Task<bool> openDayDialog(QWidget* context, DayServices services)
{
    QPointer<QWidget> screen(context);
    QCoro::Task<std::optional<QString>> approving =
        approvedSignedInUser(context, services.approvals, services.session, Permission::workPeriodManage,
                             QStringLiteral("work_period.open"));
    const std::optional<QString> approved = co_await std::move(approving);
    if (!approved || !screen)
        co_return false;
    const QString userId = *approved;
    const AppLocalizations l10n = AppLocalizations::of(screen);

    auto form = std::make_shared<OpenDayForm>();
    AppDialogOptions options;
    options.objectName = QStringLiteral("openDayDialog");
    options.title = l10n.pick(QStringLiteral("Gün Başı"), QStringLiteral("Open Day"));
    options.subtitle = l10n.pick(QStringLiteral("Kasadaki açılış tutarını girin"),
                                 QStringLiteral("Enter the opening cash in the drawer"));
    options.primaryLabel = l10n.pick(QStringLiteral("Gün Başı"), QStringLiteral("Open Day"));
    options.body = [form, l10n](QWidget* parent) {
        auto* body = new QWidget(parent);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        form->amount =
            new MoneyInputField(l10n.pick(QStringLiteral("Açılış kasası"), QStringLiteral("Opening cash")),
                                QStringLiteral("opening-cash"), false, std::nullopt, body);
        column->addWidget(form->amount);
        column->addStretch();
        return body;
    };
    WorkPeriodRepository& workPeriods = services.workPeriods;
    // The captures live in the lambda object, not in the coroutine frame, so the action has to be
    // kept alive until its task ends. It answers true only after `openDay` succeeded and `result`
    // is set.
    options.primaryAction = [form, &workPeriods, userId, l10n]() -> QCoro::Task<bool> {
        if (!form->amount || !form->amount->validate())
            co_return false;
        // The field is not required, so a blank text can get here and becomes zero. The amount is
        // stored in the form because the code after the panel decides by it whether there is a
        // float to offer.
        form->opening = tryParseMoneyField(form->amount->text()).value_or(Money::zero);
        QCoro::Task<Result<OpenDayResult>> opening = workPeriods.openDay(userId, form->opening);
        const Result<OpenDayResult> opened = co_await std::move(opening);
        if (!opened) {
            if (form->amount) {
                // Uses the field's own error line for a refusal by the repository. The refusal is
                // dropped again at once: left in place it would make `validate` fail on the next
                // press, and `openDay` could not be tried again. The message stays visible, since
                // dropping the refusal does not touch the label.
                form->amount->setRefusal(opened.error().text(l10n.language()));
                form->amount->validate();
                form->amount->setRefusal(std::nullopt);
            }
            co_return false;
        }
        form->result = opened.value();
        co_return true;
    };
    QCoro::Task<bool> showing = showAppDialog(screen, std::move(options));
    if (!co_await std::move(showing) || !form->result)
        co_return false;
    // The day is settled by now, so the answer is true even when no screen is left to show a
    // notice.
    if (!screen)
        co_return true;
    // Three endings: opened here; already open with a float typed, say 500.00, which is offered as
    // cash in; already open with zero or a blank, where there is nothing to book. Declining the
    // offer or failing to book it does not change the answer.
    if (form->result->opened) {
        SnackBar::show(screen, l10n.pick(QStringLiteral("Gün başı yapıldı"), QStringLiteral("Day opened")),
                       std::nullopt, QStringLiteral("day-opened"));
    } else if (form->opening.amountMinor() > 0) {
        QCoro::Task<void> offering = offerFloatAsCashIn(screen, services, form->opening, userId);
        co_await std::move(offering);
    } else {
        SnackBar::show(screen,
                       l10n.pick(QStringLiteral("Gün zaten açık"), QStringLiteral("The day is already open")),
                       std::nullopt, QStringLiteral("day-already-open"));
    }
    co_return true;
}

QCoro::Task<void> promptOpeningCash(QWidget* context, DayServices services)
{
    QPointer<QWidget> screen(context);
    QCoro::Task<bool> checking = shouldAskOpeningCash(
        services.session.session(), services.device.settings().mode, services.settings, services.workPeriods);
    if (!co_await std::move(checking) || !screen)
        co_return;
    const AppLocalizations l10n = AppLocalizations::of(screen);
    QuestionOptions question;
    question.icon = AppIcon::wallet;
    question.title = l10n.pick(QStringLiteral("Kasa başlangıcı"), QStringLiteral("Opening cash"));
    question.message = l10n.pick(
        QStringLiteral("Kasa henüz açılmadı. Kasa başlangıcı yapmak ister misiniz?"),
        QStringLiteral("The register has not been opened yet. Would you like to enter the opening cash?"));
    question.noLabel = l10n.pick(QStringLiteral("Şimdi değil"), QStringLiteral("Not now"));
    question.yesLabel = l10n.pick(QStringLiteral("Kasa başlangıcı yap"), QStringLiteral("Open register"));
    question.key = QStringLiteral("opening-cash-ask");
    question.noKey = QStringLiteral("opening-cash-later");
    question.yesKey = QStringLiteral("opening-cash-yes");
    QCoro::Task<bool> asking = askQuestion(screen, question);
    if (!co_await std::move(asking) || !screen)
        co_return;
    // A yes goes through the same approval as a direct call of `openDayDialog`. The answer is
    // dropped, because that function shows its own notices.
    QCoro::Task<bool> opening = openDayDialog(screen, services);
    (void)co_await std::move(opening);
}
