/*
 * Turns a kitchen job's JSON payload into a printout in three stages. The first reads the payload
 * into a title, a subtitle and item lines, the second chooses the info rows by the template's
 * switches, and the third turns the finished texts into print blocks grouped by section. Each
 * stage ends by calling the next, and the later two can also be called directly with ready texts.
 * Nothing is kept between calls: wording comes from the print context, and translated product
 * names and the waiter's name come from the lookups.
 */
#include "printing/KitchenTicketDocument.h"

#include "core/money/Quantity.h"
#include "data/tables/PrintRoutesTable.h"
#include "printing/KitchenItemPayload.h"
#include "printing/PrintJobCodes.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A missing key, a JSON null and a value of another type all give nullopt, while an empty string
// still counts as present.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

Printout layoutKitchenTicket(const KitchenTicket& ticket, const ReceiptTemplateSettings& settings)
{
    // This one separator closes the info and items sections and is also handed to the final
    // assembly.
    const QString& s = settings.separator;
    SectionBlocks sections;

    QList<PrintBlock> header;
    for (const QString& line : settings.headerLines)
        header.append(TextBlock{line, ReceiptAlign::center, false, ReceiptTextSize::normal});
    sections.append({ReceiptSection::header, header});

    // The rule under the title is made heavier than the others: a "-" separator becomes "=" here,
    // and a different separator is used as it is.
    sections.append({ReceiptSection::title,
                     {TextBlock{ticket.title, ReceiptAlign::center, true, settings.titleSize},
                      TextBlock{ticket.subtitle, ReceiptAlign::center, true, settings.titleSize},
                      SeparatorBlock{s == QLatin1String("-") ? QStringLiteral("=") : s}}});

    QList<PrintBlock> info;
    for (const LabelValue& row : ticket.infoRows)
        info.append(RowBlock{row.first, row.second, false, ReceiptTextSize::normal});
    // Appended even when no info row was switched on, so the section is not an empty list.
    info.append(SeparatorBlock{s});
    sections.append({ReceiptSection::info, info});

    QList<PrintBlock> items;
    for (const KitchenItemLine& item : ticket.items) {
        QStringList subLines;
        // Modifiers come before the note, and the "+ " and "* " prefixes tell the two apart once
        // both are plain sub-lines.
        if (settings.showModifiers) {
            for (const QString& modifier : item.modifiers)
                subLines.append(QStringLiteral("+ ") + modifier);
        }
        // An empty note is dropped as well as a missing one, else a bare "* " would print.
        if (settings.showNotes && item.note && !item.note->isEmpty())
            subLines.append(QStringLiteral("* ") + *item.note);
        // "Soup" with portion "Large" becomes "Soup (Large)".
        const QString name =
            item.portion ? item.name + QStringLiteral(" (") + *item.portion + QLatin1Char(')') : item.name;
        items.append(
            ItemBlock{item.quantityText, name, std::nullopt, subLines, settings.itemBold, settings.itemSize});
    }
    items.append(SeparatorBlock{s});
    sections.append({ReceiptSection::items, items});

    QList<PrintBlock> footer;
    for (const QString& line : settings.footerLines)
        footer.append(TextBlock{line, ReceiptAlign::center, false, ReceiptTextSize::normal});
    sections.append({ReceiptSection::footer, footer});

    Printout printout;
    // The sections are collected under their keys, and the order passed in is derived from the
    // template's blocks and the kitchen's own section order.
    printout.blocks =
        assembleSections(orderTemplateBlocks(settings.blocks, kitchenSectionOrder()), sections, s);
    // Added after assembly, so the paper feed stays last whatever order the template gives the
    // sections.
    if (settings.bottomFeed > 0)
        printout.blocks.append(FeedBlock{settings.bottomFeed});
    return printout;
}

