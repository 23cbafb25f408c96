#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// A labelled text input of a form: the label above, the input (keyed with the field's key), an
// optional muted hint, and the error line under it (key "<key>-error"), hidden while there is no
// error. Typing clears the error; the form's checks set it again on saving.
class FormTextField final : public QWidget
{
    Q_OBJECT

public:
    // Typed text is bounded far above every rule's limit, so an overlong name is refused with a
    // message rather than cut without a word.
    static constexpr int maxTypedLength = 1000;

    FormTextField(const QString& key, const QString& label, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* input() const { return m_input; }
    [[nodiscard]] QString text() const;
    void setHint(const QString& hint);
    void setError(const std::optional<QString>& error);
    [[nodiscard]] bool hasError() const;
    [[nodiscard]] QString error() const;

signals:
    void textEdited(const QString& text);

private:
    QLineEdit* m_input;
    QLabel* m_hint;
    QLabel* m_error;
};
