#pragma once

// The branch's delivery-platform connections as the cloud keeps them: which platforms exist,
// the credential fields each asks for, whether it is set up, on, accepting by itself or failing,
// and the save of one platform. Secrets go to the cloud only: a secret is never read back, and a
// secret left empty is not sent, so the stored one stays.
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CloudClient;

struct IntegrationField
{
    QString key;
    QString label; // the key when the cloud gives none
    bool secret = false;
    bool configured = false;      // a value is stored on the cloud
    std::optional<QString> value; // a non-secret field's current value

    friend bool operator==(const IntegrationField&, const IntegrationField&) = default;
};

struct IntegrationPlatform
{
    QString code;
    QString label;
    QList<IntegrationField> fields;
    bool connected = false; // set up on the cloud
    bool isActive = false;
    bool autoAccept = false;
    std::optional<QString> lastError;
    std::optional<QString> webhookUrl;

    friend bool operator==(const IntegrationPlatform&, const IntegrationPlatform&) = default;
};

// First rule that holds: not set up, failing, switched off, connected.
enum class IntegrationStatus
{
    notSetUp,
    error,
    off,
    connected,
};
[[nodiscard]] IntegrationStatus integrationStatus(const IntegrationPlatform& platform);

// The "platforms" of GET "/online-orders/integrations". A reply whose required keys are missing
// or of another type throws FormatError; a flag that is not exactly true is false.
[[nodiscard]] QList<IntegrationPlatform> readIntegrations(const QJsonObject& reply);
QCoro::Task<QList<IntegrationPlatform>> fetchIntegrations(CloudClient& cloud);

// What the editor sends for the typed texts (one per field, in order): every field trimmed, but
// a secret left empty is left out.
[[nodiscard]] QJsonObject integrationCredentials(const QList<IntegrationField>& fields,
                                                 const QStringList& typed);
// PUT "/online-orders/integrations/<code>" with the credentials, "is_active" and "auto_accept".
QCoro::Task<void> saveIntegration(CloudClient& cloud,
                                  QString code,
                                  QJsonObject credentials,
                                  bool isActive,
                                  bool autoAccept);
