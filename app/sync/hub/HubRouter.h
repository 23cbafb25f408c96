#pragma once

// The hub's route table: method and exact path to a route. Also the policy that the connection
// guard asks before a body is read: the route's body limit for a sender whose token belongs to
// an active device, the small limit for everyone else.
#include "sync/hub/HubLimits.h"
#include "sync/hub/HubRoute.h"
#include "sync/hub/RequestPolicy.h"

#include <QList>
#include <QStringView>

#include <functional>

class HubRouter : public RequestPolicy
{
public:
    // `knowsToken(token)`: whether the token belongs to an active device.
    HubRouter(HubLimits limits, std::function<bool(const QString&)> knowsToken);

    void add(HubRoute route);
    [[nodiscard]] const HubRoute* find(QHttpServerRequest::Method method, QStringView path) const;
    [[nodiscard]] const QList<HubRoute>& routes() const { return m_routes; }

    [[nodiscard]] qint64 bodyLimit(const RequestHead& head) const override;
    [[nodiscard]] bool acceptsUpgrade(const RequestHead& head) const override;
    [[nodiscard]] bool knowsSender(const RequestHead& head) const override;

private:
    [[nodiscard]] const HubRoute* find(const RequestHead& head) const;

    HubLimits m_limits;
    std::function<bool(const QString&)> m_knowsToken;
    QList<HubRoute> m_routes;
};
