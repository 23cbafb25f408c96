/*
 * Paints a pill holding a status dot, the status's name and a bold count. The static label
 * supplies the translated name, which the status filter widgets use as well, so a changed wording
 * shows there too. sizeHint and paintEvent add up the same offsets separately and must be changed
 * together.
 */
#include "pos/ui/TableStatusChip.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/TextStyle.h"

#include <QPainter>

TableStatusChip::TableStatusChip(TableStatus status, int count, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_count(count)
{
    setObjectName(QStringLiteral("tableStatusChip"));
    setFont(textFont(TextStyle::labelLarge));
}

QString TableStatusChip::label(TableStatus status, bool turkish)
{
    // `reserved` leaves the switch for the return below it, which gives the function a result on
    // every path.
    switch (status) {
    case TableStatus::empty:
        return turkish ? QStringLiteral("Boş") : QStringLiteral("Available");
    case TableStatus::occupied:
        return turkish ? QStringLiteral("Dolu") : QStringLiteral("Occupied");
    case TableStatus::billRequested:
        return turkish ? QStringLiteral("Hesap İstendi") : QStringLiteral("Bill Requested");
    case TableStatus::reserved:
        break;
    }
    return turkish ? QStringLiteral("Rezerve") : QStringLiteral("Reserved");
}

QString TableStatusChip::text() const
{
    return label(m_status, AppLocalizations::of(this).isTurkish()) + QLatin1Char(' ') +
           QString::number(m_count);
}

QSize TableStatusChip::sizeHint() const
{
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    // From the left: 12 padding, 10 dot, 8 gap, the name, 8 gap, the count measured in bold, 14
    // padding. A name 60 wide and a count 9 wide make 121.
    const int width =
        12 + 10 + 8 +
        fontMetrics().horizontalAdvance(label(m_status, AppLocalizations::of(this).isTurkish())) + 8 +
        QFontMetrics(bold).horizontalAdvance(QString::number(m_count)) + 14;
    return QSize(width, 36);
}

void TableStatusChip::paintEvent(QPaintEvent*)
{
    const TableStatusColors& colors = AppColors::of(this).forStatus(m_status);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.foreground);
    // Centred by height: at 36 the dot's top is at 13.
    painter.drawEllipse(QRectF(12, (height() - 10) / 2.0, 10, 10));
    const QString name = label(m_status, AppLocalizations::of(this).isTurkish());
    painter.setPen(colors.foreground);
    painter.setFont(font());
    int x = 12 + 10 + 8;
    painter.drawText(QRect(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    // fontMetrics() measures the widget's regular font, the one the name was just drawn in, so the
    // count starts 8 after the name's end.
    x += fontMetrics().horizontalAdvance(name) + 8;
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(m_count));
}
