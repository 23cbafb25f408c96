#pragma once

#include "shell/PinPadState.h"

#include <QWidget>

#include <functional>

class BusyIndicator;
class QLabel;
class QPushButton;

struct PinEntryOptions
{
    // The view at the top (an avatar at sign-in, the approval badge and chips for approvals).
    std::function<QWidget*(QWidget* parent)> header;
    QString title;
    QString message;
    QString confirmLabel; // "Unlock" / "Giriş Yap", "Approve" / "Onayla"
    // Checks the PIN: nothing on success (the caller closes the view), else the text to show.
    PinPadState::SubmitAction submit;
    // Closes the view; stays possible while a check runs.
    std::function<void()> cancel;
    int minLength = 4;
    int maxLength = 6;
};

// Entry of a staff PIN by keyboard or keypad: header, title, message, one dot per digit (filled
// in the primary colour, or the error colour while an error shows), a fixed 28 px error line,
// the keypad, and the cancel (one third) and confirm (two thirds) buttons. Digits, Backspace,
// Enter and Escape work from the keyboard, key repeats included.
// Keys: "pin-dot-0" ..., "pinError", "pinCancel", "pinConfirm".
class PinEntryView final : public QWidget
{
    Q_OBJECT

public:
    PinEntryView(PinEntryOptions options, QWidget* parent = nullptr);

    [[nodiscard]] PinPadState& state() { return *m_state; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    void refresh();

    PinEntryOptions m_options;
    PinPadState* m_state;
    QWidget* m_dots;
    QList<QWidget*> m_dotWidgets;
    QLabel* m_error;
    QPushButton* m_confirm;
    BusyIndicator* m_busy;
};
