/*
 * Draws a row of tabs and reports which one was clicked. A click passes the tab's value to
 * onChange and changes nothing here; the highlight moves when setSelected is called, which stores
 * the value and marks the matching tab. Each tab paints its own raised shape over the track that
 * the bar paints beneath.
 */
#include "reports/ui/ReportTabBar.h"

#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/TextStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// One tab: its label with 18 beside and 9 above and below, on the surface when selected.
class ReportTab final : public QAbstractButton
{
public:
    ReportTab(const QString& label, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(label);
        setFont(textFont(TextStyle::labelLarge));
        setCursor(Qt::PointingHandCursor);
        // Qt's checked state stays out of it: a click alone must not alter the look, which follows
        // m_selected.
        setCheckable(false);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    [[nodiscard]] bool isSelected() const { return m_selected; }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 36, metrics.height() + 18};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = AppTheme::of(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = box.height() / 2;
        if (m_selected) {
            // Elevation 1: a faint shadow under the raised tab.
            painter.setPen(Qt::NoPen);
            QColor shadow(0, 0, 0, 28);
            painter.setBrush(shadow);
            // The shadow goes first, one pixel lower, so the surface shape covers all but its
            // bottom edge.
            painter.drawRoundedRect(box.translated(0, 1), radius, radius);
            painter.setBrush(theme.surface());
            painter.drawRoundedRect(box, radius, radius);
        }
        painter.setPen(m_selected ? theme.primary() : theme.onSurface());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_selected = false;
};

} // namespace

ReportTabBar::ReportTabBar(const QList<std::pair<QString, QString>>& items,
                           const QString& selected,
                           std::function<void(const QString&)> onChange,
                           QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("reportTabBar"));
    auto* flow = new FlowLayout(this, 0, 4);
    flow->setContentsMargins(4, 4, 4, 4);
    for (const auto& [value, label] : items) {
        auto* tab = new ReportTab(label, this);
        tab->setObjectName(QStringLiteral("tab-") + value);
        // The init capture copies the value, as the loop's reference into items may be gone by the
        // time of a click.
        connect(tab, &QAbstractButton::clicked, this, [onChange, value = value] {
            if (onChange)
                onChange(value);
        });
        flow->addWidget(tab);
        m_tabs.append({value, tab});
    }
    setSelected(selected);
}

void ReportTabBar::setSelected(const QString& value)
{
    m_selected = value;
    // The cast holds because the constructor puts only ReportTab objects in m_tabs. A value no tab
    // has leaves all of them unselected.
    for (const auto& [each, tab] : m_tabs)
        static_cast<ReportTab*>(tab)->setSelected(each == value);
}

void ReportTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::of(this).subtleSurface);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height gives fully round ends to a single line of tabs; a wrapped track 80 high
    // would get 39.5 and is held at 22.
    const qreal radius = std::min<qreal>(track.height() / 2, 22);
    painter.drawRoundedRect(track, radius, radius);
}
