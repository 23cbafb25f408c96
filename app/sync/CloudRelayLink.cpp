/*
 * Builds the credentials' JSON in one buffer, with the strings written by appendJsonString and the
 * cursor as a bare number.
 */
#include "sync/CloudRelayLink.h"

#include "data/JsonText.h"

QByteArray RelayCredentials::toJson() const
{
    QByteArray out("{\"baseUrl\":");
    appendJsonString(out, baseUrl);
    out.append(",\"token\":");
    appendJsonString(out, token);
    out.append(",\"branchId\":");
    appendJsonString(out, branchId);
    out.append(",\"cursor\":");
    out.append(QByteArray::number(cursor));
    out.append('}');
    return out;
}
