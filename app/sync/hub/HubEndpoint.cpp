/*
 * Stores what a route declares about itself and supplies the default upgrade check.
 */
#include "sync/hub/HubEndpoint.h"

HubEndpoint::HubEndpoint(HubContext& context,
                         QHttpServerRequest::Method method,
                         QString path,
                         RouteAccess access,
                         qint64 bodyLimit)
    : m_context(context)
    , m_method(method)
    , m_path(std::move(path))
    , m_access(access)
    , m_bodyLimit(bodyLimit)
{
}

HubEndpoint::~HubEndpoint() = default;

// No refusal means the upgrade goes on, so a route that must refuse some upgrades overrides this.
std::optional<AccessRefusal> HubEndpoint::checkUpgrade(const HubRequest&) const { return std::nullopt; }
