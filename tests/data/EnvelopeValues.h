#pragma once

// The six envelope values every replicated test row needs, in branch "b1".
#include <QString>

template <typename Companion>
void stampEnvelope(Companion& values,
                   const QString& id,
                   qint64 at = 1,
                   const QString& hlc = QStringLiteral("h"),
                   const QString& device = QStringLiteral("d1"))
{
    values.id = id;
    values.branchId = QStringLiteral("b1");
    values.createdAt = at;
    values.updatedAt = at;
    values.hlc = hlc;
    values.originDeviceId = device;
}
