#pragma once

#include "sync/SyncStatus.h"

#include <QObject>

#include <optional>

// The device sync engine as the screens see it: its latest status (none before it published
// one) and "Sync Now".
class SyncStatusFeed : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual std::optional<SyncStatus> status() const = 0;
    // Starts a pass now (not waited for).
    virtual void syncNow() = 0;

signals:
    void statusChanged(const SyncStatus& status);
};
