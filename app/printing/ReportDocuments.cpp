/*
 * Builds two printouts: the sales summary from a JSON payload, and a printer's test page. The
 * summary is read field by field into a PrintDocument, which buildPrintout() turns into the
 * printout; the test page skips that step and appends its blocks itself. Payload values go through
 * one shared reader together with their path, so that a bad value can be reported by its place.
 * Labels are given to the print context in Turkish and English.
 */
#include "printing/ReportDocuments.h"

#include "core/errors/FormatError.h"
#include "core/json/RecordReader.h"
#include "core/money/Quantity.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/PrintersTable.h"

#include <QJsonArray>

namespace {

const RecordReader reader(QStringLiteral("Hatalı satış raporu verisi"));

[[noreturn]] void badPayload(const QString& path) { reader.fail(path); }
qint64 number(const QJsonValue& value, const QString& path) { return reader.number(value, path); }
QJsonArray array(const QJsonValue& value, const QString& path) { return reader.array(value, path); }
QString text(const QJsonValue& value, const QString& path) { return reader.text(value, path); }

} // namespace

QString salesChannelLabel(const QString& channelKey, const PrintContext& context)
{
    if (channelKey == QLatin1String("dineIn"))
        return context.text(QStringLiteral("Masa"), QStringLiteral("Dine-in"));
    if (channelKey == QLatin1String("takeaway"))
        return context.text(QStringLiteral("Gel-al"), QStringLiteral("Takeaway"));
    if (channelKey == QLatin1String("delivery"))
        return context.text(QStringLiteral("Paket servis"), QStringLiteral("Delivery"));
    // The fallback takes in every key not matched above, so a key added to salesChannelKeys prints
    // as "Online" until it gets its own case here.
    return QStringLiteral("Online");
}

Printout buildSalesSummaryPrintout(const QJsonObject& payload,
                                   const std::optional<Branch>& branch,
                                   const PrintContext& context)
{
    PrintDocument document;
    if (branch)
        document.headerLines.append(branch->name);
    document.title =
        context.upper(context.text(QStringLiteral("Satış raporu"), QStringLiteral("Sales report")));

    const qint64 from = number(payload.value(QStringLiteral("from")), QStringLiteral("from"));
    const QJsonValue printedAt = payload.value(QStringLiteral("printedAt"));
    // The period ends at the moment of printing if the payload has one; "to" is then not read at
    // all, so it is not checked either.
    const qint64 to = printedAt.isUndefined() || printedAt.isNull()
                          ? number(payload.value(QStringLiteral("to")), QStringLiteral("to"))
                          : number(printedAt, QStringLiteral("printedAt"));
    document.infoRows.append(
        {context.text(QStringLiteral("Başlangıç"), QStringLiteral("From")), context.formatDateTime(from)});
    document.infoRows.append(
        {context.text(QStringLiteral("Bitiş"), QStringLiteral("To")), context.formatDateTime(to)});

    const QJsonArray products = array(payload.value(QStringLiteral("products")), QStringLiteral("products"));
    for (qsizetype i = 0; i < products.size(); ++i) {
        const QString path = QStringLiteral("products[%1]").arg(i);
        const QJsonArray product = array(products.at(i), path);
        // A product is [name, quantity, amount]. This check covers the length and the quantity
        // only; QJsonArray::at() gives Undefined past the end, so a missing amount is left to
        // number() to judge.
        if (product.size() < 2 || !product.at(1).isDouble())
            badPayload(path);
        document.lines.append(
            PrintDocumentLine{Quantity(number(product.at(1), path)).toString() + QLatin1Char('x'),
                              text(product.at(0), path),
                              context.formatMoney(number(product.at(2), path)),
                              {}});
    }

    const QJsonValue channelsValue = payload.value(QStringLiteral("channels"));
    // The type is checked before toObject(), which would turn a string or an array into an empty
    // object without notice. A missing or null value is let through and becomes an empty object.
    if (!channelsValue.isUndefined() && !channelsValue.isNull() && !channelsValue.isObject())
        badPayload(QStringLiteral("channels"));
    const QJsonObject channels = channelsValue.toObject();
    for (const QString& key : salesChannelKeys) {
        // An entry is [tickets, amount]: 12 tickets for "dineIn" give the English label "Dine-in
        // (12)". Rows follow the order of salesChannelKeys, not that of the payload.
        const QJsonArray entry = array(channels.value(key), QStringLiteral("channels.") + key);
        const qint64 tickets = number(entry.at(0), QStringLiteral("channels.") + key);
        const qint64 amount = number(entry.at(1), QStringLiteral("channels.") + key);
        document.totalsRows.append({salesChannelLabel(key, context) + QStringLiteral(" (") +
                                        QString::number(tickets) + QLatin1Char(')'),
                                    context.formatMoney(amount)});
    }
    const qint64 received =
        number(payload.value(QStringLiteral("onlineReceived")), QStringLiteral("onlineReceived"));
    // The count is read even when it is zero; only the row is left out.
    if (received > 0)
        document.totalsRows.append(
            {context.text(QStringLiteral("Gelen online sipariş"), QStringLiteral("Online orders received")),
             QString::number(received)});
    const qint64 refused =
        number(payload.value(QStringLiteral("onlineRefused")), QStringLiteral("onlineRefused"));
    if (refused > 0)
        document.totalsRows.append(
            {context.text(QStringLiteral("Reddedilen / iptal"), QStringLiteral("Rejected / cancelled")),
             QString::number(refused)});
    const QJsonArray platforms =
        array(payload.value(QStringLiteral("platforms")), QStringLiteral("platforms"));
    if (!platforms.isEmpty()) {
        document.totalsRows.append({context.upper(context.text(QStringLiteral("Online platformlar"),
                                                               QStringLiteral("Online platforms"))),
                                    QString()});
        for (qsizetype i = 0; i < platforms.size(); ++i) {
            const QString path = QStringLiteral("platforms[%1]").arg(i);
            // A platform is [name, received, rejected or cancelled, tickets, amount] and gives two
            // rows. For a platform "X" with 5, 2 and 3 as its counts, the first reads "X (3)" with
            // the amount, the second "5 received · 2 rejected/cancelled", indented by two spaces.
            const QJsonArray platform = array(platforms.at(i), path);
            const qint64 tickets = number(platform.at(3), path);
            document.totalsRows.append({text(platform.at(0), path) + QStringLiteral(" (") +
                                            QString::number(tickets) + QLatin1Char(')'),
                                        context.formatMoney(number(platform.at(4), path))});
            const QString counts =
                QStringLiteral("  ") + QString::number(number(platform.at(1), path)) +
                context.text(QStringLiteral(" gelen · "), QStringLiteral(" received · ")) +
                QString::number(number(platform.at(2), path)) +
                context.text(QStringLiteral(" red/iptal"), QStringLiteral(" rejected/cancelled"));
            document.totalsRows.append({counts, QString()});
        }
    }
    document.totalsRows.append(
        {context.text(QStringLiteral("Adisyon"), QStringLiteral("Tickets")),
         QString::number(number(payload.value(QStringLiteral("tickets")), QStringLiteral("tickets")))});
    // Revenue is taken from the payload, not summed from the channel rows, so the two agree only
    // if the payload's figures do.
    document.grandTotal = {
        context.upper(context.text(QStringLiteral("Ciro"), QStringLiteral("Revenue"))),
        context.formatMoney(number(payload.value(QStringLiteral("revenue")), QStringLiteral("revenue")))};
    document.footerLines.append(fiscalNote(context));
    return buildPrintout(document, true);
}

