/*
 * Turns the codes of online orders into localized texts, colours and two small widgets. The label
 * and colour functions are plain lookups from code to result, each with a fallback, so an unknown
 * code still gives something to draw. The status pill builds on the status label and colour
 * lookups; the notice box stands apart and takes its text from the caller.
 */
#include "channels/ui/OrderStatusStyle.h"

#include "channels/OnlineOrderMessage.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/TextStyle.h"

#include <QHBoxLayout>

namespace {

const QColor amber(0xF5, 0x9E, 0x0B);
const QColor green(0x16, 0xA3, 0x4A);

} // namespace

// Names the state an order is in, unlike orderActionLabel, which names the step that leads there:
// accepted reads "Preparing" here and "Accept" there. A new status needs a branch in both and in
// orderStatusColor.
QString orderStatusLabel(const QString& status, const AppLocalizations& l10n)
{
    using namespace onlineStatus;
    if (status == received)
        return l10n.pick(QStringLiteral("Yeni"), QStringLiteral("New"));
    if (status == accepted)
        return l10n.pick(QStringLiteral("Hazırlanıyor"), QStringLiteral("Preparing"));
    if (status == ready)
        return l10n.pick(QStringLiteral("Hazır"), QStringLiteral("Ready"));
    if (status == handedToCourier)
        return l10n.pick(QStringLiteral("Kuryede"), QStringLiteral("With courier"));
    if (status == delivered)
        return l10n.pick(QStringLiteral("Teslim edildi"), QStringLiteral("Delivered"));
    if (status == rejected)
        return l10n.pick(QStringLiteral("Reddedildi"), QStringLiteral("Rejected"));
    if (status == cancelled)
        return l10n.pick(QStringLiteral("İptal edildi"), QStringLiteral("Cancelled"));
    // An unknown status is shown as its raw code.
    return status;
}

QColor orderStatusColor(const QString& status, const QObject* context)
{
    using namespace onlineStatus;
    const AppTheme theme = AppTheme::of(context);
    if (status == received)
        return amber;
    if (status == accepted)
        return theme.primary();
    // Food that is ready and food with the courier share a colour; the label tells them apart.
    if (status == ready || status == handedToCourier)
        return green;
    if (status == rejected || status == cancelled)
        return theme.error();
    // Delivered orders end here along with unknown codes, so finished orders look muted.
    return theme.outline();
}

// The argument is the status the action would set, not the order's current one. Received has no
// branch because it has no action text here, and would come back as its raw code.
QString orderActionLabel(const QString& status, const AppLocalizations& l10n)
{
    using namespace onlineStatus;
    if (status == accepted)
        return l10n.pick(QStringLiteral("Kabul et"), QStringLiteral("Accept"));
    if (status == rejected)
        return l10n.pick(QStringLiteral("Reddet"), QStringLiteral("Reject"));
    if (status == ready)
        return l10n.pick(QStringLiteral("Hazır"), QStringLiteral("Ready"));
    if (status == handedToCourier)
        return l10n.pick(QStringLiteral("Kuryeye verildi"), QStringLiteral("Handed to courier"));
    if (status == delivered)
        return l10n.pick(QStringLiteral("Teslim edildi"), QStringLiteral("Delivered"));
    if (status == cancelled)
        return l10n.pick(QStringLiteral("Siparişi iptal et"), QStringLiteral("Cancel order"));
    return status;
}

QString orderPaymentLabel(const QString& paymentType, const AppLocalizations& l10n)
{
    if (paymentType == QLatin1String("CASH"))
        return l10n.pick(QStringLiteral("Kapıda nakit"), QStringLiteral("Cash on delivery"));
    if (paymentType == QLatin1String("CARD_ON_DELIVERY"))
        return l10n.pick(QStringLiteral("Kapıda kart"), QStringLiteral("Card on delivery"));
    if (paymentType == QLatin1String("MEAL_CARD"))
        return l10n.pick(QStringLiteral("Yemek kartı"), QStringLiteral("Meal card"));
    // This is the fallback for any other code, an empty one included. A further type that is paid
    // at the door needs its own branch above, or it would read as already paid.
    return l10n.pick(QStringLiteral("Online ödendi"), QStringLiteral("Paid online"));
}

QString rejectReasonLabel(const QString& code, const AppLocalizations& l10n)
{
    if (code == QLatin1String("TOO_BUSY"))
        return l10n.pick(QStringLiteral("Çok yoğunuz"), QStringLiteral("Too busy"));
    if (code == QLatin1String("OUT_OF_STOCK"))
        return l10n.pick(QStringLiteral("Ürün tükendi"), QStringLiteral("Out of stock"));
    if (code == QLatin1String("CLOSED"))
        return l10n.pick(QStringLiteral("Restoran kapalı"), QStringLiteral("Restaurant closed"));
    if (code == QLatin1String("OUT_OF_AREA"))
        return l10n.pick(QStringLiteral("Teslimat bölgesi dışında"), QStringLiteral("Outside delivery area"));
    // Unknown codes read as "Other", so the code itself is not visible to the user.
    return l10n.pick(QStringLiteral("Diğer"), QStringLiteral("Other"));
}

QString orderItemsSummary(const OnlineOrderMessage& order)
{
    QStringList parts;
    // The product name is preferred when the item has one; otherwise the item's own name is used.
    // An order without items gives an empty text.
    for (const OnlineOrderItem& item : order.items())
        parts.append(QString::number(item.quantity) + QStringLiteral("x ") +
                     item.productName.value_or(item.name));
    return parts.join(QStringLiteral(", "));
}

QString orderTitle(const OnlineOrderMessage& order)
{
    return order.platformName() + QStringLiteral(" #") + order.externalId();
}

// Label and colours are worked out once, here, from the parent's language and theme; a changed
// status needs a new chip.
OrderStatusChip::OrderStatusChip(const QString& status, QWidget* parent)
    : QLabel(orderStatusLabel(status, AppLocalizations::of(parent)), parent)
{
    setObjectName(QStringLiteral("order-status"));
    const QColor colour = orderStatusColor(status, parent);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    QFont font = textFont(TextStyle::labelMedium);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    // HexArgb keeps the alpha in the colour text. The default format drops it, and the background
    // would then be as solid as the text colour and hide the label.
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; }")
            .arg(colour.name(QColor::HexArgb), tint.name(QColor::HexArgb)));
    // Keeps the pill at the size of its text when a layout has room to spare.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

OnlineOrderNotice::OnlineOrderNotice(const QString& text, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("online-notice"));
    const AppTheme theme = AppTheme::of(parent);
    // The selector names this object because QLabel is itself a QFrame: a bare QFrame rule would
    // also give the icon and the text their own rounded background.
    setStyleSheet(QStringLiteral("QFrame#online-notice { background: %1; border-radius: 12px; }")
                      .arg(theme.primaryContainer().name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(AppIcon::cloud, theme.primary(), 20, devicePixelRatioF()));
    // Keeps the icon beside the first line when the text wraps over several.
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    m_text->setFont(textFont(TextStyle::bodyMedium));
    layout->addWidget(m_text, 1);
}

void OnlineOrderNotice::setText(const QString& text) { m_text->setText(text); }
