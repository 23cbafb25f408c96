/*
 * Hashes the chosen PINs on pool threads and gathers the ordered results into one SeedPinHashes.
 */
#include "shell/setup/SeedPinHashing.h"

#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <optional>

QFuture<SeedPinHashes> hashSeedPins(const PinHasher& hasher, const SeedPins& pins, bool base, bool demo)
{
    // Always four slots, so that at(0) to at(3) below stay valid: with `base` alone, three of them
    // are empty and yield empty hashes.
    const QList<std::optional<QString>> plain{base ? std::optional(pins.manager()) : std::nullopt,
                                              demo ? std::optional(pins.cashier()) : std::nullopt,
                                              demo ? std::optional(pins.firstWaiter()) : std::nullopt,
                                              demo ? std::optional(pins.secondWaiter()) : std::nullopt};
    // The hasher is captured by value because the work can outlast this call.
    return QtConcurrent::mapped(plain,
                                [hasher](const std::optional<QString>& pin) {
                                    return pin ? hashPin(hasher, *pin) : QString();
                                })
        .then([](QFuture<QString> hashed) {
            const QList<QString> all = hashed.results(); // in the order of `plain`
            return SeedPinHashes{all.at(0), all.at(1), all.at(2), all.at(3)};
        });
}
