#pragma once

#include "shell/ui/FormField.h"

#include <QString>

class QLineEdit;

// A labelled text input of a form: a form field (label, hint, error line) around the input,
// keyed with the field's key. Typing clears the error; the session's checks set it again on
// saving.
class FormTextField final : public FormField
{
    Q_OBJECT

public:
    // Typed text is bounded far above every rule's limit, so an overlong name is refused with a
    // message rather than cut without a word.
    static constexpr int maxTypedLength = 1000;

    FormTextField(const QString& key, const QString& label, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* input() const { return m_input; }
    [[nodiscard]] QString text() const;

signals:
    void textEdited(const QString& text);

private:
    QLineEdit* m_input;
};
