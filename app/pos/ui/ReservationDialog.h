#pragma once

// A booking's side panel ("New Reservation" / "Edit Reservation"): the guest's name and phone,
// the guests (1 to 99), the date and time, the table and a note. Its save checks the booking
// (a name, a start that has not passed for a new one) and shows a refusal at its field.
// Keys: "reservation-name", "reservation-phone", "reservation-guests", "reservation-date",
// "reservation-time", "reservation-table", "reservation-note".
#include "data/tables/ReservationsTable.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class ReservationRepository;
class QLabel;

// A reservation's state in words on a chip: "Expected", "Arrived", "No-show", "Cancelled".
class ReservationStatusChip final : public QWidget
{
    Q_OBJECT

public:
    ReservationStatusChip(const QString& status, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
};

// True when saved.
QCoro::Task<bool> showReservationDialog(QWidget* page,
                                        ReservationRepository& reservations,
                                        QDate shownDay,
                                        std::optional<Reservation> reservation);
