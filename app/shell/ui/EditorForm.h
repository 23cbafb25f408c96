#pragma once

#include "core/errors/Result.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FormField;
class QLabel;
class QVBoxLayout;

// The body of an editor's side panel: a message line at its top (key "formError") for what
// belongs to no single field, then the fields the subclass lays out over its editor session.
// Saving shows the session's checks first, then writes; a refusal of the service is shown at the
// field the session names for it or in the message line, and so is a failure of the machine: the
// panel stays open with everything typed, and nothing is half saved (each save is one
// transaction). The form decides nothing: what is valid and where a refusal goes are the
// session's.
class EditorForm : public QWidget
{
    Q_OBJECT

public:
    using Write = std::function<QCoro::Task<std::optional<UserError>>()>;

    explicit EditorForm(QWidget* parent = nullptr);

    // The panel's primary action: true when `write` saved (the panel then closes). `form` may
    // go while the write runs (the panel was closed); nothing is shown then.
    [[nodiscard]] static QCoro::Task<bool> submit(QPointer<EditorForm> form, Write write);

    // Shows the session's checks at their fields; true when nothing is refused and every amount
    // typed reads as one.
    bool validate();
    void showMessage(const std::optional<QString>& message);
    [[nodiscard]] QString message() const;
    // A refusal at its field when the form has one for its code, else in the message line.
    void showRefusal(const UserError& error);

protected:
    [[nodiscard]] QVBoxLayout* fields() const { return m_fields; }
    // Shows the session's checks at their fields; true when none refused.
    virtual bool showChecks() = 0;
    // The field the session names for a refusal of the save; none leaves it to the message line.
    [[nodiscard]] virtual FormField* fieldFor(const UserError& error);

private:
    QLabel* m_message;
    QVBoxLayout* m_fields;
};

// An editor's side panel: the form as its body and its save as the primary action; the notice
// "Saved" follows a save while `page` is still shown. Completes when the panel has closed: true
// when it saved.
struct EditorPanel
{
    QString title;
    QString objectName;
    int width = 440;
    std::function<EditorForm*(QWidget* parent)> form;
    EditorForm::Write write;
};
[[nodiscard]] QCoro::Task<bool> showEditorPanel(QPointer<QWidget> page, EditorPanel panel);

// The result of a service's save as the form's write expects it.
template <typename T> [[nodiscard]] std::optional<UserError> refusalOf(const Result<T>& result)
{
    if (result)
        return std::nullopt;
    return result.error();
}