Printout buildKitchenPrintout(const QString& title,
                              const QString& subtitle,
                              const QList<KitchenItemLine>& items,
                              const std::optional<QString>& ticketNo,
                              const std::optional<QString>& waiterName,
                              const std::optional<QString>& accountName,
                              const std::optional<QString>& phone,
                              const std::optional<QString>& timeText,
                              const ReceiptTemplateSettings& settings,
                              const PrintContext& context)
{
    // The info rows start empty and print in the order appended below: number, waiter, account,
    // phone, time.
    KitchenTicket ticket{title, subtitle, {}, items};
    // The number row appears even without a number, showing a dash; the rows after it are left out
    // when their value is missing.
    if (settings.showTicketNo)
        ticket.infoRows.append({context.text(QStringLiteral("Adisyon No"), QStringLiteral("Ticket No")),
                                ticketNo.value_or(QStringLiteral("—"))});
    if (settings.showWaiter && waiterName)
        ticket.infoRows.append(
            {context.text(QStringLiteral("Garson"), QStringLiteral("Waiter")), *waiterName});
    // One switch governs both customer rows, but each still depends on its own value, so a phone
    // without a name prints alone.
    if (settings.showCustomer) {
        if (accountName)
            ticket.infoRows.append(
                {context.text(QStringLiteral("Cari"), QStringLiteral("Account")), *accountName});
        if (phone)
            ticket.infoRows.append(
                {context.text(QStringLiteral("Telefon"), QStringLiteral("Phone")), *phone});
    }
    if (settings.showDate && timeText)
        ticket.infoRows.append({context.text(QStringLiteral("Saat"), QStringLiteral("Time")), *timeText});
    return layoutKitchenTicket(ticket, settings);
}

Printout buildKitchenTicket(const QJsonObject& payload,
                            const std::optional<PrintRoute>& route,
                            const ReceiptTemplateSettings& settings,
                            const KitchenJobLookups& lookups,
                            const PrintContext& context)
{
    // With route "Bar" and an update, the English title becomes "BAR · ORDER UPDATED"; a first
    // send adds no second part and leaves the route name alone.
    QStringList titleParts{route ? route->name
                                 : context.text(QStringLiteral("Mutfak"), QStringLiteral("Kitchen"))};
    const QString event = payload.value(QStringLiteral("event")).toString();
    if (event == KitchenEvent::orderUpdated)
        titleParts.append(
            context.text(QStringLiteral("Sipariş güncellendi"), QStringLiteral("Order updated")));
    else if (event == KitchenEvent::orderCancelled)
        titleParts.append(context.text(QStringLiteral("Sipariş iptal"), QStringLiteral("Order cancelled")));
    const QString title = context.upper(titleParts.join(QStringLiteral(" · ")));

    const std::optional<QString> table = optionalString(payload, QStringLiteral("table"));
    // The table's name keeps its own case, because only the takeaway wording goes through upper().
    const QString subtitle =
        table ? context.text(QStringLiteral("Masa"), QStringLiteral("Table")) + QLatin1Char(' ') + *table
              : context.upper(context.text(QStringLiteral("Paket"), QStringLiteral("Takeaway")));

    std::optional<QString> timeText;
    const QJsonValue sentAt = payload.value(QStringLiteral("sentAt"));
    // JSON numbers arrive as doubles, and converting a non-finite one to an integer is undefined,
    // hence the check before the cast. Without a usable number the time row is left out.
    if (sentAt.isDouble() && std::isfinite(sentAt.toDouble()))
        timeText = context.formatTime(qint64(sentAt.toDouble()));

    QList<KitchenItemLine> lines;
    // A missing or non-array "items" gives a ticket without item lines. An exception from a
    // malformed line is not caught here, so one such line stops the whole printout.
    for (const QJsonValue& element : payload.value(QStringLiteral("items")).toArray()) {
        const KitchenItemPayload item = kitchenItemPayloadFromJson(element.toObject());
        KitchenItemLine line;
        // A cancelled line whose quantity text is 2 reads "-2x", and its name below starts with
        // the upper-cased void word.
        line.quantityText = (item.cancelled ? QStringLiteral("-") : QString()) +
                            Quantity(item.quantity).toString() + QLatin1Char('x');
        QStringList words;
        if (item.cancelled)
            words.append(context.upper(context.text(QStringLiteral("İptal"), QStringLiteral("Void"))));
        // Falls back to the name stored in the payload when the lookup has no entry for the
        // product.
        words.append(lookups.productNames.value(item.productId, item.name));
        line.name = words.join(QLatin1Char(' '));
        line.portion = item.portion;
        line.modifiers = item.modifiers;
        line.note = item.note;
        lines.append(line);
    }
    // The account row is fed from the payload's delivery name, whereas the waiter's name comes
    // from the lookups.
    return buildKitchenPrintout(title, subtitle, lines, optionalString(payload, QStringLiteral("ticketNo")),
                                lookups.waiterName, optionalString(payload, QStringLiteral("deliveryName")),
                                optionalString(payload, QStringLiteral("deliveryPhone")), timeText, settings,
                                context);
}
