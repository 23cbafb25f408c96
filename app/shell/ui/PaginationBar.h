#pragma once

#include "shell/ui/IconButton.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHBoxLayout;

// A page button, 40 x 40 with 2 px on each side: filled for the shown page, a text button in the
// on-surface colour for the others. Key: "page-" + number.
class PageNumberButton final : public QAbstractButton
{
    Q_OBJECT

public:
    PageNumberButton(int number, bool selected, QWidget* parent = nullptr);

    [[nodiscard]] int number() const { return m_number; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    // Makes the button stand for another page (its key follows).
    void setPage(int number, bool selected);
    [[nodiscard]] QSize sizeHint() const override { return QSize(44, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number = 0;
    bool m_selected = false;
};

// A compact icon button; disabled while it has no action.
class ToolbarIconButton final : public IconButton
{
    Q_OBJECT

public:
    ToolbarIconButton(const QIcon& icon, std::function<void()> onPress, QWidget* parent = nullptr);
};

// The page size choice: the shown size in a filled field with a drop-down arrow. A press (or Space)
// lists the sizes in a menu with the shown one ticked; Up and Down step through them. It paints
// itself: a combo box built, styled and drew an item view through the style sheet on every list
// page that opened, for four numbers. Key: "pageSizeSelector"; its menu's entries
// "pageSize-<n>".
class PageSizeSelector final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PageSizeSelector(QWidget* parent = nullptr);

    void setChoices(const QList<int>& sizes, int current);
    [[nodiscard]] const QList<int>& choices() const { return m_sizes; }
    [[nodiscard]] int current() const { return m_current; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void picked(int size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void openMenu();

    QList<int> m_sizes;
    int m_current = 0;
};

// Page size choice and page navigation under a divider: a drop-down of sizes (10, 20, 50, 100,
// plus the current one when it is another), 116 wide, at one end; previous, the page buttons
// (gaps shown as "…") and next at the other. The two parts wrap onto two lines when narrow.
// Keys: "pageSizeSelector", "pagePrevious", "pageNext", "page-<n>", "pageGap".
class PaginationBar final : public QWidget
{
    Q_OBJECT

public:
    PaginationBar(std::function<void(int page)> onPage,
                  std::function<void(int pageSize)> onPageSize,
                  QWidget* parent = nullptr);

    // Shows `page` limited to 1 ... pageCount (a count below 1 counts as 1). The buttons already
    // shown are kept and pointed at their new pages; only a changed count of them builds or drops
    // any, and the same state again changes nothing.
    void setState(int page, int pageCount, int pageSize);
    [[nodiscard]] int shownPage() const { return m_page; }
    [[nodiscard]] int pageCount() const { return m_count; }
    // The page buttons as shown: numbers, with 0 for a gap.
    [[nodiscard]] QList<int> shownButtons() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows `sequence` (numbers, 0 for a gap) between the previous and next buttons.
    void showPageButtons(const QList<int>& sequence);

    QBoxLayout* m_row;
    PageSizeSelector* m_sizes;
    QWidget* m_navigation;
    QHBoxLayout* m_navigationLayout;
    ToolbarIconButton* m_previous;
    ToolbarIconButton* m_next;
    // Between previous and next: page buttons and gap labels, as `m_shown` lists them.
    QList<QWidget*> m_pageViews;
    QList<int> m_shown;
    std::function<void(int)> m_onPage;
    std::function<void(int)> m_onPageSize;
    int m_page = 1;
    int m_count = 1;
    int m_pageSize = 20;
    bool m_updating = false;
    bool m_stateSet = false;
};
