#pragma once

// One dining table on the floor, in the colours of its status: the name and the status icon,
// detail lines (the booking, the seats, or the guests and the time since the ticket opened), and
// a caption with a value at the bottom (the ticket's total, the booked time). A table that holds
// more than one open ticket says how many. Painted in one pass: a floor holds hundreds of tiles.
// Key: "table-" + the table's name.
#include "pos/FloorPlan.h"

#include <QAbstractButton>
#include <QStringList>

class TableTile final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 230;
    static constexpr int tileHeight = 168;

    TableTile(const FloorTable& entry, bool showGuests, qint64 nowMs, QWidget* parent = nullptr);

    [[nodiscard]] TableStatus status() const { return m_status; }
    [[nodiscard]] const QStringList& details() const { return m_details; }
    [[nodiscard]] const QString& caption() const { return m_caption; }
    [[nodiscard]] const QString& value() const { return m_value; }
    // "2 open tickets", empty with one ticket or none.
    [[nodiscard]] const QString& ticketsNotice() const { return m_ticketsNotice; }

    [[nodiscard]] QSize sizeHint() const override { return {maxWidth, tileHeight}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {140, tileHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    TableStatus m_status;
    QStringList m_details;
    QString m_caption;
    QString m_value;
    QString m_ticketsNotice;
};
