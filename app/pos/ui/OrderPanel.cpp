#include "pos/ui/OrderPanel.h"

#include "core/enums/EnumCodes.h"
#include "core/enums/TableStatus.h"
#include "core/enums/TicketItemKind.h"
#include "pos/ui/QuantityStepper.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppColors.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A line of the list; a press opens its item actions.
class LineTile final : public QFrame
{
public:
    LineTile(std::function<void()> onTap, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QPushButton* panelButton(const QString& key, const char* variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(key);
    button->setProperty("variant", variant);
    button->setMinimumWidth(0);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QString correctionLabel(const QString& kind, const AppLocalizations& l10n)
{
    if (kind == enumCode(TicketItemKind::gift))
        return l10n.pick(QStringLiteral("İkram"), QStringLiteral("Complimentary"));
    if (kind == enumCode(TicketItemKind::waste))
        return l10n.pick(QStringLiteral("Zayi"), QStringLiteral("Waste"));
    return l10n.pick(QStringLiteral("İptal"), QStringLiteral("Void"));
}

// "New" on the table colours of a bill request, "Sent" on those of a free table.
QLabel* statusBadge(bool unsent, QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const TableStatusColors colours =
        AppColors::of(parent).forStatus(unsent ? TableStatus::billRequested : TableStatus::empty);
    auto* badge = new QLabel(unsent ? l10n.pick(QStringLiteral("Yeni"), QStringLiteral("New"))
                                    : l10n.pick(QStringLiteral("Gönderildi"), QStringLiteral("Sent")),
                             parent);
    badge->setObjectName(QStringLiteral("line-status"));
    applyTextStyle(badge, TextStyle::labelSmall);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 10px;")
                             .arg(colours.fill.name(QColor::HexArgb), colours.foreground.name()));
    return badge;
}

} // namespace

OrderPanel::OrderPanel(OrderPanelActions actions, QWidget* parent)
    : QFrame(parent)
    , m_actions(std::move(actions))
    , m_money(MoneyFormatter::forLocale(AppLocalizations::of(parent).locale()))
{
    setObjectName(QStringLiteral("orderPanel"));
    setProperty("card", true);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(l10n.pick(QStringLiteral("Mevcut Sipariş"), QStringLiteral("Current Order")),
                                TextStyle::titleLarge, this, QFont::Bold),
                      1);
    m_discount = panelButton(QStringLiteral("order-discount"), "text", this);
    m_discount->setText(l10n.pick(QStringLiteral("İndirim"), QStringLiteral("Discount")));
    m_discount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_discount, &QPushButton::clicked, this, [this] {
        if (m_actions.onDiscount)
            m_actions.onDiscount();
    });
    header->addWidget(m_discount);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("order-lines"));
    m_lines = new QVBoxLayout(list);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(0);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    column->addWidget(makeDivider(this));
    m_sums = new QVBoxLayout;
    m_sums->setSpacing(4);
    column->addLayout(m_sums);

    auto connectButton = [this](QPushButton* button, const std::function<void()>& action) {
        connect(button, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
    };
    auto* first = new QHBoxLayout;
    m_deliverySend = panelButton(QStringLiteral("order-delivery-send"), "filled", this);
    m_deliverySend->setText(l10n.pick(QStringLiteral("Paket Gönder"), QStringLiteral("Send Delivery")));
    connectButton(m_deliverySend, m_actions.onSendDelivery);
    m_send =
        panelButton(QStringLiteral("order-send"), m_actions.onSendDelivery ? "outlined" : "filled", this);
    m_send->setText(l10n.pick(QStringLiteral("Mutfağa Gönder"), QStringLiteral("Send to Kitchen")));
    connectButton(m_send, m_actions.onSendToKitchen);
    m_bill = panelButton(QStringLiteral("order-bill"), "outlined", this);
    m_bill->setCheckable(true);
    connectButton(m_bill, m_actions.onRequestBill);
    m_deliverySend->setVisible(bool(m_actions.onSendDelivery));
    // "Send Delivery" takes a row of its own, so that no label of the 400 wide panel is cut.
    column->addWidget(m_deliverySend);
    first->addWidget(m_send);
    first->addWidget(m_bill);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    m_pay = panelButton(QStringLiteral("order-pay"), "filled", this);
    m_pay->setText(l10n.pick(QStringLiteral("Ödeme Al"), QStringLiteral("Pay Now")));
    connectButton(m_pay, m_actions.onPay);
    m_home = panelButton(QStringLiteral("order-home"), "filled", this);
    m_home->setText(l10n.pick(QStringLiteral("Ana ekrana dön"), QStringLiteral("Back to tables")));
    connectButton(m_home, m_actions.onBackToTables);
    m_print = panelButton(QStringLiteral("order-print"), "outlined", this);
    m_print->setText(l10n.pick(QStringLiteral("Adisyon Yazdır"), QStringLiteral("Print Bill")));
    connectButton(m_print, m_actions.onPrintBill);
    m_pay->setVisible(!m_actions.onBackToTables);
    m_home->setVisible(bool(m_actions.onBackToTables));
    second->addWidget(m_pay);
    second->addWidget(m_home);
    second->addWidget(m_print);
    column->addLayout(second);

    rebuild();
}

