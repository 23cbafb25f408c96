#pragma once

// The ticket a kitchen or bar receives for one print route: which table or takeaway order, which
// ticket, who sent it and when, and the lines with portions, modifiers, notes and cancellations;
// no prices, never the cash drawer.
#include "data/tables/PrintRoutesTable.h"
#include "printing/PrintContext.h"
#include "printing/PrintDocument.h"
#include "printing/Printout.h"
#include "printing/ReceiptTemplateSettings.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct KitchenItemLine
{
    QString quantityText;
    QString name; // cancelled lines already carry their prefix
    std::optional<QString> portion;
    QStringList modifiers;
    std::optional<QString> note;
};

struct KitchenTicket
{
    QString title;
    QString subtitle;
    QList<LabelValue> infoRows;
    QList<KitchenItemLine> items;
};

// The info rows by the template's switches ("—" for a missing ticket number), then the layout.
[[nodiscard]] Printout buildKitchenPrintout(const QString& title,
                                            const QString& subtitle,
                                            const QList<KitchenItemLine>& items,
                                            const std::optional<QString>& ticketNo,
                                            const std::optional<QString>& waiterName,
                                            const std::optional<QString>& accountName,
                                            const std::optional<QString>& phone,
                                            const std::optional<QString>& timeText,
                                            const ReceiptTemplateSettings& settings,
                                            const PrintContext& context);

[[nodiscard]] Printout layoutKitchenTicket(const KitchenTicket& ticket,
                                           const ReceiptTemplateSettings& settings);

// What the renderer looked up for a kitchen job: its translated product names (empty in the
// default language) and the sender's name.
struct KitchenJobLookups
{
    QHash<QString, QString> productNames;
    std::optional<QString> waiterName;
};

// The printout of a "KITCHEN" payload for its route (none: "Mutfak" / "Kitchen"). Throws
// FormatError for a line without a numeric quantity.
[[nodiscard]] Printout buildKitchenTicket(const QJsonObject& payload,
                                          const std::optional<PrintRoute>& route,
                                          const ReceiptTemplateSettings& settings,
                                          const KitchenJobLookups& lookups,
                                          const PrintContext& context);
