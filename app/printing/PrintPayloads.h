#pragma once

// The payloads of the print job kinds other than kitchen tickets and the sales summary (the reports
// write that one), written with their keys in order, and the forwarded form in which a device that
// does not print hands a job over.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// BILL and RECEIPT: {"ticketId"} and "locale" only when the user chose the document's language.
[[nodiscard]] QByteArray ticketPrintPayload(const QString& ticketId,
                                            const std::optional<QString>& locale = {});
// ACCOUNT_STATEMENT: {"customerId"}.
[[nodiscard]] QByteArray customerPrintPayload(const QString& customerId);
// Z_REPORT: {"workPeriodId"}.
[[nodiscard]] QByteArray workPeriodPrintPayload(const QString& workPeriodId);

// A job as another device forwards it: {kind, routeId, printerId, payload, jobId}.
struct ForwardedPrintJob
{
    QString kind;
    std::optional<QString> routeId;
    std::optional<QString> printerId;
    QByteArray payloadJson; // "{}" when the payload is absent
    std::optional<QString> jobId;
};

// Reads a forwarded job: "kind" a non-empty text, the ids texts or null, "payload" an object or
// absent. Anything else throws FormatError, and nothing is stored.
[[nodiscard]] ForwardedPrintJob forwardedPrintJobFromJson(const QJsonObject& object);
