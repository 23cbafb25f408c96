#pragma once

#include "backoffice/PinHasher.h"
#include "shell/setup/SeedPinHashing.h"
#include "shell/setup/SeedPins.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppDatabase;
class SyncWriteContext;
class TableDefinition;

// Fills a new database. A plain service: its callers (the identity bootstrap and the setup
// wizard) decide when it runs and guarantee an empty branch or an empty menu. Each operation
// is one transaction of the writer, so a failure leaves nothing of it behind; every row goes
// through the write path and gets its sync envelope and outbox row.
class DatabaseSeeder
{
public:
    // `writer` must be built for this device and the new branch (outbox target "CLOUD");
    // `deviceId` and `branchId` are the ids it carries: the seeded devices and branches rows
    // take them as their ids.
    DatabaseSeeder(AppDatabase& database,
                   SyncWriteContext& writer,
                   QString deviceId,
                   QString branchId,
                   SeedPins seedPins,
                   PinHasher pinHasher = PinHasher());

    // The tables besides `branches` that the base part always fills; the program never
    // removes their rows, so a branch without them has been damaged.
    [[nodiscard]] static QList<const TableDefinition*> baseTables(const AppDatabase& database);

    // Seeds with the PINs of a hashing started earlier (they replace the constructor's); the
    // next seeding takes its hashes when it seeds the parts they were made for.
    void takeEarlyHashing(EarlySeedPinHashing early);

    // What every branch needs before anyone can sign in.
    QCoro::Task<void> seedBaseData();
    // The base part, then the sample restaurant, in one transaction.
    QCoro::Task<void> seedAllData();
    // The sample restaurant alone; fails as a whole when the cashier or waiter role is missing.
    QCoro::Task<void> seedDemoData();

private:
    QCoro::Task<void> seed(bool base, bool demo);

    AppDatabase& m_database;
    SyncWriteContext& m_writer;
    QString m_deviceId;
    QString m_branchId;
    SeedPins m_seedPins;
    PinHasher m_pinHasher;
    std::optional<EarlySeedPinHashing> m_earlyHashing;
};
