#pragma once

// How an online order's status, actions, payment and reasons read and look on every screen.
#include "shell/AppLocalizations.h"

#include <QColor>
#include <QLabel>
#include <QString>

class OnlineOrderMessage;

[[nodiscard]] QString orderStatusLabel(const QString& status, const AppLocalizations& l10n);
// The status's colour in the theme of `context`.
[[nodiscard]] QColor orderStatusColor(const QString& status, const QObject* context);
[[nodiscard]] QString orderActionLabel(const QString& status, const AppLocalizations& l10n);
[[nodiscard]] QString orderPaymentLabel(const QString& paymentType, const AppLocalizations& l10n);
[[nodiscard]] QString rejectReasonLabel(const QString& code, const AppLocalizations& l10n);
// "2x Lahmacun, 1x Ayran".
[[nodiscard]] QString orderItemsSummary(const OnlineOrderMessage& order);
// Platform name + " #" + external number.
[[nodiscard]] QString orderTitle(const OnlineOrderMessage& order);

// A pill with the status label in the status colour on that colour at 12 %.
class OrderStatusChip final : public QLabel
{
    Q_OBJECT

public:
    OrderStatusChip(const QString& status, QWidget* parent);
};

// A rounded box in the primary container colour: an information icon and a wrapping text.
class OnlineOrderNotice final : public QFrame
{
    Q_OBJECT

public:
    OnlineOrderNotice(const QString& text, QWidget* parent);
    void setText(const QString& text);

private:
    QLabel* m_text;
};
