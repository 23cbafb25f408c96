#pragma once

#include "core/time/DelayTimer.h"

#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLineEdit;
class IconButton;
class QToolButton;

// The search control of list pages: a search icon (26 px, the accent colour, glowing while the
// value is not blank) that opens a drop-down with one text field 320 wide. Typing reports the
// text once, 350 ms after the last change; the clear button reports an empty text at once;
// Enter closes the drop-down (the pending report still comes). A value given by the page
// replaces the text unless the field has the focus. The text is bounded to 200 characters.
// The drop-down is built when first opened (or its field first asked for): most pages are opened
// and left without a search.
// Keys: "searchFieldButton", "searchFieldPopup", "searchFieldInput", "searchFieldClear".
class SearchField final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds reportDelay{350};
    static constexpr int maxLength = 200;

    SearchField(const QString& value,
                std::function<void(const QString&)> onChanged,
                DelayTimerFactory timers = eventLoopDelayTimers(),
                QWidget* parent = nullptr);
    ~SearchField() override;

    void setValue(const QString& value);
    [[nodiscard]] bool isOpen() const;
    void open();
    void close();
    // The drop-down's text field (building the drop-down if it is not yet).
    [[nodiscard]] QLineEdit* input();
    [[nodiscard]] bool isGlowing() const;

private:
    void textEdited(const QString& text);
    void clear();
    void updateGlow();
    void ensurePopup();

    QString m_value;
    std::function<void(const QString&)> m_onChanged;
    std::unique_ptr<DelayTimer> m_timer;
    IconButton* m_button;
    QFrame* m_popup = nullptr;
    QLineEdit* m_input = nullptr;
    QToolButton* m_clear = nullptr;
};
