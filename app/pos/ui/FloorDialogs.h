#pragma once

// The small questions of the floor and of the moves between tables.
#include "data/tables/TicketsTable.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

// "How many guests?": twelve buttons 1 to 12 (keys "guests-" + n), the one equal to `initial`
// filled; none on "Cancel".
[[nodiscard]] QCoro::Task<std::optional<int>> showGuestCountDialog(QWidget* context, int initial);

// A table holds more than one open ticket: which one to open (keys "ticket-choice-" + ticket id),
// each with its number, time since it opened and total; none on "Cancel".
[[nodiscard]] QCoro::Task<std::optional<QString>> chooseTableTicket(QWidget* context,
                                                                    QString tableName,
                                                                    QList<Ticket> tickets,
                                                                    qint64 nowMs);

// "Merge the tables?": the ticket of table `source` goes into the open ticket of table `target`.
// True only on "Merge" (key "merge-confirm").
[[nodiscard]] QCoro::Task<bool> confirmMergeTables(QWidget* context, QString source, QString target);
