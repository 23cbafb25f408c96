#pragma once

#include "shell/AppUpdate.h"

#include <QObject>
#include <QSet>

#include <optional>

// The update on offer in this run of the program, and the builds declined in it (both in
// memory only: a declined build is offered again after a restart).
class AppUpdateNotifier final : public QObject
{
    Q_OBJECT

public:
    explicit AppUpdateNotifier(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    [[nodiscard]] const std::optional<AppUpdate>& available() const { return m_available; }
    [[nodiscard]] bool isDismissed(qint64 build) const { return m_dismissed.contains(build); }

    // Nothing for a declined build or the one already on offer.
    void offer(const AppUpdate& update);
    void dismiss(const AppUpdate& update);

signals:
    // An update is newly on offer.
    void offered(const AppUpdate& update);

private:
    std::optional<AppUpdate> m_available;
    QSet<qint64> m_dismissed;
};
