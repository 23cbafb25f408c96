#pragma once

// One line of the current-order panel: what it shows, worked out from the snapshot, and the tile
// that shows it. The panel keeps a tile for as long as its look stays the same, and builds a
// tile's labels and stepper only when it comes near the list's view: until then the tile is an
// empty widget of the height its built tile would have, so a long ticket opens and scrolls as
// if every line were there.
#include "pos/TicketSnapshot.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppLocalizations;
class QSpacerItem;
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

    // Looks of one shape have built tiles of one height at a given width (wrapped modifiers and
    // notes aside): the tiles not built yet take the height a built one of their shape had.
    [[nodiscard]] int shape() const;

    friend bool operator==(const OrderLineLook&, const OrderLineLook&) = default;
};

class OrderLineTile final : public QWidget
{
public:
    // A press on the tile runs `onTap`; the stepper of an unsent line runs `onUnits`.
    OrderLineTile(OrderLineLook look,
                  std::function<void()> onTap,
                  std::function<void(int units)> onUnits,
                  QWidget* parent);

    [[nodiscard]] const OrderLineLook& look() const { return m_look; }

    // Makes the labels, the badge and the stepper (once), polished so that the tile's size is
    // the one it shows with.
    void build();
    [[nodiscard]] bool isBuilt() const { return m_built; }
    // The height the tile keeps until it is built.
    void setPlaceHeight(int height);
    // The tile's height at this width: the built tile's own, else its place's.
    [[nodiscard]] int heightAt(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OrderLineLook m_look;
    std::function<void()> m_onTap;
    std::function<void(int units)> m_onUnits;
    [[nodiscard]] QString statusText() const;

    bool m_built = false;
    QString m_status; // "New" or "Sent" in the UI language
    // The places of the painted texts, in the tile's layout once built.
    QSpacerItem* m_title = nullptr;
    QSpacerItem* m_unitPrice = nullptr;
    QSpacerItem* m_amount = nullptr;
    QSpacerItem* m_badge = nullptr;
    QSpacerItem* m_quantity = nullptr; // sent lines

    int m_placeHeight = 0;
};
