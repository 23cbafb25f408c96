/*
 * Runs the editing of one role from opening to save. editRole opens a session and passes its state
 * by reference to RoleForm, which writes each edit straight into it. A tick changes the matrix
 * first, and showSelection then redraws the boxes from the matrix, so the matrix alone decides
 * what is selected. The panel saves through the same session, and its result is what editRole
 * returns.
 */
#include "backoffice/ui/RoleEditor.h"

#include "backoffice/FieldRules.h"
#include "backoffice/PermissionLabels.h"
#include "backoffice/RoleEditorSession.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/SectionHeader.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace {

// A group's box: its three states show the group's selection, and a press does what the matrix
// says (an empty box ticks the whole group, any other clears it) instead of cycling the states.
class GroupCheckBox final : public QCheckBox
{
public:
    GroupCheckBox(std::function<void()> onPressed, QWidget* parent)
        : QCheckBox(parent)
        , m_onPressed(std::move(onPressed))
    {
        setTristate(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QCheckBox calls this on a click to move to its next state. The base version is not called,
    // so the box changes only when showSelection sets it from the matrix.
    void nextCheckState() override { m_onPressed(); }

private:
    std::function<void()> m_onPressed;
};

Qt::CheckState checkStateOf(GroupCheckState state)
{
    switch (state) {
    case GroupCheckState::checked:
        return Qt::Checked;
    case GroupCheckState::partial:
        return Qt::PartiallyChecked;
    case GroupCheckState::unchecked:
        // Leaves the switch for the return below, so a value outside the listed ones also shows as
        // an empty box.
        break;
    }
    return Qt::Unchecked;
}

} // namespace

// The result becomes part of a group box's object name, so changing a string here changes the name
// the box is found by. A group without a case of its own would get "admin" and share that box's
// name.
QString permissionGroupKey(PermissionGroup group)
{
    switch (group) {
    case PermissionGroup::ticket:
        return QStringLiteral("ticket");
    case PermissionGroup::items:
        return QStringLiteral("items");
    case PermissionGroup::payment:
        return QStringLiteral("payment");
    case PermissionGroup::customers:
        return QStringLiteral("customers");
    case PermissionGroup::reports:
        return QStringLiteral("reports");
    case PermissionGroup::admin:
        break;
    }
    return QStringLiteral("admin");
}

// The form keeps a reference to `state` and no copy, so the state must outlive the form. editRole
// ensures this by holding the session that owns it.
RoleForm::RoleForm(RoleEditorState& state, QWidget* parent)
    : EditorForm(parent)
    , m_state(state)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    m_name = new FormTextField(QStringLiteral("role-name"),
                               l10n.pick(QStringLiteral("Ad"), QStringLiteral("Name")), state.name, this);
    connect(m_name, &FormTextField::textEdited, this, [this](const QString& text) { m_state.name = text; });
    fields()->addWidget(m_name);

    for (const PermissionGroup group : allPermissionGroups()) {
        auto* box = new GroupCheckBox(
            [this, group] {
                // The matrix must change before the redraw, because showSelection reads the
                // group's new state and that of its rows from it.
                m_state.matrix.toggleGroup(group);
                showSelection();
            },
            this);
        box->setObjectName(QStringLiteral("permission-group-") + permissionGroupKey(group));
        m_groupBoxes.insert(group, box);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(4);
        rows->addWidget(new SectionHeader(permissionGroupLabel(group, l10n.language()), this, box));
        // The whole permission list is walked once per group and filtered, so the rows of a group
        // keep the order of allPermissions().
        for (const Permission permission : allPermissions()) {
            if (permissionGroup(permission) != group)
                continue;
            auto* row = new QCheckBox(permissionLabel(permission, l10n.language()), this);
            row->setObjectName(QStringLiteral("permission-") + permissionKey(permission));
            row->setCursor(Qt::PointingHandCursor);
            // `clicked` fires for the user's presses but not for setChecked, so the redraw in
            // showSelection does not come back here as another edit.
            connect(row, &QCheckBox::clicked, this, [this, permission](bool ticked) {
                m_state.matrix.setSelected(permission, ticked);
                showSelection();
            });
            m_permissionBoxes.insert(permission, row);
            rows->addWidget(row);
        }
        fields()->addLayout(rows);
    }
    fields()->addStretch(1);
    // Draws the role's existing grants. It comes last because it walks both hashes, which the loop
    // above fills.
    showSelection();
}

// Redraws every box, since one tick can affect others: with two of three rows ticked the group box
// is partial, and ticking the third must turn it to checked, while a press on the group box
// changes its rows.
void RoleForm::showSelection()
{
    for (auto it = m_groupBoxes.cbegin(); it != m_groupBoxes.cend(); ++it)
        it.value()->setCheckState(checkStateOf(m_state.matrix.groupState(it.key())));
    for (auto it = m_permissionBoxes.cbegin(); it != m_permissionBoxes.cend(); ++it)
        it.value()->setChecked(m_state.matrix.isSelected(it.key()));
}

// Returns true when the name has no error. The field is set in both cases, so a message from an
// earlier check is replaced by none once the name is valid.
bool RoleForm::showChecks()
{
    const std::optional<UserError> error = m_state.nameError();
    m_name->setError(error ? std::optional<QString>(error->text(AppLocalizations::of(this).language()))
                           : std::nullopt);
    return !error;
}

// The name is the one input that can carry an error message; an error that belongs to no field
// gives null.
FormField* RoleForm::fieldFor(const UserError& error)
{
    return RoleEditorState::fieldOf(error) ? m_name : nullptr;
}

QCoro::Task<bool> editRole(QWidget* context, StaffServices services, std::optional<Role> role)
{
    // The page can be destroyed while the session opens. The QPointer then becomes null, and the
    // coroutine ends with false before it touches the page.
    QPointer<QWidget> page(context);
    auto opening = RoleEditorSession::open(services.staff, services.session, std::move(role));
    std::shared_ptr<RoleEditorSession> session = co_await std::move(opening);
    if (!page)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(page);
    EditorPanel panel;
    panel.title = session->state().role
                      ? l10n.pick(QStringLiteral("Rolü Düzenle"), QStringLiteral("Edit Role"))
                      : l10n.pick(QStringLiteral("Yeni Rol"), QStringLiteral("New Role"));
    panel.width = 520;
    panel.objectName = QStringLiteral("roleEditor");
    // Both lambdas share the session. This coroutine also holds it while it waits for the panel,
    // so the state that the form refers to stays alive until the panel is done.
    panel.form = [session](QWidget* parent) { return new RoleForm(session->state(), parent); };
    panel.write = [session] { return session->save(); };
    co_return co_await showEditorPanel(page, std::move(panel));
}
