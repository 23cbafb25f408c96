/*
 * Wraps a line edit in a form field and passes on the user's edits after clearing the error.
 */
#include "shell/ui/FormTextField.h"

#include "shell/ui/Widgets.h"

#include <QLineEdit>

FormTextField::FormTextField(const QString& key, const QString& label, const QString& text, QWidget* parent)
    : FormField(key, label, parent)
    , m_input(new QLineEdit(text, this))
{
    setObjectName(key + QStringLiteral("-field"));
    m_input->setObjectName(key);
    m_input->setMaxLength(maxTypedLength);
    m_input->setFont(textFont(TextStyle::bodyLarge));
    setControl(m_input);
    // textEdited, unlike textChanged, stays silent when code calls setText(), so filling the input
    // leaves the error in place.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& edited) {
        setError(std::nullopt);
        emit textEdited(edited);
    });
}

QString FormTextField::text() const { return m_input->text(); }
