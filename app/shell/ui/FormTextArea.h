#pragma once

#include "shell/ui/FormField.h"

class QPlainTextEdit;

// A labelled multi-line text input of a form (one entry per line), between `minLines` and
// `maxLines` lines high; the field's key is the input's. Typing clears the error.
class FormTextArea final : public FormField
{
    Q_OBJECT

public:
    static constexpr int maxTypedLength = 4000;

    FormTextArea(const QString& key,
                 const QString& label,
                 const QString& text,
                 int minLines,
                 int maxLines,
                 QWidget* parent = nullptr);

    [[nodiscard]] QPlainTextEdit* input() const { return m_input; }
    [[nodiscard]] QString text() const;

signals:
    void textEdited(const QString& text);

private:
    void fitHeight();

    QPlainTextEdit* m_input;
    int m_minLines;
    int m_maxLines;
};
