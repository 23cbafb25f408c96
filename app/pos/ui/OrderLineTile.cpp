/*
 * Shows one order line as a tile that stays an empty placeholder until it is needed.
 * `OrderLineLook::of` first turns the ticket data into finished texts, so the tile itself does no
 * pricing or formatting. Until `build` runs, the tile has no children and reports the height given
 * by `setPlaceHeight`; afterwards its layout decides the height. `build` reserves places in that
 * layout for the short texts and makes widgets for the rest, and `paintEvent` draws the texts at
 * the places' positions. Measuring and painting must use the same fonts and strings, which is why
 * both read `lineTileFonts`, `m_look` and `m_status`.
 */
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

// A kind that is neither gift nor waste reads as "Void", an unknown code included.
QString correctionLabel(const QString& kind, const AppLocalizations& l10n)
{
    if (kind == enumCode(TicketItemKind::gift))
        return l10n.pick(QStringLiteral("İkram"), QStringLiteral("Complimentary"));
    if (kind == enumCode(TicketItemKind::waste))
        return l10n.pick(QStringLiteral("Zayi"), QStringLiteral("Waste"));
    return l10n.pick(QStringLiteral("İptal"), QStringLiteral("Void"));
}

// The fonts of the tile's painted texts.
struct LineTileFonts
{
    QFont title = textFont(TextStyle::titleSmall);
    QFont unitPrice = textFont(TextStyle::bodySmall);
    QFont amount = textFont(TextStyle::titleSmall, QFont::Bold);
    QFont badge = textFont(TextStyle::labelSmall);
    QFont quantity = textFont(TextStyle::titleSmall);
};

// Made on the first call, when the application already exists, and then shared by all tiles.
const LineTileFonts& lineTileFonts()
{
    static const LineTileFonts fonts;
    return fonts;
}

// A place in the tile's layout that the tile paints: spaced by the layout as a label is (a plain
// spacer counts as empty and gets no spacing).
class PaintedPlace final : public QSpacerItem
{
public:
    using QSpacerItem::QSpacerItem;
    [[nodiscard]] bool isEmpty() const override { return false; }
};

// A place as large as a label of this text would ask for.
QSpacerItem* textPlace(const QFont& font, const QString& text, QSizePolicy::Policy horizontal)
{
    const QSize size = QFontMetrics(font).size(0, text);
    return new PaintedPlace(size.width(), size.height(), horizontal, QSizePolicy::Preferred);
}

// The badge's text inside its pill.
constexpr QMargins badgePadding(13, 2, 13, 2);

} // namespace

OrderLineLook OrderLineLook::of(const TicketSnapshot& snapshot,
                                const TicketItem& line,
                                const QList<const TicketItem*>& corrections,
                                const QString& name,
                                const MoneyFormatter& money,
                                const AppLocalizations& l10n)
{
    OrderLineLook look;
    // The unit price shown includes the modifiers: a price of 10000 with deltas of 500 and 250
    // gives 10750. The line's amount is not computed from it but taken from the snapshot's totals.
    Money unit(line.unitPrice);
    QStringList modifierNames;
    for (const TicketItemModifier& modifier : snapshot.modifiersByItem.value(line.id)) {
        unit = unit.plus(Money(modifier.priceDelta));
        modifierNames.append(modifier.nameSnapshot);
    }
    look.title = name;
    // A line "Tea" with the portion "Large" becomes "Tea (Large)"; without a portion name there
    // are no brackets.
    if (line.portionNameSnapshot && !line.portionNameSnapshot->isEmpty())
        look.title += QStringLiteral(" (") + *line.portionNameSnapshot + QLatin1Char(')');
    look.unitPrice = money.formatMoney(unit);
    look.amount = money.formatMoney(snapshot.totals.lineAmountByItem.value(line.id));
    look.modifiers = modifierNames.join(QStringLiteral(", "));
    if (line.note && !line.note->isEmpty())
        look.note = QStringLiteral("“") + *line.note + QStringLiteral("”");
    // One text for each correction: the label and quantity, then " · " and the reason if one was
    // given.
    for (const TicketItem* correction : corrections) {
        QString text = correctionLabel(correction->kind, l10n) + QStringLiteral(": ") +
                       Quantity(correction->quantity).toString();
        if (correction->voidReason && !correction->voidReason->isEmpty())
            text += QStringLiteral(" · ") + *correction->voidReason;
        look.corrections.append(text);
    }
    look.unsent = line.kitchenStatus == QLatin1String("NEW");
    // Quantities are stored in thousandths, so 3000 gives 3 units, and a fraction of a unit is
    // dropped. An unsent line fills `units` for the stepper; a sent one fills the `quantity` text
    // from the snapshot's effective quantity instead.
    if (look.unsent)
        look.units = static_cast<int>(line.quantity / 1000);
    else
        look.quantity = QStringLiteral("× ") + snapshot.effectiveQuantity(line).toString();
    return look;
}

