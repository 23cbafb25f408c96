/*
 * Reads the cloud's list of delivery-platform integrations into typed values and sends one
 * platform's settings back. fetchIntegrations makes the request and hands the reply to
 * readIntegrations, which goes down from platform to field. A FormatError at any of these levels
 * ends the whole read, so a caller gets a full list or none at all. On the way back,
 * integrationCredentials builds the object that saveIntegration takes as its credentials.
 */
#include "channels/Integrations.h"

#include "core/errors/FormatError.h"
#include "sync/cloud/CloudClient.h"

#include <QJsonArray>
#include <QUrl>

namespace {

// Goes with every FormatError thrown here and names the reply at fault, while the message tells
// which part was wrong.
const QString source = QStringLiteral("online-orders/integrations");

// Only the type is checked: a missing key reads as undefined and throws like a null or a number,
// but an empty text passes.
QString requiredText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw FormatError(QStringLiteral("Entegrasyon yanıtında \"%1\" yok").arg(key), source);
    return value.toString();
}

// Lenient where requiredText is strict: a number or null under the key gives none instead of
// throwing.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A missing key, the text "true" and the number 1 all read as false.
bool exactlyTrue(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

IntegrationField readField(const QJsonValue& value)
{
    if (!value.isObject())
        throw FormatError(QStringLiteral("Entegrasyon alanı nesne değil"), source);
    const QJsonObject object = value.toObject();
    IntegrationField field;
    field.key = requiredText(object, QStringLiteral("key"));
    // The key has to be read first, as it stands in for a missing label. An empty label is still a
    // text and is kept.
    field.label = optionalText(object, QStringLiteral("label")).value_or(field.key);
    field.secret = exactlyTrue(object, QStringLiteral("secret"));
    field.configured = exactlyTrue(object, QStringLiteral("configured"));
    // A secret's value is never taken in, whatever the cloud sends.
    if (!field.secret)
        field.value = optionalText(object, QStringLiteral("value"));
    return field;
}

IntegrationPlatform readPlatform(const QJsonValue& value)
{
    if (!value.isObject())
        throw FormatError(QStringLiteral("Entegrasyon platformu nesne değil"), source);
    const QJsonObject object = value.toObject();
    IntegrationPlatform platform;
    platform.code = requiredText(object, QStringLiteral("code"));
    platform.label = requiredText(object, QStringLiteral("label"));
    const QJsonValue fields = object.value(QStringLiteral("fields"));
    // An empty array is fine and gives a platform without fields; a missing or null one throws.
    if (!fields.isArray())
        throw FormatError(QStringLiteral("Entegrasyon yanıtında \"fields\" yok"), source);
    for (const QJsonValue& field : fields.toArray())
        platform.fields.append(readField(field));
    const QJsonValue connection = object.value(QStringLiteral("connection"));
    // The presence of the object is itself the sign of being set up. With "connection": {} the
    // platform is connected but not active, so integrationStatus gives off.
    if (connection.isObject()) {
        const QJsonObject state = connection.toObject();
        platform.connected = true;
        platform.isActive = exactlyTrue(state, QStringLiteral("isActive"));
        platform.autoAccept = exactlyTrue(state, QStringLiteral("autoAccept"));
        platform.lastError = optionalText(state, QStringLiteral("lastError"));
        platform.webhookUrl = optionalText(state, QStringLiteral("webhookUrl"));
    }
    return platform;
}

} // namespace

IntegrationStatus integrationStatus(const IntegrationPlatform& platform)
{
    if (!platform.connected)
        return IntegrationStatus::notSetUp;
    // Tested before isActive, so a platform that is switched off and has a last error shows as
    // error. Presence alone counts: an empty error text is an error too.
    if (platform.lastError)
        return IntegrationStatus::error;
    if (!platform.isActive)
        return IntegrationStatus::off;
    return IntegrationStatus::connected;
}

QList<IntegrationPlatform> readIntegrations(const QJsonObject& reply)
{
    const QJsonValue platforms = reply.value(QStringLiteral("platforms"));
    if (!platforms.isArray())
        throw FormatError(QStringLiteral("Entegrasyon yanıtında \"platforms\" yok"), source);
    QList<IntegrationPlatform> read;
    for (const QJsonValue& platform : platforms.toArray())
        read.append(readPlatform(platform));
    return read;
}

QCoro::Task<QList<IntegrationPlatform>> fetchIntegrations(CloudClient& cloud)
{
    const QJsonObject reply =
        co_await cloud.request(QByteArrayLiteral("GET"), QStringLiteral("/online-orders/integrations"));
    co_return readIntegrations(reply);
}

// Texts are matched to fields by position. With a plain field "user", a secret field "token" and
// typed [" abc "], the result is {"user": "abc"}: the second text is missing, reads as empty and
// is skipped as a secret. A plain field left empty is sent as an empty text.
QJsonObject integrationCredentials(const QList<IntegrationField>& fields, const QStringList& typed)
{
    QJsonObject credentials;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The bounds test lets typed be shorter than fields. Trimming comes before the empty test,
        // so a secret of spaces alone counts as left empty.
        const QString text = i < typed.size() ? typed.at(i).trimmed() : QString();
        if (fields.at(i).secret && text.isEmpty())
            continue;
        credentials.insert(fields.at(i).key, text);
    }
    return credentials;
}

// The texts and the object are taken by value because a coroutine keeps its own copies of such
// parameters, whereas a reference to a caller's temporary could dangle after the first suspension.
QCoro::Task<void> saveIntegration(CloudClient& cloud,
                                  QString code,
                                  QJsonObject credentials,
                                  bool isActive,
                                  bool autoAccept)
{
    const QJsonObject body{{QStringLiteral("credentials"), credentials},
                           {QStringLiteral("is_active"), isActive},
                           {QStringLiteral("auto_accept"), autoAccept}};
    // Encoding keeps the code one path segment: "a/b" becomes "a%2Fb". The encoded bytes are plain
    // ASCII, so fromLatin1 loses nothing.
    const QString path =
        QStringLiteral("/online-orders/integrations/") + QString::fromLatin1(QUrl::toPercentEncoding(code));
    co_await cloud.request(QByteArrayLiteral("PUT"), path, body);
}
