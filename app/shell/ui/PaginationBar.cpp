/*
 * Shows the shown page, its neighbours and the page size, and turns presses into requests. A press
 * on an arrow or number, or a picked size, goes out through the callbacks given to the constructor
 * and changes nothing here by itself. The bar moves on once its owner answers with setState, which
 * limits the values and then refreshes the size field, the arrows and the number buttons in turn.
 * Number buttons and gap labels are matched to the new sequence by position, so paging mostly
 * relabels existing widgets.
 */
#include "shell/ui/PaginationBar.h"

#include "core/lists/PageButtons.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

PageNumberButton::PageNumberButton(int number, bool selected, QWidget* parent)
    : QAbstractButton(parent)
{
    setFont(textFont(TextStyle::labelLarge));
    setFixedSize(44, 40);
    setCursor(Qt::PointingHandCursor);
    setPage(number, selected);
}

void PageNumberButton::setPage(int number, bool selected)
{
    // A new button holds 0 and false, and 0 stands for a gap in the sequences, so the
    // constructor's call with a page number gets past this check and sets the key and text.
    if (number == m_number && selected == m_selected)
        return;
    m_number = number;
    m_selected = selected;
    setObjectName(QStringLiteral("page-%1").arg(number));
    setText(QString::number(number));
    update();
}

void PageNumberButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(2, 0, 40, 40);
    if (m_selected || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? theme.primary() : theme.outlineVariant());
        painter.drawRoundedRect(area, 12, 12);
    }
    painter.setPen(m_selected ? theme.onPrimary() : theme.onSurface());
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter, text());
}

PageSizeSelector::PageSizeSelector(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("pageSizeSelector"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &PageSizeSelector::openMenu);
}

void PageSizeSelector::setChoices(const QList<int>& sizes, int current)
{
    m_sizes = sizes;
    m_current = current;
    // The number is only painted, never set as the button's text, so assistive tools get it as the
    // name.
    setAccessibleName(QString::number(current));
    update();
}

QSize PageSizeSelector::sizeHint() const
{
    // As the filled input fields: 8 px above and below the text inside a 2 px border.
    return QSize(116, fontMetrics().height() + 2 * 8 + 2 * 2);
}

void PageSizeSelector::openMenu()
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu lives on the heap and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int size : m_sizes) {
        QAction* action = menu->addAction(QString::number(size));
        action->setObjectName(QStringLiteral("pageSize-%1").arg(size));
        action->setCheckable(true);
        action->setChecked(size == m_current);
        // The tick is not moved here: m_current changes only through setChoices. Choosing the
        // ticked entry emits as well, with the size already shown.
        connect(action, &QAction::triggered, this, [this, size] { emit picked(size); });
    }
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void PageSizeSelector::keyPressEvent(QKeyEvent* event)
{
    // With sizes 10, 20, 50, 100 and 20 shown, Down goes from index 1 to 2 and emits 50, and Up
    // emits 10. At 100, Down would reach index 4, so the key is swallowed and nothing is emitted.
    // A current size that is not in the list leaves nothing to step from, and the key goes to the
    // base class.
    const qsizetype at = m_sizes.indexOf(m_current);
    const qsizetype step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step == 0 || at < 0) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    if (at + step >= 0 && at + step < m_sizes.size())
        emit picked(m_sizes[at + step]);
}

void PageSizeSelector::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void PageSizeSelector::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void PageSizeSelector::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(theme.primary(), 2) : QPen(Qt::NoPen));
    painter.setBrush(theme.surfaceHigh());
    // The 2 px pen is centred on the outline, so pulling the rectangle in by 1 keeps the whole
    // border inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    // The text 12 px inside the border, the arrow centred in the last 28 px.
    constexpr int arrowArea = 28;
    constexpr int arrowSize = 18;
    painter.setPen(theme.onSurface());
    painter.setFont(font());
    painter.drawText(rect().adjusted(2 + 12, 0, -arrowArea, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(m_current));
    const QPixmap arrow =
        namedIconPixmap(QStringLiteral("expand_more"), theme.onSurface(), arrowSize, devicePixelRatioF());
    // At the bar's width of 116 the arrow starts at 116 - 28 + 5 = 93, which leaves 5 px on either
    // side of it.
    painter.drawPixmap(
        QPointF(width() - arrowArea + (arrowArea - arrowSize) / 2.0, (height() - arrowSize) / 2.0), arrow);
}

ToolbarIconButton::ToolbarIconButton(const QIcon& icon, std::function<void()> onPress, QWidget* parent)
    : IconButton(parent)
{
    setIcon(icon);
    setIconSize(QSize(22, 22));
    setEnabled(bool(onPress));
    if (onPress)
        connect(this, &QAbstractButton::clicked, this, [onPress] { onPress(); });
}

