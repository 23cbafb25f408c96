/*
 * Paints a whole table in one widget, from data handed over at construction. rowHeight is the one
 * measure shared by the size hints and paintEvent, so the painted lines fill exactly the height
 * asked for, and a repaint draws the header and just the rows near the exposed area.
 * buildReportTable swaps in an empty state when there are no rows.
 */
#include "reports/ui/ReportTableView.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/TextStyle.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int inset = 16;
constexpr int cellPadX = 4;
constexpr int cellPadY = 10;

} // namespace

ReportTableView::ReportTableView(ReportTableData data, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("reportTable"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int ReportTableView::rowHeight() const
{
    return QFontMetrics(textFont(TextStyle::bodyMedium)).height() + 2 * cellPadY;
}

QSize ReportTableView::sizeHint() const
{
    // The header counts as a line, and the extra pixel holds the last divider: 3 rows of 37 give 4
    // * 37 + 1 = 149, with that divider at y 148.
    return {2 * inset + 80 * int(m_data.headers.size()), rowHeight() * int(m_data.rows.size() + 1) + 1};
}

QSize ReportTableView::minimumSizeHint() const
{
    return {2 * inset + 40 * int(m_data.headers.size()), sizeHint().height()};
}

void ReportTableView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const AppTheme theme = AppTheme::of(this);
    const AppColors& colors = theme.colors();
    const int columns = int(m_data.headers.size());
    // Leaves before the width is divided by the column count.
    if (columns == 0)
        return;
    const qreal columnWidth = qreal(width() - 2 * inset) / columns;
    const int height = rowHeight();
    const auto drawRow = [&](int top, const QStringList& cells, const QFont& font, const QColor& colour) {
        painter.setFont(font);
        painter.setPen(colour);
        const QFontMetrics metrics(font);
        // A row shorter than the header leaves its last cells blank; cells beyond the header's
        // count are dropped.
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            const QRectF cell(inset + c * columnWidth + cellPadX, top, columnWidth - 2 * cellPadX, height);
            const Qt::Alignment align =
                (m_data.numericColumns.contains(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(cell, int(align),
                             metrics.elidedText(cells[c], Qt::ElideRight, int(cell.width())));
        }
    };
    const int firstRow = std::max(0, event->rect().top() / height - 1);
    const int lastRow = std::min(int(m_data.rows.size()), event->rect().bottom() / height + 1);
    drawRow(0, m_data.headers, textFont(TextStyle::labelMedium), colors.muted);
    QColor divider = theme.outlineVariant();
    painter.fillRect(QRect(inset, height, width() - 2 * inset, 1), divider);
    divider.setAlphaF(divider.alphaF() * 0.5);
    const QFont body = textFont(TextStyle::bodyMedium);
    // Row r starts at height * (r + 1), below the header, and its divider falls on the first pixel
    // of the next line, so the loop begins one row early. With lines of 37 and y 370 to 739
    // exposed, firstRow is 9 and lastRow 20, and rows 8 to 19 are painted.
    for (int r = std::max(0, firstRow - 1); r < lastRow; ++r) {
        const int top = height * (r + 1);
        drawRow(top, m_data.rows[r], body, theme.onSurface());
        painter.fillRect(QRect(inset, top + height, width() - 2 * inset, 1), divider);
    }
}

QWidget* buildReportTable(ReportTableData data, QWidget* parent)
{
    if (data.rows.isEmpty()) {
        const AppLocalizations l10n = AppLocalizations::of(parent);
        auto* empty = new EmptyState(
            AppIcon::reports,
            l10n.pick(QStringLiteral("Bu aralıkta satış yok"), QStringLiteral("No sales in this range")),
            QString(), nullptr, parent);
        empty->setObjectName(QStringLiteral("reportTableEmpty"));
        return empty;
    }
    return new ReportTableView(std::move(data), parent);
}