void OrderPanel::setProductNames(const QHash<QString, QString>& names)
{
    m_names = names;
    rebuild();
}

void OrderPanel::setSnapshot(const std::optional<TicketSnapshot>& snapshot)
{
    m_snapshot = snapshot;
    rebuild();
}

QString OrderPanel::displayName(const TicketItem& line) const
{
    return m_names.value(line.productId, line.productNameSnapshot);
}

void OrderPanel::addSum(const QString& label, const QString& value, bool large)
{
    auto* row = new QHBoxLayout;
    const TextStyle style = large ? TextStyle::titleLarge : TextStyle::bodyMedium;
    QLabel* name = makeLabel(label, style, this, large ? QFont::Bold : -1);
    QLabel* amount = makeLabel(value, style, this, large ? QFont::ExtraBold : QFont::Medium);
    amount->setObjectName(large ? QStringLiteral("order-due") : QString());
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(name, 1);
    row->addWidget(amount);
    m_sums->addLayout(row);
}

void OrderPanel::rebuild()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    clearLayout(m_lines);
    clearLayout(m_sums);
    const QList<TicketItem> lines = m_snapshot ? m_snapshot->normalItems() : QList<TicketItem>{};
    if (lines.isEmpty()) {
        m_lines->addWidget(new EmptyState(
            AppIcon::fastfood, l10n.pick(QStringLiteral("Sepet boş"), QStringLiteral("Cart is empty")),
            l10n.pick(QStringLiteral("Eklemek için bir ürüne dokunun."),
                      QStringLiteral("Tap a product to add it.")),
            nullptr, m_lines->parentWidget()));
    } else {
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                m_lines->addWidget(makeDivider(m_lines->parentWidget()));
            m_lines->addWidget(buildLine(*m_snapshot, lines[i]));
        }
    }
    m_lines->addStretch(1);

    const Money paid = m_snapshot ? m_snapshot->paidTotal() : Money();
    const Money due = m_snapshot ? m_snapshot->remainingDue() : Money();
    Money vat;
    if (m_snapshot) {
        for (const auto& [rate, breakdown] : m_snapshot->totals.taxByRate)
            vat = vat.plus(breakdown.tax());
    }
    addSum(l10n.pick(QStringLiteral("Ara toplam"), QStringLiteral("Subtotal")),
           m_money.formatMoney(m_snapshot ? m_snapshot->totals.subtotal : Money()));
    if (m_snapshot && m_snapshot->totals.discountTotal.amountMinor() > 0)
        addSum(l10n.pick(QStringLiteral("İndirim"), QStringLiteral("Discount")),
               QStringLiteral("−") + m_money.formatMoney(m_snapshot->totals.discountTotal));
    addSum(l10n.pick(QStringLiteral("KDV"), QStringLiteral("VAT")), m_money.formatMoney(vat));
    if (paid.amountMinor() > 0)
        addSum(l10n.pick(QStringLiteral("Ödenen"), QStringLiteral("Paid")), m_money.formatMoney(paid));
    addSum(paid.amountMinor() > 0 ? l10n.pick(QStringLiteral("Kalan"), QStringLiteral("Remaining"))
                                  : l10n.pick(QStringLiteral("Toplam Tutar"), QStringLiteral("Total Amount")),
           m_money.formatMoney(due), true);

    const bool hasLines = !lines.isEmpty();
    const bool hasUnsent = m_snapshot && !m_snapshot->unsentItems().isEmpty();
    const bool requested = m_snapshot && m_snapshot->status() == TicketStatus::billRequested;
    m_discount->setVisible(m_snapshot.has_value());
    m_deliverySend->setEnabled(hasLines && m_actions.onSendDelivery);
    m_send->setEnabled(hasUnsent && m_actions.onSendToKitchen);
    m_bill->setEnabled(hasLines && m_actions.onRequestBill);
    m_bill->setChecked(requested);
    m_bill->setText(
        requested ? l10n.pick(QStringLiteral("Hesap isteğini geri al"), QStringLiteral("Cancel bill request"))
                  : l10n.pick(QStringLiteral("Hesap İste"), QStringLiteral("Request Bill")));
    m_pay->setEnabled(due.amountMinor() > 0 && m_actions.onPay);
    m_print->setEnabled(hasLines && m_actions.onPrintBill);
}

