#pragma once

#include <QWidget>

#include <functional>

// The on-screen keypad: four rows of three keys, 5 px apart: 1 2 3 / 4 5 6 / 7 8 9 / decimal
// mark, 0, backspace. It only reports presses. The decimal key (the UI locale's mark: "," in
// Turkish, "." in English) shows only when it has an action; its place stays empty otherwise.
// Keys: "pinKey-0" ... "pinKey-9", "pinKey-backspace", "pinKey-decimal".
class PinKeypad final : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(QChar digit)> digit;
        std::function<void()> backspace;
        std::function<void()> decimalMark; // none: no decimal key
    };

    PinKeypad(Actions actions, int keyHeight, QWidget* parent = nullptr);

private:
    Actions m_actions;
};
