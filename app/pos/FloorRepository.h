#pragma once

// The floor: the one writer of `sections` and `dining_tables`, and the live lists the floor, the
// order screen, the table pickers and the reservations work from. Every list emits at once and
// again after each change of its tables, made here or applied from another device.
#include "core/errors/Result.h"
#include "data/tables/DiningTablesTable.h"
#include "data/tables/SectionsTable.h"
#include "pos/ActiveTicketView.h"
#include "pos/FloorPlan.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppDatabase;
class LiveQuery;
class QObject;
class SyncWriteContext;

class FloorRepository
{
public:
    // The bulk form's bounds.
    static constexpr int maxBulkTables = 200;

    FloorRepository(AppDatabase& database, SyncWriteContext& writer);

    // Live sections and tables (all sections), by sort order, then name.
    LiveQuery* watchSections(QObject* receiver, std::function<void(const QList<Section>&)> onSections);
    LiveQuery* watchTables(QObject* receiver, std::function<void(const QList<DiningTable>&)> onTables);
    // Live OPEN and BILL_REQUESTED tickets by opening time.
    LiveQuery* watchActiveTickets(QObject* receiver,
                                  std::function<void(const QList<ActiveTicketView>&)> onTickets);
    // The branch setting "pos.ask_guest_count", false while it is not set.
    LiveQuery* watchAskGuestCount(QObject* receiver, std::function<void(bool)> onValue);

    // The floor as it stands, read in one transaction: the table pickers work from it. The
    // reserved marks are those of `nowMs`.
    QCoro::Task<FloorInputs> loadFloor(qint64 nowMs);

    // Upserts; a new id when none is given. Returns the row id. A name is stored trimmed and
    // refused when empty, too long or already used by another section (a table's: by another
    // table of its section), compared case-blind; seats are 1 to 99.
    QCoro::Task<Result<QString>> saveSection(SectionsCompanion changes,
                                             std::optional<QString> id = std::nullopt);
    QCoro::Task<Result<QString>> saveDiningTable(DiningTablesCompanion changes,
                                                 std::optional<QString> id = std::nullopt);
    // Refused while an active ticket stands on the table: it would vanish from the floor, could not
    // be paid and would hold up the day's close.
    QCoro::Task<Result<void>> deleteDiningTable(QString tableId);
    // The section and its live tables in one transaction; refused while any of them has an active
    // ticket.
    QCoro::Task<Result<void>> deleteSection(QString sectionId);
    // `count` tables (clamped to 1..200) named prefix + number from `startNumber`, at least two
    // digits, after the section's live tables; refused, writing none, when a name is taken.
    QCoro::Task<Result<void>> addTablesInBulk(int seats,
                                              int count,
                                              int startNumber,
                                              QString prefix,
                                              QString sectionId);
    // Sort orders 0, 1, 2, ... in the given order.
    QCoro::Task<Result<void>> reorderSections(QStringList sectionIds);

private:
    AppDatabase& m_database;
    SyncWriteContext& m_writer;
};