PaginationBar::PaginationBar(std::function<void(int)> onPage,
                             std::function<void(int)> onPageSize,
                             QWidget* parent)
    : QWidget(parent)
    , m_sizes(new PageSizeSelector(this))
    , m_navigation(new QWidget(this))
    , m_navigationLayout(new QHBoxLayout(m_navigation))
    , m_onPage(std::move(onPage))
    , m_onPageSize(std::move(onPageSize))
{
    setObjectName(QStringLiteral("paginationBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(makeDivider(this));
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setContentsMargins(16, 16, 16, 16);
    m_row->setSpacing(12);
    m_sizes->setObjectName(QStringLiteral("pageSizeSelector"));
    m_sizes->setFixedWidth(116);
    m_row->addWidget(m_sizes, 0, Qt::AlignVCenter);
    m_row->addStretch();
    m_navigationLayout->setContentsMargins(0, 0, 0, 0);
    m_navigationLayout->setSpacing(0);
    const QColor iconColor = AppTheme::of(this).onSurface();
    // The page they go to is read when pressed: the buttons stay while the pages change.
    m_previous = new ToolbarIconButton(
        appIcon(AppIcon::chevronLeft, iconColor), [this] { m_onPage(m_page - 1); }, m_navigation);
    m_previous->setObjectName(QStringLiteral("pagePrevious"));
    m_next = new ToolbarIconButton(
        appIcon(AppIcon::chevronRight, iconColor), [this] { m_onPage(m_page + 1); }, m_navigation);
    m_next->setObjectName(QStringLiteral("pageNext"));
    m_navigationLayout->addWidget(m_previous);
    m_navigationLayout->addWidget(m_next);
    m_row->addWidget(m_navigation, 0, Qt::AlignVCenter);
    outer->addLayout(m_row);
    connect(m_sizes, &PageSizeSelector::picked, this, [this](int size) {
        if (!m_updating && m_onPageSize)
            m_onPageSize(size);
    });
    // Has to come last, since it uses the arrows and the size field made above. It gets through
    // although these values equal the members' defaults, because m_stateSet is still false.
    setState(1, 1, 20);
}

void PaginationBar::setState(int page, int pageCount, int pageSize)
{
    // The count is raised to 1 first because std::clamp needs its lower bound not above the upper
    // one. Page 9 of 0 pages becomes page 1 of 1, with both arrows disabled.
    const int count = std::max(1, pageCount);
    const int shown = std::clamp(page, 1, count);
    if (m_stateSet && count == m_count && shown == m_page && pageSize == m_pageSize)
        return;
    const bool newSizes = !m_stateSet || pageSize != m_pageSize;
    m_stateSet = true;
    m_count = count;
    m_page = shown;
    m_pageSize = pageSize;

    if (newSizes) {
        m_updating = true;
        m_sizes->setChoices(pageSizeChoices(pageSize), pageSize);
        m_updating = false;
    }
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_count);
    // Must follow the assignment of m_page, which decides the button drawn as selected.
    showPageButtons(pageButtonSequence(m_page, m_count));
}

// m_pageViews and m_shown run in parallel: a view is a PageNumberButton exactly where m_shown
// holds a number, and a label where it holds 0. The static_casts below depend on that. When the
// sequence is unchanged, only the selection can have moved, so no view is built or dropped.
void PaginationBar::showPageButtons(const QList<int>& sequence)
{
    if (sequence == m_shown) {
        for (qsizetype i = 0; i < sequence.size(); ++i) {
            if (sequence[i] != 0)
                static_cast<PageNumberButton*>(m_pageViews[i])->setPage(sequence[i], sequence[i] == m_page);
        }
        return;
    }
    // A view of the wrong kind, or one too many, goes; the pressed button may be among them, so
    // it is deleted once its click has been handled.
    const auto drop = [this](QWidget* view) {
        // Leaving the layout at once keeps the positions used by insertWidget right, and hiding
        // keeps the view off the screen until its deferred deletion.
        m_navigationLayout->removeWidget(view);
        view->hide();
        view->deleteLater();
    };
    // From 1, 2, 3, gap, 9 to 1, gap, 4, 5, 6, gap, 9: positions 0, 2 and 4 keep their buttons (3
    // becomes 4, 9 becomes 6), positions 1 and 3 change kind and are replaced, and the last two
    // are appended.
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const bool gap = sequence[i] == 0;
        if (i < m_pageViews.size() && (m_shown[i] == 0) == gap) {
            if (!gap)
                static_cast<PageNumberButton*>(m_pageViews[i])->setPage(sequence[i], sequence[i] == m_page);
            continue;
        }
        QWidget* view = nullptr;
        if (gap) {
            auto* label = makeLabel(QStringLiteral("…"), TextStyle::labelLarge, m_navigation);
            label->setObjectName(QStringLiteral("pageGap"));
            label->setContentsMargins(4, 0, 4, 0);
            view = label;
        } else {
            auto* button = new PageNumberButton(sequence[i], sequence[i] == m_page, m_navigation);
            // The number is read at the click, because setPage may have pointed this button at
            // another page since it was made.
            connect(button, &QAbstractButton::clicked, this, [this, button] { m_onPage(button->number()); });
            view = button;
        }
        if (i < m_pageViews.size()) {
            drop(m_pageViews[i]);
            m_pageViews[i] = view;
        } else {
            m_pageViews.append(view);
        }
        // After the previous button and the views before this one.
        m_navigationLayout->insertWidget(int(i) + 1, view);
    }
    while (m_pageViews.size() > sequence.size())
        drop(m_pageViews.takeLast());
    // Stored only now, because the loop compares against the old sequence to learn what kind each
    // existing view is.
    m_shown = sequence;
}

QList<int> PaginationBar::shownButtons() const { return pageButtonSequence(m_page, m_count); }

void PaginationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The two parts sit at the two ends while they fit on one line, else one above the other.
    const int needed = 16 + m_sizes->width() + 12 + m_navigation->sizeHint().width() + 16;
    m_row->setDirection(event->size().width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_row->setSpacing(event->size().width() >= needed ? 12 : 8);
}
