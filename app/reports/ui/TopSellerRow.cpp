/*
 * Measures and paints one row by hand, without child widgets. The constructor turns the rank into
 * text and keeps the four strings; sizeHint and paintEvent then measure them with the same font
 * helpers and the same gap. A font changed in one helper therefore changes both the wanted size
 * and the drawing, while a font named directly in one of the two would let them drift apart.
 */
#include "reports/ui/TopSellerRow.h"

#include "shell/ui/AppColors.h"
#include "shell/ui/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int rankBadgeSide = 28;

QFont rankFont() { return textFont(TextStyle::labelMedium, 700); }
QFont productNameFont() { return textFont(TextStyle::bodyMedium); }
QFont soldFont() { return textFont(TextStyle::bodySmall); }
QFont amountFont() { return textFont(TextStyle::bodyMedium, 600); }

} // namespace

TopSellerRow::TopSellerRow(int rank,
                           QString name,
                           QString sold,
                           QString amount,
                           const QColor& badge,
                           QWidget* parent)
    : QWidget(parent)
    , m_rank(QString::number(rank))
    , m_name(std::move(name))
    , m_sold(std::move(sold))
    , m_amount(std::move(amount))
    , m_badge(badge)
{
    // The texts are painted, so there are no child labels for a screen reader to find; this joined
    // name, such as "1. Tea, 12, 340", stands in for them.
    setAccessibleName(m_rank + QStringLiteral(". ") + m_name + QStringLiteral(", ") + m_sold +
                      QStringLiteral(", ") + m_amount);
}

int TopSellerRow::gap() const
{
    return style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
}

QSize TopSellerRow::sizeHint() const
{
    const QFontMetrics name(productNameFont());
    const QFontMetrics sold(soldFont());
    const QFontMetrics amount(amountFont());
    const int texts = std::max(name.horizontalAdvance(m_name), sold.horizontalAdvance(m_sold));
    // With a gap of 6, texts of 80 and 50 and an amount of 40, the width is 28 + 6 + 80 + 6 + 40 =
    // 160.
    return {rankBadgeSide + gap() + texts + gap() + amount.horizontalAdvance(m_amount),
            std::max(rankBadgeSide, name.height() + sold.height())};
}

void TopSellerRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);

    const QRectF badge(0, (height() - rankBadgeSide) / 2, rankBadgeSide, rankBadgeSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_badge);
    painter.drawEllipse(badge);
    // The pen was off so that the badge has no outline; text is drawn with the pen, so it has to
    // come back first.
    painter.setPen(text);
    painter.setFont(rankFont());
    painter.drawText(badge, Qt::AlignCenter, m_rank);

    const QFontMetrics amountMetrics(amountFont());
    // The amount takes its full width before the name is measured, so in a narrow row the name and
    // sold text are shortened and the amount is not.
    const int amountWidth = amountMetrics.horizontalAdvance(m_amount);
    painter.setFont(amountFont());
    painter.drawText(QRect(width() - amountWidth, 0, amountWidth, height()),
                     Qt::AlignRight | Qt::AlignVCenter, m_amount);

    const int left = rankBadgeSide + gap();
    // At width 160 with a gap of 6 and an amount of 40 this leaves 160 - 40 - 6 - 34 = 80. At
    // width 70 it would be -10, which becomes 0.
    const int textWidth = std::max(0, width() - amountWidth - gap() - left);
    const QFontMetrics nameMetrics(productNameFont());
    const QFontMetrics soldMetrics(soldFont());
    // Centres the two lines as one block, next to the badge, which is centred the same way.
    const int top = (height() - nameMetrics.height() - soldMetrics.height()) / 2;
    painter.setFont(productNameFont());
    painter.drawText(QRect(left, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_name, Qt::ElideRight, textWidth));
    // Set after the name is drawn, since the colour applies to whatever is painted next.
    painter.setPen(AppColors::of(this).muted);
    painter.setFont(soldFont());
    painter.drawText(QRect(left, top + nameMetrics.height(), textWidth, soldMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     soldMetrics.elidedText(m_sold, Qt::ElideRight, textWidth));
}
