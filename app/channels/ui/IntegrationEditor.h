#pragma once

#include "channels/Integrations.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class CloudClient;
class QWidget;

// Where the integrations screen reaches the cloud: a new client from the cloud settings, or
// null when the address or the token is missing.
using IntegrationsCloud = std::function<std::unique_ptr<CloudClient>()>;

// The side panel of one platform (title its name): one input per credential field
// ("integration-field-" + key; a secret is masked, starts empty and, when stored, says so),
// the switches "integration-active" and "integration-auto-accept", the webhook address with
// "integration-copy-webhook" when the cloud gives one, and the error line "integration-error".
// "Save" sends the typed credentials (an empty secret is left out and so kept); a refusal stays
// in the panel. True when it saved.
[[nodiscard]] QCoro::Task<bool> editIntegration(QWidget* context,
                                                IntegrationsCloud cloud,
                                                IntegrationPlatform platform);