QString testPageRuler(PaperWidth paper)
{
    QString ruler;
    for (int j = 1; j <= charsPerLine(paper); ++j) {
        // Tens are tested before fives because a multiple of ten also divides by five. The digit
        // shows the tens, so 58 mm paper gives "....+....1....+....2....+....3..", 32 characters.
        if (j % 10 == 0)
            ruler += QChar(u'0' + (j / 10) % 10);
        else if (j % 5 == 0)
            ruler += QLatin1Char('+');
        else
            ruler += QLatin1Char('.');
    }
    return ruler;
}

Printout layoutTestPage(const QList<LabelValue>& rows,
                        PaperWidth paper,
                        const QString& sampleLine,
                        const QString& title)
{
    Printout printout;
    printout.blocks.append(TextBlock{title, ReceiptAlign::center, true, ReceiptTextSize::large});
    printout.blocks.append(SeparatorBlock{QStringLiteral("=")});
    for (const LabelValue& row : rows)
        printout.blocks.append(RowBlock{row.first, row.second, false, ReceiptTextSize::normal});
    printout.blocks.append(SeparatorBlock{QStringLiteral("-")});
    printout.blocks.append(TextBlock{sampleLine, ReceiptAlign::center, true, ReceiptTextSize::normal});
    printout.blocks.append(SeparatorBlock{QStringLiteral("-")});
    // At normal size the ruler has as many characters as the paper has columns and fills one line;
    // wide text would halve the columns and break it in two.
    printout.blocks.append(
        TextBlock{testPageRuler(paper), ReceiptAlign::left, false, ReceiptTextSize::normal});
    return printout;
}

Printout buildTestPage(const Printer& printer, const PrintContext& context, qint64 nowMs)
{
    // Paper width and code page are shown as stored, while the ruler follows paperWidthFor(): a
    // width of 76 prints "76 mm" above a ruler of 48 characters, and 58 or less gets 32.
    const QList<LabelValue> rows{
        {context.text(QStringLiteral("Ad"), QStringLiteral("Name")), printer.name},
        {context.text(QStringLiteral("Bağlantı"), QStringLiteral("Connection")),
         printer.connection + QLatin1Char(' ') + printer.address},
        {context.text(QStringLiteral("Kağıt"), QStringLiteral("Paper")),
         QString::number(printer.paperWidth) + QStringLiteral(" mm")},
        {context.text(QStringLiteral("Karakter tablosu"), QStringLiteral("Code page")), printer.codepage},
        {context.text(QStringLiteral("Tarih"), QStringLiteral("Date")), context.formatDateTime(nowMs)},
    };
    // The sample holds Turkish letters that ASCII lacks, so a code page that does not match the
    // printer shows up on paper; normalizeReceiptText() turns "₺" into "TL".
    return layoutTestPage(
        rows, paperWidthFor(printer.paperWidth),
        context.text(QStringLiteral("Türkçe: çğıöşü ÇĞİÖŞÜ ₺"), QStringLiteral("Turkish: çğıöşü ÇĞİÖŞÜ ₺")),
        context.upper(context.text(QStringLiteral("Test Sayfası"), QStringLiteral("Test Page"))));
}