QWidget* OrderPanel::buildLine(const TicketSnapshot& snapshot, const TicketItem& line)
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const bool unsent = line.kitchenStatus == QLatin1String("NEW");
    auto* tile = new LineTile(
        [this, line] {
            if (m_actions.onLineTapped)
                m_actions.onLineTapped(line);
        },
        m_lines->parentWidget());
    tile->setObjectName(QStringLiteral("line-") + line.productNameSnapshot);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);

    const QList<TicketItemModifier> modifiers = snapshot.modifiersByItem.value(line.id);
    Money unit(line.unitPrice);
    QStringList modifierNames;
    for (const TicketItemModifier& modifier : modifiers) {
        unit = unit.plus(Money(modifier.priceDelta));
        modifierNames.append(modifier.nameSnapshot);
    }
    QString title = displayName(line);
    if (line.portionNameSnapshot && !line.portionNameSnapshot->isEmpty())
        title += QStringLiteral(" (") + *line.portionNameSnapshot + QLatin1Char(')');

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* titleLabel = new ElidedLabel(title, tile);
    applyTextStyle(titleLabel, TextStyle::titleSmall);
    names->addWidget(titleLabel);
    QLabel* unitLabel = makeLabel(m_money.formatMoney(unit), TextStyle::bodySmall, tile);
    setMuted(unitLabel);
    names->addWidget(unitLabel);
    top->addLayout(names, 1);
    QLabel* amount = makeLabel(m_money.formatMoney(snapshot.totals.lineAmountByItem.value(line.id)),
                               TextStyle::titleSmall, tile, QFont::Bold);
    amount->setObjectName(QStringLiteral("line-amount"));
    top->addWidget(amount, 0, Qt::AlignTop);
    column->addLayout(top);

    if (!modifierNames.isEmpty()) {
        auto* label = new WrappedLabel(modifierNames.join(QStringLiteral(", ")), tile);
        applyTextStyle(label, TextStyle::bodySmall);
        column->addWidget(label);
    }
    if (line.note && !line.note->isEmpty()) {
        auto* note = new WrappedLabel(QStringLiteral("“") + *line.note + QStringLiteral("”"), tile);
        QFont font = textFont(TextStyle::bodySmall);
        font.setItalic(true);
        note->setFont(font);
        column->addWidget(note);
    }
    const QColor error = AppTheme::of(this).error();
    for (const TicketItem& correction : snapshot.items) {
        if (correction.sourceItemId != line.id)
            continue;
        QString text = correctionLabel(correction.kind, l10n) + QStringLiteral(": ") +
                       Quantity(correction.quantity).toString();
        if (correction.voidReason && !correction.voidReason->isEmpty())
            text += QStringLiteral(" · ") + *correction.voidReason;
        QLabel* row = makeLabel(text, TextStyle::bodySmall, tile);
        row->setObjectName(QStringLiteral("line-correction"));
        setTextColor(row, error);
        column->addWidget(row);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statusBadge(unsent, tile));
    bottom->addStretch(1);
    if (unsent) {
        bottom->addWidget(new QuantityStepper(
            static_cast<int>(line.quantity / 1000), 1, std::nullopt,
            [this, line](int units) {
                if (m_actions.onQuantityChanged)
                    m_actions.onQuantityChanged(line, units);
            },
            tile));
    } else {
        QLabel* quantity = makeLabel(QStringLiteral("× ") + snapshot.effectiveQuantity(line).toString(),
                                     TextStyle::titleSmall, tile);
        quantity->setObjectName(QStringLiteral("line-quantity"));
        bottom->addWidget(quantity);
    }
    column->addLayout(bottom);
    return tile;
}
