#pragma once

#include "shell/setup/SeedPinsError.h"

#include <QString>

// The PINs of the four seeded users. They are never part of the program: the installer writes
// them to an owner-only file in the application-support folder before the first start, e.g.
//   {"manager": "5860", "cashier": "9517", "firstWaiter": "7485", "secondWaiter": "4629"}
class SeedPins
{
public:
    static constexpr const char* fileName = "seed-pins.json";

    // Reads and validates the file (each PIN 4 to 6 digits, all four distinct). Throws
    // SeedPinsError naming the file when it is missing, unreadable or malformed. The message
    // never contains a PIN.
    [[nodiscard]] static SeedPins load(const QString& appDataFolder);
    [[nodiscard]] static QString filePath(const QString& appDataFolder);

    // Validates like load(); throws SeedPinsError (without a file name) on bad input.
    SeedPins(QString manager, QString cashier, QString firstWaiter, QString secondWaiter);

    [[nodiscard]] const QString& manager() const { return m_manager; }
    [[nodiscard]] const QString& cashier() const { return m_cashier; }
    [[nodiscard]] const QString& firstWaiter() const { return m_firstWaiter; }
    [[nodiscard]] const QString& secondWaiter() const { return m_secondWaiter; }

private:
    QString m_manager;
    QString m_cashier;
    QString m_firstWaiter;
    QString m_secondWaiter;
};
