#include "pos/ui/OrderLineTile.h"

#include "core/enums/EnumCodes.h"
#include "core/enums/TableStatus.h"
#include "core/enums/TicketItemKind.h"
#include "core/money/MoneyFormatter.h"
#include "pos/ui/QuantityStepper.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString correctionLabel(const QString& kind, const AppLocalizations& l10n)
{
    if (kind == enumCode(TicketItemKind::gift))
        return l10n.pick(QStringLiteral("İkram"), QStringLiteral("Complimentary"));
    if (kind == enumCode(TicketItemKind::waste))
        return l10n.pick(QStringLiteral("Zayi"), QStringLiteral("Waste"));
    return l10n.pick(QStringLiteral("İptal"), QStringLiteral("Void"));
}

// A label on a pill of its own colour, painted: a style sheet of its own would make every line
// tile polish and lay out under a style of its own.
class LineStatusBadge final : public QLabel
{
public:
    LineStatusBadge(const QString& text, const QColor& fill, QWidget* parent)
        : QLabel(text, parent)
        , m_fill(fill)
    {
        setContentsMargins(13, 2, 13, 2);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_fill);
            const qreal radius = std::min(10.0, height() / 2.0);
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

// "New" on the table colours of a bill request, "Sent" on those of a free table.
QLabel* statusBadge(bool unsent, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const TableStatusColors colours =
        AppColors::of(parent).forStatus(unsent ? TableStatus::billRequested : TableStatus::empty);
    auto* badge =
        new LineStatusBadge(unsent ? l10n.pick(QStringLiteral("Yeni"), QStringLiteral("New"))
                                   : l10n.pick(QStringLiteral("Gönderildi"), QStringLiteral("Sent")),
                            colours.fill, parent);
    badge->setObjectName(QStringLiteral("line-status"));
    applyTextStyle(badge, TextStyle::labelSmall);
    setTextColor(badge, colours.foreground);
    return badge;
}

} // namespace

OrderLineLook OrderLineLook::of(const TicketSnapshot& snapshot,
                                const TicketItem& line,
                                const QList<const TicketItem*>& corrections,
                                const QString& name,
                                const MoneyFormatter& money,
                                const AppLocalizations& l10n)
{
    OrderLineLook look;
    Money unit(line.unitPrice);
    QStringList modifierNames;
    for (const TicketItemModifier& modifier : snapshot.modifiersByItem.value(line.id)) {
        unit = unit.plus(Money(modifier.priceDelta));
        modifierNames.append(modifier.nameSnapshot);
    }
    look.title = name;
    if (line.portionNameSnapshot && !line.portionNameSnapshot->isEmpty())
        look.title += QStringLiteral(" (") + *line.portionNameSnapshot + QLatin1Char(')');
    look.unitPrice = money.formatMoney(unit);
    look.amount = money.formatMoney(snapshot.totals.lineAmountByItem.value(line.id));
    look.modifiers = modifierNames.join(QStringLiteral(", "));
    if (line.note && !line.note->isEmpty())
        look.note = QStringLiteral("“") + *line.note + QStringLiteral("”");
    for (const TicketItem* correction : corrections) {
        QString text = correctionLabel(correction->kind, l10n) + QStringLiteral(": ") +
                       Quantity(correction->quantity).toString();
        if (correction->voidReason && !correction->voidReason->isEmpty())
            text += QStringLiteral(" · ") + *correction->voidReason;
        look.corrections.append(text);
    }
    look.unsent = line.kitchenStatus == QLatin1String("NEW");
    if (look.unsent)
        look.units = static_cast<int>(line.quantity / 1000);
    else
        look.quantity = QStringLiteral("× ") + snapshot.effectiveQuantity(line).toString();
    return look;
}

int OrderLineLook::shape() const
{
    return int(unsent) | int(!modifiers.isEmpty()) << 1 | int(!note.isEmpty()) << 2 |
           int(corrections.size()) << 3;
}

OrderLineTile::OrderLineTile(OrderLineLook look,
                             std::function<void()> onTap,
                             std::function<void(int units)> onUnits,
                             QWidget* parent)
    : QFrame(parent)
    , m_look(std::move(look))
    , m_onTap(std::move(onTap))
    , m_onUnits(std::move(onUnits))
{
    setCursor(Qt::PointingHandCursor);
    // Read out as well before the tile is built.
    setAccessibleName(m_look.title);
    setAccessibleDescription(m_look.amount);
}

void OrderLineTile::setPlaceHeight(int height)
{
    if (height == m_placeHeight)
        return;
    m_placeHeight = height;
    if (!m_built)
        updateGeometry();
}

QSize OrderLineTile::sizeHint() const { return m_built ? QFrame::sizeHint() : QSize(0, m_placeHeight); }

QSize OrderLineTile::minimumSizeHint() const
{
    return m_built ? QFrame::minimumSizeHint() : QSize(0, m_placeHeight);
}

int OrderLineTile::heightAt(int width) const
{
    if (!m_built)
        return m_placeHeight;
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

void OrderLineTile::build()
{
    if (m_built)
        return;
    m_built = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* titleLabel = new ElidedLabel(m_look.title, this);
    applyTextStyle(titleLabel, TextStyle::titleSmall);
    names->addWidget(titleLabel);
    QLabel* unitLabel = makeLabel(m_look.unitPrice, TextStyle::bodySmall, this);
    setMuted(unitLabel);
    names->addWidget(unitLabel);
    top->addLayout(names, 1);
    QLabel* amount = makeLabel(m_look.amount, TextStyle::titleSmall, this, QFont::Bold);
    amount->setObjectName(QStringLiteral("line-amount"));
    top->addWidget(amount, 0, Qt::AlignTop);
    column->addLayout(top);

    if (!m_look.modifiers.isEmpty()) {
        auto* label = new WrappedLabel(m_look.modifiers, this);
        applyTextStyle(label, TextStyle::bodySmall);
        column->addWidget(label);
    }
    if (!m_look.note.isEmpty()) {
        auto* note = new WrappedLabel(m_look.note, this);
        QFont font = textFont(TextStyle::bodySmall);
        font.setItalic(true);
        note->setFont(font);
        column->addWidget(note);
    }
    const QColor error = AppTheme::of(this).error();
    for (const QString& text : std::as_const(m_look.corrections)) {
        QLabel* row = makeLabel(text, TextStyle::bodySmall, this);
        row->setObjectName(QStringLiteral("line-correction"));
        setTextColor(row, error);
        column->addWidget(row);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statusBadge(m_look.unsent, this));
    bottom->addStretch(1);
    if (m_look.unsent) {
        bottom->addWidget(new QuantityStepper(m_look.units, 1, std::nullopt, m_onUnits, this));
    } else {
        QLabel* quantity = makeLabel(m_look.quantity, TextStyle::titleSmall, this);
        quantity->setObjectName(QStringLiteral("line-quantity"));
        bottom->addWidget(quantity);
    }
    column->addLayout(bottom);
    ensurePolished();
    updateGeometry();
    // Children made under a shown tile stay hidden until shown.
    if (isVisible()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
    }
}

void OrderLineTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
