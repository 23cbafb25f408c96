#pragma once

// The first step of the day's dialogs: a member with the permission approves, and the signed-in
// member is the one the booking is made for.
#include "backoffice/Permission.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class ApprovalService;
class StaffSessionNotifier;
class QWidget;

// The signed-in member's id once the action is approved; none when it is cancelled, nobody is
// signed in, or `context` is gone meanwhile.
[[nodiscard]] QCoro::Task<std::optional<QString>> approvedSignedInUser(QWidget* context,
                                                                       ApprovalService& approvals,
                                                                       const StaffSessionNotifier& session,
                                                                       Permission permission,
                                                                       QString action);