// Packs what decides the tile's rows into one number, by which `OrderLineList` reuses heights. An
// unsent line with a note, no modifiers and two corrections gives 1 + 4 + 16 = 21. The number of
// corrections takes the highest bits because it has no upper limit here. A new optional row in
// `build` needs its own bit, or tiles with and without it would share one height.
int OrderLineLook::shape() const
{
    return int(unsent) | int(!modifiers.isEmpty()) << 1 | int(!note.isEmpty()) << 2 |
           int(corrections.size()) << 3;
}

OrderLineTile::OrderLineTile(OrderLineLook look,
                             std::function<void()> onTap,
                             std::function<void(int units)> onUnits,
                             QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_onTap(std::move(onTap))
    , m_onUnits(std::move(onUnits))
{
    // No layout or children are made here; `OrderLineList` calls `build` when the tile comes near
    // the view.
    setCursor(Qt::PointingHandCursor);
}

void OrderLineTile::setPlaceHeight(int height)
{
    if (height == m_placeHeight)
        return;
    m_placeHeight = height;
    // A built tile takes its size from its layout, so a new place height does not concern its
    // parent.
    if (!m_built)
        updateGeometry();
}

// Without a layout QWidget has no valid size to offer, so the place height stands in. The width of
// 0 leaves the width to the parent.
QSize OrderLineTile::sizeHint() const { return m_built ? QWidget::sizeHint() : QSize(0, m_placeHeight); }

QSize OrderLineTile::minimumSizeHint() const
{
    return m_built ? QWidget::minimumSizeHint() : QSize(0, m_placeHeight);
}

int OrderLineTile::heightAt(int width) const
{
    if (!m_built)
        return m_placeHeight;
    // Wrapped texts make the height depend on the width; a tile without them has the same height
    // at every width.
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

// Runs once; later calls return at once. The places belong to the layout, so the pointers kept for
// `paintEvent` last as long as it does.
void OrderLineTile::build()
{
    if (m_built)
        return;
    // Set first, so that a size asked for from here on comes from the layout and not from the
    // place height.
    m_built = true;
    // The texts are painted: read out from the tile (one not built yet is hidden).
    m_status = statusText();
    setAccessibleName(m_look.title);
    // An unsent line has no quantity text; trimming removes the space that joining leaves at the
    // end.
    setAccessibleDescription(QStringList{m_look.unitPrice, m_look.amount, m_status, m_look.quantity}
                                 .join(QLatin1Char(' '))
                                 .trimmed());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);

    // The title, unit price, amount, badge and quantity are painted in places the layout keeps
    // for them (labels of their own made every tile as dear to style and show as ten widgets).
    const LineTileFonts& fonts = lineTileFonts();
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    const int titleHeight = QFontMetrics(fonts.title).height();
    // The Ignored policy lets a long title shrink below its own width, so it cannot push the
    // amount out; `paintEvent` then shortens it. The 2 px make up for the fraction that int()
    // drops: a width of 80.6 asks for 82.
    m_title = new PaintedPlace(int(QFontMetricsF(fonts.title).horizontalAdvance(m_look.title)) + 2,
                               titleHeight, QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addItem(m_title);
    m_unitPrice = textPlace(fonts.unitPrice, m_look.unitPrice, QSizePolicy::Preferred);
    names->addItem(m_unitPrice);
    top->addLayout(names, 1);
    m_amount = textPlace(fonts.amount, m_look.amount, QSizePolicy::Preferred);
    top->addItem(m_amount);
    column->addLayout(top);

    // This row, the note and the corrections exist under the same conditions that `shape` encodes;
    // keep the two in step.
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
    const QSize statusSize = QFontMetrics(fonts.badge).size(0, m_status);
    // The place covers the whole pill: a text of 40 × 14 with the padding asks for 66 × 18.
    // `paintEvent` takes the same padding off again to place the text.
    m_badge = new PaintedPlace(statusSize.width() + badgePadding.left() + badgePadding.right(),
                               statusSize.height() + badgePadding.top() + badgePadding.bottom(),
                               QSizePolicy::Preferred, QSizePolicy::Preferred);
    bottom->addItem(m_badge);
    bottom->addStretch(1);
    // An unsent line gets a stepper to change its quantity, a sent one a painted text.
    // `paintEvent` tests `m_quantity` to tell them apart.
    if (m_look.unsent) {
        bottom->addWidget(new QuantityStepper(m_look.units, 1, std::nullopt, m_onUnits, this));
    } else {
        m_quantity = textPlace(fonts.quantity, m_look.quantity, QSizePolicy::Preferred);
        bottom->addItem(m_quantity);
    }
    column->addLayout(bottom);
    // `OrderLineList::place` measures the tile right after this call, so the style must already be
    // applied to it and its children.
    ensurePolished();
    updateGeometry();
    // Children made under a shown tile stay hidden until shown.
    if (isVisible()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
    }
}

QString OrderLineTile::statusText() const
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    return m_look.unsent ? l10n.pick(QStringLiteral("Yeni"), QStringLiteral("New"))
                         : l10n.pick(QStringLiteral("Gönderildi"), QStringLiteral("Sent"));
}

void OrderLineTile::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // The places drawn at below do not exist before `build`.
    if (!m_built)
        return;
    const LineTileFonts& fonts = lineTileFonts();
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    auto draw = [&painter](const QRect& place, const QFont& font, const QColor& colour,
                           const QString& shown) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, shown);
    };
    const QRect title = m_title->geometry();
    // The exact width is compared first, so a title that fits is drawn unchanged; one 120 px wide
    // in a place of 90 ends in an ellipsis.
    const QString shownTitle =
        QFontMetricsF(fonts.title).horizontalAdvance(m_look.title) > title.width()
            ? QFontMetrics(fonts.title).elidedText(m_look.title, Qt::ElideRight, title.width())
            : m_look.title;
    draw(title, fonts.title, text, shownTitle);
    draw(m_unitPrice->geometry(), fonts.unitPrice, AppColors::of(this).muted, m_look.unitPrice);
    // At the top of the row, as tall as its text (a layout gives a spacer the whole row).
    draw(QRect(m_amount->geometry().topLeft(), m_amount->sizeHint()), fonts.amount, text, m_look.amount);
    if (m_quantity)
        draw(m_quantity->geometry(), fonts.quantity, text, m_look.quantity);

    // "New" on the table colours of a bill request, "Sent" on those of a free table.
    const TableStatusColors colours =
        AppColors::of(this).forStatus(m_look.unsent ? TableStatus::billRequested : TableStatus::empty);
    const QRect pill = m_badge->geometry();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.fill);
    // Half the height gives round ends, up to a limit of 10: a pill 18 high gets 9, one 30 high
    // gets 10.
    const qreal radius = std::min(10.0, pill.height() / 2.0);
    painter.drawRoundedRect(QRectF(pill), radius, radius);
    painter.setFont(fonts.badge);
    // The pen was switched off for the pill, which has no outline; without a new one the text
    // would not appear.
    painter.setPen(colours.foreground);
    painter.drawText(pill.marginsRemoved(badgePadding), Qt::AlignLeft | Qt::AlignVCenter, m_status);
}

void OrderLineTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The release has to happen inside the tile, so pressing and then dragging off it cancels the
    // tap. An empty `m_onTap` makes the tile ignore taps.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
