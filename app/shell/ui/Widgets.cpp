/*
 * Provides small helpers for making, colouring and clearing widgets, and two labels that cache
 * their text measurements. ElidedLabel keeps the full text apart from the shown one and cuts it
 * again when its size, text or font changes. WrappedLabel keeps heights by width. Both caches must
 * be dropped when the text or font changes, or layouts would work with old sizes.
 */
#include "shell/ui/Widgets.h"

#include "shell/ui/AppColors.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLayout>
#include <QResizeEvent>

QFrame* makeDivider(QWidget* parent, Qt::Orientation orientation)
{
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

QLabel* makeLabel(const QString& text, TextStyle style, QWidget* parent, int weight)
{
    auto* label = new QLabel(text, parent);
    applyTextStyle(label, style, weight);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // Three roles, because labels draw with WindowText, text inputs with Text and buttons with
    // ButtonText.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void setMuted(QLabel* label) { setTextColor(label, AppColors::of(label).muted); }

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
    , m_fullText(text)
{
    // Ignored lets a layout make the label narrower than its size hint, which is what leads to
    // cutting.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updateElision();
}

void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    // Has to come before updateElision(), which would otherwise compare the old text's width with
    // the label's.
    m_fullWidth.reset();
    updateElision();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, fontMetrics().height()); }

// Rounding can go down, 100.4 to 100; the 2 extra pixels make it 102, so a label given its hint is
// not cut.
QSize ElidedLabel::sizeHint() const { return QSize(qRound(fullWidth()) + 2, fontMetrics().height()); }

qreal ElidedLabel::fullWidth() const
{
    if (!m_fullWidth)
        m_fullWidth = QFontMetricsF(font()).horizontalAdvance(m_fullText);
    return *m_fullWidth;
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateElision();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_fullWidth.reset();
        updateElision();
    }
}

void ElidedLabel::updateElision()
{
    // Until a layout (or a caller) sizes the label its width means nothing: it shows everything.
    // A text that fits is shown as it is, without cutting it (which would shape it again).
    const bool cut = testAttribute(Qt::WA_Resized) && fullWidth() > width();
    const QString shown = cut ? fontMetrics().elidedText(m_fullText, Qt::ElideRight, width()) : m_fullText;
    // Setting a text makes QLabel ask for a new layout, so an unchanged one is not set again.
    if (shown != text())
        setText(shown);
    // The full text becomes the tooltip while it is cut, and the tooltip goes away once it fits.
    const QString tip = shown == m_fullText ? QString() : m_fullText;
    if (tip != toolTip())
        setToolTip(tip);
}

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    // QLabel::setText() is not virtual, so a new text is noticed here, by comparing it with the
    // one the heights belong to.
    if (text() != m_measuredText) {
        m_heights.clear();
        m_measuredText = text();
    }
    if (const auto known = m_heights.constFind(width); known != m_heights.constEnd())
        return *known;
    // The whole cache goes at once: the 17th different width empties it and becomes its first
    // entry.
    if (m_heights.size() >= 16) // a window dragged wider and narrower asks for many widths
        m_heights.clear();
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

void WrappedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
        m_heights.clear();
}

void clearLayout(QLayout* layout)
{
    // takeAt() hands the item over, so it is deleted below. For a nested layout the item is the
    // layout itself, which is why it is emptied first; a spacer matches neither branch and is just
    // deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}
