#pragma once

// The reservations of one day ("/tables/reservations"): the day with its neighbours and today,
// a search over names and phones, and a row per booking with its time, guests, table, phone and
// note, its status chip and, while it is expected, the menu that settles it. A row opens the
// booking's dialog; "New Reservation" opens a new one for the shown day.
#include "data/tables/DiningTablesTable.h"
#include "data/tables/ReservationsTable.h"
#include "pos/ui/FloorSettingsServices.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>

class LiveQuery;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ReservationRepository;
class FloorRepository;

class ReservationsScreen final : public QWidget
{
    Q_OBJECT

public:
    ReservationsScreen(FloorSettingsServices services, QWidget* parent = nullptr);

    [[nodiscard]] QDate shownDay() const { return m_day; }
    [[nodiscard]] const QList<Reservation>& rows() const { return m_rows; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {}; }

signals:
    void rebuilt();

private:
    void showDay(QDate day);
    void rebuild();
    void openReservation(std::optional<Reservation> reservation);
    void setStatus(const QString& id, const QString& status);

    std::shared_ptr<ReservationRepository> m_reservations;
    std::shared_ptr<FloorRepository> m_floor;
    QDate m_day;
    QString m_search;
    QList<Reservation> m_rows;
    QHash<QString, QString> m_tableNames;
    QPointer<LiveQuery> m_dayWatch;

    QLabel* m_dayLabel = nullptr;
    QPushButton* m_today = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_listHost = nullptr;
};
