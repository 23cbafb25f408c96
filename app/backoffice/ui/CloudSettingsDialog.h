#pragma once

#include <QCoroTask>

class ApprovalService;
class CloudServicesBootstrap;
class Preferences;
class ProviderContainer;
class QWidget;
class TokenStore;

// What the cloud connection's form uses: the approval, where the address and the token are kept,
// and the cloud services it restarts.
struct CloudSettingsServices
{
    ApprovalService& approvals;
    Preferences& prefs;
    TokenStore& tokens;
    CloudServicesBootstrap& cloudServices;

    [[nodiscard]] static CloudSettingsServices from(ProviderContainer& container);
};

// The main register's cloud connection: the cloud's address and its token, once approved by the
// settings permission. The token goes to the secure token store only; the form never shows a
// stored one, and an empty token field keeps it. Saving restarts the cloud services.
// Keys: "cloudDialog", "cloud-url", "cloud-token" (with their "-error" lines).
QCoro::Task<void> openCloudSettings(QWidget* context, CloudSettingsServices services);
