#pragma once

#include <QString>

#include <optional>

// The optional columns of one audit record; an absent one is stored empty.
struct AuditLogDetails
{
    std::optional<QString> approverId;
    std::optional<QString> entityType;
    std::optional<QString> entityId;
    std::optional<QString> reason;
    std::optional<QString> payloadJson;
};
