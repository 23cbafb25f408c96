#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

// The frame every field of a form shares: the label above (none when empty; key "<key>-label"),
// the control the field puts under it, a muted hint and the error line (key "<key>-error"),
// both hidden while empty. A form shows a refusal at its field through setError, whatever the
// field's control; the field clears its error when the user changes it.
class FormField : public QWidget
{
    Q_OBJECT

public:
    void setHint(const QString& hint);
    virtual void setError(const std::optional<QString>& error);
    [[nodiscard]] virtual bool hasError() const;
    [[nodiscard]] virtual QString error() const;

protected:
    // `spacing` between the label, the control and the lines under it.
    FormField(const QString& key, const QString& label, QWidget* parent, int spacing = 6);
    // Puts the control between the label and the lines under it.
    void setControl(QWidget* control);
    void setControl(QLayout* control);

private:
    QVBoxLayout* m_layout;
    int m_controlAt;
    QLabel* m_hint;
    QLabel* m_error;
};
