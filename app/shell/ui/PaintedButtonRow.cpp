/*
 * Lays out a set of button rectangles and handles mouse, keyboard and focus for them, leaving the
 * drawing to a derived class. setButtons supplies keys and sizes, arrange turns the sizes into
 * m_frames, and painting and hit testing both read those frames, so they agree on where a button
 * is. Mouse, Enter and Space end in pressButton, which emits clicked.
 */
#include "shell/ui/PaintedButtonRow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

PaintedButtonRow::PaintedButtonRow(Lines lines, QMargins margins, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_lines(lines)
    , m_margins(margins)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred,
                       lines == Lines::one ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Lets a parent layout ask heightForWidth, since a wrapped row grows taller as it gets
    // narrower.
    policy.setHeightForWidth(lines == Lines::wrapped);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    installPaintedButtonsAccessibility();
}

void PaintedButtonRow::setButtons(QStringList keys, QList<QSize> sizes)
{
    // Keys and sizes must be equally long: buttonCount follows the keys, while the frames follow
    // the sizes.
    m_keys = std::move(keys);
    m_sizes = std::move(sizes);
    m_pressed = -1;
    // A focus past the new end moves to the last button, and an empty row gives -1, the value for
    // no focus.
    m_focus = std::min(m_focus, m_keys.size() - 1);
    m_frames = arrange(width(), nullptr);
    updateGeometry();
    update();
}

// At width 200 with no margins and spacing 8, buttons of 90x30, 90x40 and 60x30 give two rows. The
// second ends at 188 and fits, the third would end at 256 and wraps to y = 48. The first is then
// centred at y = 5, and the height is 48 + 30 = 78.
QList<QRect> PaintedButtonRow::arrange(int width, int* height) const
{
    // As a `FlowLayout` places widgets of these sizes (rows start at the left, buttons centred in
    // their row's height), or all on one line.
    const int right = width - m_margins.right();
    QList<QRect> frames;
    frames.reserve(m_sizes.size());
    qsizetype rowStart = 0;
    int x = m_margins.left();
    int y = m_margins.top();
    int rowHeight = 0;
    auto closeRow = [&](qsizetype end) {
        for (qsizetype i = rowStart; i < end; ++i)
            frames[i].moveTop(y + (rowHeight - frames[i].height()) / 2);
    };
    for (qsizetype i = 0; i < m_sizes.size(); ++i) {
        const QSize size = m_sizes[i];
        // The first button of a row never wraps, so one wider than the space gets a row to itself,
        // cut to the available width below, instead of leaving an empty row before it.
        if (m_lines == Lines::wrapped && i > rowStart && x + size.width() > right) {
            closeRow(i);
            y += rowHeight + m_spacing;
            x = m_margins.left();
            rowStart = i;
            rowHeight = 0;
        }
        const int shown =
            m_lines == Lines::wrapped ? std::min(size.width(), right - m_margins.left()) : size.width();
        frames.append(QRect(QPoint(x, y), QSize(shown, size.height())));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + m_spacing;
    }
    // The loop closes a row only when the next one begins, so the last row is still uncentred
    // here.
    closeRow(m_sizes.size());
    if (height)
        *height = (m_sizes.isEmpty() ? m_margins.top() : y + rowHeight) + m_margins.bottom();
    return frames;
}

// An index out of range gives an empty rectangle, which contains no point.
QRect PaintedButtonRow::buttonRect(qsizetype index) const { return m_frames.value(index); }

int PaintedButtonRow::heightForWidth(int width) const
{
    int height = 0;
    (void)arrange(width, &height);
    return height;
}

QSize PaintedButtonRow::sizeHint() const
{
    // One line of everything, as a `FlowLayout` would like it.
    int width = 0;
    int height = 0;
    for (const QSize& size : m_sizes) {
        width += size.width();
        height = std::max(height, size.height());
    }
    width += std::max<qsizetype>(0, m_sizes.size() - 1) * m_spacing;
    return {width + m_margins.left() + m_margins.right(), height + m_margins.top() + m_margins.bottom()};
}

QSize PaintedButtonRow::minimumSizeHint() const
{
    if (m_lines == Lines::one)
        return sizeHint();
    QSize widest;
    for (const QSize& size : m_sizes)
        widest = widest.expandedTo(size);
    return widest.grownBy(m_margins);
}

void PaintedButtonRow::pressButton(qsizetype index)
{
    if (index >= 0 && index < m_keys.size())
        emit clicked(index);
}

void PaintedButtonRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Comes before the buttons so that they are drawn over it.
    paintUnder(painter, event->region());
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        if (event->region().intersects(m_frames[i]))
            paintButton(painter, i, m_frames[i], i == m_pressed);
    }
}

void PaintedButtonRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_frames = arrange(width(), nullptr);
}

void PaintedButtonRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = buttonAt(event->position().toPoint());
    if (m_pressed >= 0)
        update(m_frames[m_pressed]);
}

void PaintedButtonRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the click goes out, because a handler may call setButtons. For the same
    // reason pressButton comes last and no frame is read after it.
    const qsizetype pressed = std::exchange(m_pressed, -1);
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
    update(m_frames[pressed]);
    if (buttonAt(event->position().toPoint()) == pressed)
        pressButton(pressed);
}

void PaintedButtonRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focus >= 0) {
            pressButton(m_focus);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void PaintedButtonRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Reached backwards the row starts from its last button, as a row of widgets would.
    if (event->reason() == Qt::BacktabFocusReason)
        m_focus = m_keys.size() - 1;
    else if (event->reason() == Qt::TabFocusReason || m_focus < 0)
        m_focus = m_keys.isEmpty() ? -1 : 0;
}

bool PaintedButtonRow::focusNextPrevChild(bool next)
{
    // Tab walks the buttons first, then leaves the row.
    const qsizetype to = m_focus + (next ? 1 : -1);
    // Returning true keeps the focus in this widget. With three buttons, Tab on index 2 gives 3
    // and Backtab on index 0 gives -1; both go to the base class, which moves the focus on.
    if (hasFocus() && m_focus >= 0 && to >= 0 && to < m_keys.size()) {
        m_focus = to;
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}
