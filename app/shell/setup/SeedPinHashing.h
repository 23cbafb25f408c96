#pragma once

#include "backoffice/PinHasher.h"
#include "shell/setup/SeedPins.h"

#include <QFuture>
#include <QString>

// The seeded users' PINs hashed for storage; empty for a user the seeding leaves out.
struct SeedPinHashes
{
    QString manager;
    QString cashier;
    QString firstWaiter;
    QString secondWaiter;
};

// PBKDF2 for the seeded users on pool threads, one PIN to a thread so that together they take
// about as long as one: never on the UI thread, and not inside the seeding's transaction, which
// would hold the database worker meanwhile. `base` hashes the manager's PIN, `demo` the others'.
[[nodiscard]] QFuture<SeedPinHashes> hashSeedPins(const PinHasher& hasher,
                                                  const SeedPins& pins,
                                                  bool base,
                                                  bool demo);

// A hashing started before the seeding is decided: while a new database file is made, which a
// seeding always follows. The seeding takes it when it seeds the same parts.
struct EarlySeedPinHashing
{
    SeedPins pins;
    bool base = true;
    bool demo = false;
    QFuture<SeedPinHashes> hashes;
};
