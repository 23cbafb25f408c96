#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// A paired device's calls to its main register, each within the caller's time limit. A failure
// throws HubException: with the HTTP status when the main register answered with an error,
// without one ("TIMEOUT", "UNREACHABLE") when it did not answer.
class HubApi
{
public:
    virtual ~HubApi() = default;

    // POST of `body` to `path`; the answer's JSON object.
    virtual QCoro::Task<QJsonObject> post(QString path, QJsonObject body) = 0;
};
