#pragma once

#include "shell/ui/IconButton.h"

#include <functional>

// The filter control: a funnel (26 px, the badge colour) that is filled, glowing and badged with
// the count while filters are active, outlined otherwise. It opens the side panel "Filters",
// 400 wide, whose "Apply" runs the apply action and "Clear" the clear action, each then closing
// it; closing it otherwise changes nothing.
// Keys: "filterButton"; in the panel "filterPanel", "appDialogPrimary", "appDialogSecondary".
class FilterButton final : public IconButton
{
    Q_OBJECT

public:
    FilterButton(int activeCount,
                 std::function<QWidget*(QWidget* parent)> panelBody,
                 std::function<void()> apply,
                 std::function<void()> clear,
                 QWidget* parent = nullptr);

    void setActiveCount(int count);
    [[nodiscard]] int activeCount() const { return m_count; }
    [[nodiscard]] QSize sizeHint() const override { return QSize(44, 44); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPanel();

    int m_count;
    std::function<QWidget*(QWidget*)> m_panelBody;
    std::function<void()> m_apply;
    std::function<void()> m_clear;
};
