/*
 * Edits one staff member in a panel. The opening coroutine first loads an editor session, then
 * gives the panel two functions: one builds the form on the session's state, the other saves the
 * session. The form's controls write each change straight into that state, so saving needs no
 * collecting of values. Checks run on the state too, and their errors are mapped back to the
 * fields that caused them.
 */
#include "backoffice/ui/StaffEditor.h"

#include "backoffice/FieldRules.h"
#include "backoffice/StaffEditorSession.h"
#include "core/enums/AppLanguage.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ColorSwatchPicker.h"
#include "shell/ui/FormDropDown.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/InitialsAvatar.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

namespace {

// The avatar shows "?" until a name is typed.
QString avatarName(const QString& typed) { return typed.trimmed().isEmpty() ? QStringLiteral("?") : typed; }

} // namespace

// The form keeps only a reference to the state, which must outlive it. The controls are filled
// from the state once, here; later changes go only from the controls to the state.
StaffForm::StaffForm(StaffEditorState& state, QWidget* parent)
    : EditorForm(parent)
    , m_state(state)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);

    m_avatar = new InitialsAvatar(avatarName(state.name), state.avatarColor, 72, this);
    m_avatar->setObjectName(QStringLiteral("staff-avatar"));
    auto* avatarRow = new QHBoxLayout;
    avatarRow->addStretch(1);
    avatarRow->addWidget(m_avatar);
    avatarRow->addStretch(1);
    fields()->addLayout(avatarRow);

    m_name = new FormTextField(QStringLiteral("staff-name"),
                               l10n.pick(QStringLiteral("Ad"), QStringLiteral("Name")), state.name, this);
    // The text goes into the state as typed, spaces included; only the avatar treats a name of
    // nothing but spaces as empty.
    connect(m_name, &FormTextField::textEdited, this, [this](const QString& text) {
        m_state.name = text;
        m_avatar->setName(avatarName(text));
    });
    fields()->addWidget(m_name);

    m_role = new FormDropDown(QStringLiteral("staff-role"),
                              l10n.pick(QStringLiteral("Rol"), QStringLiteral("Role")), this);
    for (const Role& role : state.roles())
        m_role->addEntry(role.name, role.id);
    // Selected after the loop, so that the stored role id has an entry to match.
    m_role->select(state.roleId);
    connect(m_role, &FormDropDown::picked, this,
            [this](const QVariant& value) { m_state.roleId = value.toString(); });
    fields()->addWidget(m_role);

    // Starts empty for an existing member as well, so the current PIN is not shown; the hint says
    // what an empty field means.
    m_pin = new FormTextField(QStringLiteral("staff-pin"), QStringLiteral("PIN"), QString(), this);
    m_pin->input()->setMaxLength(int(maxPinLength));
    // The pattern matches zero digits too, so the field can be cleared again. It says nothing
    // about length: the upper limit comes from setMaxLength, and a PIN that is too short can still
    // be typed.
    m_pin->input()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pin->input()));
    // Only asks an on-screen keyboard for digits; the validator is what refuses other characters.
    m_pin->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pin->setHint(state.isNew() ? l10n.pick(QStringLiteral("4–6 haneli rakam"), QStringLiteral("4–6 digits"))
                                 : l10n.pick(QStringLiteral("Değiştirmeyecekseniz boş bırakın"),
                                             QStringLiteral("Leave empty to keep the current PIN")));
    connect(m_pin, &FormTextField::textEdited, this, [this](const QString& text) { m_state.pin = text; });
    fields()->addWidget(m_pin);

    auto* language = new FormDropDown(
        QStringLiteral("staff-locale"),
        l10n.pick(QStringLiteral("Arayüz dili"), QStringLiteral("Interface language")), this);
    // The device language is the empty value; a stored code other than these shows no entry and
    // stays until another is picked.
    language->addEntry(l10n.pick(QStringLiteral("Cihaz dili"), QStringLiteral("Device language")), QString());
    for (const AppLanguage each : {AppLanguage::tr, AppLanguage::en})
        language->addEntry(nativeName(each), enumCode(each));
    // No stored language becomes the empty string, the value of the device language entry. The
    // handler below turns it back, so the state holds either no value or a real code, not an empty
    // one.
    language->select(state.locale.value_or(QString()));
    connect(language, &FormDropDown::picked, this, [this](const QVariant& value) {
        const QString code = value.toString();
        m_state.locale = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    });
    fields()->addWidget(language);

    fields()->addWidget(new SectionHeader(l10n.pick(QStringLiteral("Renk"), QStringLiteral("Colour")), this));
    // The picker reports a colour through this function, which updates the state and the avatar
    // together so that the two do not drift apart.
    fields()->addWidget(new ColorSwatchPicker(
        state.avatarColor,
        [this](const QString& colour) {
            m_state.avatarColor = colour;
            m_avatar->setColorText(colour);
        },
        this));

    auto* active =
        new ToggleSwitch(l10n.pick(QStringLiteral("Aktif"), QStringLiteral("Active")), state.active, this);
    active->setObjectName(QStringLiteral("staff-active"));
    connect(active, &ToggleSwitch::toggled, this, [this](bool on) { m_state.active = on; });
    fields()->addWidget(active);
    fields()->addStretch(1);
}

// Both checks run before either result is used, so a wrong name and a wrong PIN are marked in the
// same attempt. Passing no text to setError for a field that is now right removes its earlier
// message.
bool StaffForm::showChecks()
{
    const AppLanguage language = AppLocalizations::of(this).language();
    const std::optional<UserError> nameError = m_state.nameError();
    const std::optional<UserError> pinError = m_state.pinError();
    m_name->setError(nameError ? std::optional<QString>(nameError->text(language)) : std::nullopt);
    m_pin->setError(pinError ? std::optional<QString>(pinError->text(language)) : std::nullopt);
    return !nameError && !pinError;
}

// Finds the field an error belongs to, or null when the error concerns no single field. The role
// is returned after the switch, so it also answers for a value without a case.
FormField* StaffForm::fieldFor(const UserError& error)
{
    const std::optional<StaffField> field = StaffEditorState::fieldOf(error);
    if (!field)
        return nullptr;
    switch (*field) {
    case StaffField::name:
        return m_name;
    case StaffField::pin:
        return m_pin;
    case StaffField::role:
        break;
    }
    return m_role;
}

QCoro::Task<bool> editStaffMember(QWidget* context, StaffServices services, std::optional<User> user)
{
    // The widget can be destroyed while the session is loading, so it is watched from before the
    // first co_await and checked after it.
    QPointer<QWidget> page(context);
    auto opening = StaffEditorSession::open(services.staff, services.session, std::move(user));
    std::shared_ptr<StaffEditorSession> session = co_await std::move(opening);
    // Both cases end as "not saved"; the panel must not be opened over a widget that is gone.
    if (!session || !page)
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(page);
    EditorPanel panel;
    panel.title = session->state().isNew()
                      ? l10n.pick(QStringLiteral("Yeni Personel"), QStringLiteral("New Staff Member"))
                      : l10n.pick(QStringLiteral("Personeli Düzenle"), QStringLiteral("Edit Staff Member"));
    panel.objectName = QStringLiteral("staffEditor");
    // Form and write share ownership of the session. The form holds a bare reference into it, so
    // the session has to live as long as the panel can use either function.
    panel.form = [session](QWidget* parent) { return new StaffForm(session->state(), parent); };
    panel.write = [session] { return session->save(); };
    co_return co_await showEditorPanel(page, std::move(panel));
}
