/*
 * Runs the save of an editor form and shows what went wrong where the user can see it.
 * showEditorPanel opens the dialog and wires its primary action to EditorForm::submit, which
 * clears the old message, validates, awaits the write and returns true only if nothing was refused
 * or thrown. Refusals go through showRefusal to a field or to the message line, exceptions
 * straight to the message line. Form and page are held by QPointer because either may be destroyed
 * during an await.
 */
#include "shell/ui/EditorForm.h"

#include "core/logging/ErrorHooks.h"
#include "core/logging/FileLogger.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FormField.h"
#include "shell/ui/MoneyField.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/Widgets.h"

#include <QLabel>
#include <QVBoxLayout>

EditorForm::EditorForm(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_message = makeLabel(QString(), TextStyle::bodyMedium, this, 500);
    m_message->setObjectName(QStringLiteral("formError"));
    m_message->setWordWrap(true);
    setTextColor(m_message, AppTheme::of(parent).error());
    m_message->hide();
    layout->addWidget(m_message);
    m_fields = new QVBoxLayout;
    m_fields->setSpacing(16);
    layout->addLayout(m_fields);
}

void EditorForm::showMessage(const std::optional<QString>& message)
{
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}

// isHidden tells whether the label itself was hidden, so the message can be read even before the
// form is on screen; isVisible would be false then.
QString EditorForm::message() const { return m_message->isHidden() ? QString() : m_message->text(); }

bool EditorForm::validate()
{
    // An amount that does not read as one says so under its own field; the session only ever
    // sees amounts.
    bool amountsRead = true;
    for (const MoneyField* amount : findChildren<MoneyField*>()) {
        // isVisibleTo ignores whether the form itself is shown, and leaves out amount fields
        // hidden within it, which therefore can't block a save.
        if (amount->isVisibleTo(this) && !amount->hasValidAmount())
            amountsRead = false;
    }
    // showChecks stands first so that it runs even when an amount is unreadable; the other way
    // round, && would skip it and its errors would stay unseen.
    return showChecks() && amountsRead;
}

void EditorForm::showRefusal(const UserError& error)
{
    const QString text = error.text(AppLocalizations::of(this).language());
    if (FormField* field = fieldFor(error))
        field->setError(text);
    else
        showMessage(text);
}

// The base class knows no fields, so each refusal goes to the message line until a subclass
// overrides this.
FormField* EditorForm::fieldFor(const UserError&) { return nullptr; }

QCoro::Task<bool> EditorForm::submit(QPointer<EditorForm> form, Write write)
{
    if (!form)
        co_return false;
    form->showMessage(std::nullopt);
    if (!form->validate())
        co_return false;
    const AppLocalizations l10n = AppLocalizations::of(form);
    std::optional<UserError> refusal;
    try {
        // `write` is a by-value parameter, so the coroutine frame keeps it and its captures alive
        // while the task is awaited.
        QCoro::Task<std::optional<UserError>> writing = write();
        refusal = co_await std::move(writing);
    } catch (...) {
        const QString reason = describeException(std::current_exception());
        // Logged before the form is checked, so the failure is on record even when the panel has
        // been closed.
        logError(QStringLiteral("Kayıt yazılamadı"), reason);
        if (form)
            form->showMessage(
                l10n.pick(QStringLiteral("Kaydedilemedi: "), QStringLiteral("Could not save: ")) + reason);
        co_return false;
    }
    if (!refusal)
        co_return true;
    if (form)
        form->showRefusal(*refusal);
    co_return false;
}

QCoro::Task<bool> showEditorPanel(QPointer<QWidget> page, EditorPanel panel)
{
    if (!page)
        co_return false;
    // A shared slot between two callbacks: the body callback fills it when it makes the form, and
    // the primary action reads it when it runs. Capturing the form itself isn't possible, as it
    // doesn't exist yet.
    auto form = std::make_shared<QPointer<EditorForm>>();
    AppDialogOptions options;
    options.title = panel.title;
    options.objectName = panel.objectName;
    options.width = panel.width;
    options.body = [form, make = panel.form](QWidget* parent) -> QWidget* {
        EditorForm* body = make(parent);
        *form = body;
        return body;
    };
    options.primaryAction = [form, write = panel.write]() { return EditorForm::submit(*form, write); };
    const bool saved = co_await showAppDialog(page, std::move(options));
    if (saved && page)
        showSavedSnackBar(page);
    co_return saved;
}
