#pragma once

// One line of the current-order panel: what it shows, worked out from the snapshot, and the tile
// that shows it. The panel keeps a tile for as long as its look stays the same.
#include "pos/TicketSnapshot.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>

class AppLocalizations;
class MoneyFormatter;

struct OrderLineLook
{
    QString title;     // shown product name, with the portion
    QString unitPrice; // with the modifiers' prices
    QString amount;
    QString modifiers;
    QString note;
    QStringList corrections; // "Void: 1 · reason", ...
    bool unsent = false;
    int units = 0;    // the stepper's whole units (unsent lines)
    QString quantity; // "× 2" (sent lines)

    // `corrections`: the correction lines of this line, in snapshot order.
    [[nodiscard]] static OrderLineLook of(const TicketSnapshot& snapshot,
                                          const TicketItem& line,
                                          const QList<const TicketItem*>& corrections,
                                          const QString& name,
                                          const MoneyFormatter& money,
                                          const AppLocalizations& l10n);

    friend bool operator==(const OrderLineLook&, const OrderLineLook&) = default;
};

class OrderLineTile final : public QFrame
{
public:
    // A press on the tile runs `onTap`; the stepper of an unsent line runs `onUnits`.
    OrderLineTile(OrderLineLook look,
                  std::function<void()> onTap,
                  std::function<void(int units)> onUnits,
                  QWidget* parent);

    [[nodiscard]] const OrderLineLook& look() const { return m_look; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OrderLineLook m_look;
    std::function<void()> m_onTap;
};
