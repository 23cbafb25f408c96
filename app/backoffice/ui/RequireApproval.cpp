/*
 * Decides whether a guarded action may go ahead, asking for a PIN where the signed-in user's own
 * permission is not enough. A direct grant returns at once; otherwise the approvers are read and a
 * bottom sheet with a PIN entry opens. The chips in its header and its submit function share one
 * selection: the chips write it, and submit reads it with each PIN. A successful check finishes
 * the sheet with the approver, which becomes the coroutine's result. A separate small view tells
 * that access is not allowed.
 */
#include "backoffice/ui/RequireApproval.h"

#include "backoffice/ApprovalService.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/IconCircle.h"
#include "shell/ui/PinEntryView.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The chips that choose the approver: "By PIN" (none), then each approver.
QWidget* makeApproverSelector(const QList<User>& approvers,
                              const std::shared_ptr<std::optional<QString>>& selection,
                              const AppLocalizations& l10n,
                              QWidget* parent)
{
    auto* selector = new QWidget(parent);
    selector->setObjectName(QStringLiteral("approverSelector"));
    auto* flow = new FlowLayout(selector, 8, 8);
    flow->setRowAlignment(Qt::AlignHCenter);
    // Drawn as selected from the start, which matches the shared selection: it is still empty
    // whenever these chips are shown.
    auto* any = new ChipButton(l10n.pick(QStringLiteral("PIN ile"), QStringLiteral("By PIN")), true,
                               std::nullopt, selector);
    any->setObjectName(QStringLiteral("approver-any"));
    flow->addWidget(any);
    QList<std::pair<ChipButton*, std::optional<QString>>> chips{{any, std::nullopt}};
    for (const User& approver : approvers) {
        auto* chip = new ChipButton(approver.name, false, std::nullopt, selector);
        chip->setObjectName(QStringLiteral("approver-") + approver.id);
        flow->addWidget(chip);
        chips.append({chip, approver.id});
    }
    // A second loop, because each handler captures its own copy of the list; connected in the loop
    // above, the earlier chips would know nothing of the later ones. With approvers A and B, a
    // click on B stores B's id, selects B and deselects "By PIN" and A.
    for (const auto& [chip, id] : chips) {
        QObject::connect(chip, &QAbstractButton::clicked, selector, [chips, selection, id = id] {
            *selection = id;
            for (const auto& [other, otherId] : chips)
                other->setSelected(otherId == id);
        });
    }
    return selector;
}

} // namespace

QCoro::Task<std::optional<User>> requireApproval(QWidget* context,
                                                 ApprovalService& approvals,
                                                 Permission permission,
                                                 QString action,
                                                 std::optional<QString> entityType,
                                                 std::optional<QString> entityId)
{
    // The context can go away while the approvers are being read; the answer is then none, as if
    // the approval had been cancelled.
    QPointer<QWidget> page(context);
    if (std::optional<User> self = approvals.grantedWithoutPin(permission))
        co_return self;
    QCoro::Task<QList<User>> reading = approvals.approvers(permission);
    const QList<User> approvers = co_await std::move(reading);
    if (!page)
        co_return std::nullopt;

    // On the heap and shared, since the header and the submit function are separate closures that
    // must see the same value. Exactly one approver is preselected and gets no chips; two or more
    // start with none selected and get chips; with no approvers the sheet still opens, with
    // neither.
    auto selection = std::make_shared<std::optional<QString>>();
    if (approvers.size() == 1)
        *selection = approvers.front().id;
    const ApprovalRequest request{permission, std::move(action), std::move(entityType), std::move(entityId)};
    const AppLocalizations l10n = AppLocalizations::of(page);
    ApprovalService* service = &approvals;
    // Captures values and a pointer to the service, so the service must outlive the sheet.
    auto builder = [service, request, approvers, selection, l10n](CompactDialog* dialog) -> QWidget* {
        PinEntryOptions options;
        options.header = [approvers, selection, l10n](QWidget* parent) {
            auto* header = new QWidget(parent);
            auto* column = new QVBoxLayout(header);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(new IconCircle(AppIcon::shield, 36, 18, header), 0, Qt::AlignHCenter);
            if (approvers.size() >= 2)
                column->addWidget(makeApproverSelector(approvers, selection, l10n, header));
            return header;
        };
        options.title = l10n.pick(QStringLiteral("Yönetici Onayı"), QStringLiteral("Manager Approval"));
        options.message =
            l10n.pick(QStringLiteral("Bu işlem için yetkili bir personelin PIN'i gerekiyor."),
                      QStringLiteral("This action requires the PIN of an authorized staff member."));
        options.confirmLabel = l10n.pick(QStringLiteral("Onayla"), QStringLiteral("Approve"));
        options.cancel = [dialog] { dialog->dismiss(); };
        // The check of a PIN is awaited, and the dialog may be closed meanwhile; the guard keeps a
        // late answer from finishing a dialog that no longer exists.
        QPointer<CompactDialog> guardedDialog(dialog);
        options.submit = [service, request, selection, l10n,
                          guardedDialog](QString pin) -> QCoro::Task<std::optional<QString>> {
            // The selection is read at each submit, so the chip chosen last is the one that
            // counts.
            QCoro::Task<Result<User>> checking = service->submitPin(request, std::move(pin), *selection);
            const Result<User> answer = co_await std::move(checking);
            // A refusal returns its text to the PIN entry and does not finish the dialog. On
            // success nullopt means that there is no error to show.
            if (!answer.ok())
                co_return answer.error().text(l10n.language());
            if (guardedDialog)
                guardedDialog->finish(answer.value());
            co_return std::nullopt;
        };
        auto* entry = new PinEntryView(std::move(options), dialog);
        entry->setObjectName(QStringLiteral("approvalSheet"));
        return entry;
    };
    QCoro::Task<std::optional<User>> asking = showAppBottomSheet<User>(page, builder);
    co_return co_await std::move(asking);
}

// Takes the language from the parent once, at construction, and fills the whole area with a single
// empty state.
NoPermissionView::NoPermissionView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noPermissionView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new EmptyState(AppIcon::lock,
                       AppLocalizations::of(parent).pick(QStringLiteral("Bu işlem için yetkiniz yok"),
                                                         QStringLiteral("You are not allowed to do this")),
                       std::nullopt, nullptr, this));
}
