/*
 * Builds the designer's preview from made-up ticket data, using the same document builders and
 * layout step that take real template settings. designerSampleOutput gets a Printout from
 * designerSamplePrintout, which picks the kitchen or the bill sample, and then lays it out into
 * lines for the chosen paper. The amounts in the bill sample are fixed numbers that agree with
 * each other, so changing one means changing the others. Only the print contexts are kept between
 * calls.
 */
#include "printing/DesignerSample.h"

#include "core/money/Currency.h"
#include "data/AppDatabase.h"
#include "printing/KitchenTicketDocument.h"
#include "printing/PrintDocument.h"
#include "printing/PrintJobCodes.h"
#include "printing/PrintoutLayout.h"

#include <QHash>

namespace {

// Shared by the kitchen and the bill sample, so switching the kind in the designer keeps the same
// ticket.
const QString sampleTicketNo = QStringLiteral("A-1024");
const QString sampleWaiter = QStringLiteral("Ayşe");
const QString sampleCustomer = QStringLiteral("Mehmet Yılmaz");
const QString samplePhone = QStringLiteral("0532 000 00 00");

Printout kitchenSample(const ReceiptTemplateSettings& settings, const PrintContext& context, qint64 now)
{
    // The three lines differ on purpose in what they carry: one has a modifier, one has a note and
    // one has neither, so template settings that affect these parts have something to act on.
    const QList<KitchenItemLine> items{
        {QStringLiteral("2x"),
         context.text(QStringLiteral("Adana Kebap"), QStringLiteral("Adana Kebab")),
         std::nullopt,
         {context.text(QStringLiteral("Acılı"), QStringLiteral("Spicy"))},
         std::nullopt},
        {QStringLiteral("1x"),
         context.text(QStringLiteral("Mercimek Çorbası"), QStringLiteral("Lentil Soup")),
         std::nullopt,
         {},
         context.text(QStringLiteral("Soğansız"), QStringLiteral("No onions"))},
        {QStringLiteral("3x"), QStringLiteral("Ayran"), std::nullopt, {}, std::nullopt},
    };
    return buildKitchenPrintout(
        context.upper(context.text(QStringLiteral("Mutfak"), QStringLiteral("Kitchen"))),
        context.text(QStringLiteral("Masa"), QStringLiteral("Table")) + QStringLiteral(" 5"), items,
        sampleTicketNo, sampleWaiter, sampleCustomer, samplePhone, context.formatTime(now), settings,
        context);
}

// `kind` changes only the title and the payment rows; a kind other than "RECEIPT" gives the bill.
Printout billSample(const QString& kind,
                    const ReceiptTemplateSettings& settings,
                    const std::optional<Branch>& branch,
                    const PrintContext& context,
                    qint64 now)
{
    const bool receipt = kind == PrintJobKind::receipt;
    ReceiptDocumentInput input;
    input.businessName = branch ? branch->name : QStringLiteral("Brevano");
    // An address of nothing but spaces counts as missing, yet a real one is passed on untrimmed.
    input.businessAddress = branch && branch->address && !branch->address->trimmed().isEmpty()
                                ? *branch->address
                                : context.text(QStringLiteral("Örnek Mah. Lezzet Sok. No:1 İstanbul"),
                                               QStringLiteral("1 Sample Street, Istanbul"));
    // Tax office and number are joined with a space. Without an office the text would start with
    // that space, so the result is trimmed: "" and "123" give "123", not " 123".
    input.taxNumber =
        branch && branch->taxNo && !branch->taxNo->trimmed().isEmpty()
            ? (branch->taxOffice.value_or(QString()) + QLatin1Char(' ') + *branch->taxNo).trimmed()
            : QStringLiteral("Kadıköy 1234567890");
    input.title =
        context.upper(receipt ? context.text(QStringLiteral("Tahsilat Fişi"), QStringLiteral("Receipt"))
                              : context.text(QStringLiteral("Adisyon"), QStringLiteral("Bill")));
    input.tableName = QStringLiteral("5");
    input.ticketNo = sampleTicketNo;
    input.dateText = context.formatDateTime(now);
    input.waiterName = sampleWaiter;
    input.accountName = sampleCustomer;
    input.phone = samplePhone;
    // The amounts are totals per line, not unit prices: 64000 + 18000 + 9000 = 91000, the grand
    // total below.
    input.lines = {
        {QStringLiteral("2x"),
         context.text(QStringLiteral("Adana Kebap"), QStringLiteral("Adana Kebab")),
         context.formatMoney(64000),
         {QStringLiteral("+ ") + context.text(QStringLiteral("Acılı"), QStringLiteral("Spicy"))}},
        {QStringLiteral("1x"),
         context.text(QStringLiteral("Mercimek Çorbası"), QStringLiteral("Lentil Soup")),
         context.formatMoney(18000),
         {}},
        {QStringLiteral("3x"), QStringLiteral("Ayran"), context.formatMoney(9000), {}},
    };
    // The VAT is contained in the total, not added to it: 91000 × 10 / 110 = 8272.7, rounded to
    // 8273.
    input.taxRows = {
        {context.text(QStringLiteral("KDV %10"), QStringLiteral("VAT 10%")), context.formatMoney(8273)}};
    input.grandTotal = {context.upper(context.text(QStringLiteral("Toplam"), QStringLiteral("Total"))),
                        context.formatMoney(91000)};
    // On the receipt 100000 in cash against 91000 leaves 9000 change; on the bill nothing is paid
    // yet, so the remaining amount is the whole total.
    if (receipt)
        input.paymentRows = {
            {context.text(QStringLiteral("Nakit"), QStringLiteral("Cash")), context.formatMoney(100000)},
            {context.text(QStringLiteral("Para Üstü"), QStringLiteral("Change")), context.formatMoney(9000)}};
    else
        input.paymentRows = {
            {context.text(QStringLiteral("Kalan"), QStringLiteral("Remaining")), context.formatMoney(91000)}};
    return buildReceiptDocument(input, settings, context);
}

} // namespace

Printout designerSamplePrintout(const QString& kind,
                                const ReceiptTemplateSettings& settings,
                                const std::optional<Branch>& branch,
                                const QString& locale,
                                qint64 now)
{
    // A language's formats are costly to set up, and the sample is built on every keystroke.
    static QHash<QString, PrintContext> contexts;
    // The base currency is part of the key, so after a currency change a new context is built
    // instead of reusing one made for the old currency.
    const QString key = locale + QLatin1Char('-') + baseCurrencyCode();
    auto known = contexts.constFind(key);
    if (known == contexts.constEnd())
        known = contexts.insert(key, PrintContext(locale));
    // This refers to an entry inside the hash, and a later insert may move entries. It is used
    // only within this call and must not be kept.
    const PrintContext& context = *known;
    return kind == PrintJobKind::kitchen ? kitchenSample(settings, context, now)
                                         : billSample(kind, settings, branch, context, now);
}

PreviewOutput designerSampleOutput(const QString& kind,
                                   const ReceiptTemplateSettings& settings,
                                   PaperWidth paper,
                                   const std::optional<Branch>& branch,
                                   const QString& locale,
                                   qint64 now)
{
    const Printout printout = designerSamplePrintout(kind, settings, branch, locale, now);
    PreviewOutput output;
    output.jobId = QStringLiteral("design");
    output.kind = kind;
    output.charsPerLine = charsPerLine(paper);
    // The code page is fixed, so the preview doesn't depend on the one set for a real printer. The
    // lines stay text here; no printer bytes are made.
    output.lines = layoutPrintout(printout, PrintOptions{paper, EscPosCodepage::cp857});
    return output;
}

QCoro::Task<std::optional<Branch>> loadDesignerBranch(AppDatabase& database)
{
    auto reading = database.select(database.branches(), QStringLiteral("LIMIT 1"));
    const QList<Branch> rows = co_await std::move(reading);
    // An empty table gives nullopt, for which billSample falls back to its sample texts.
    co_return rows.isEmpty() ? std::nullopt : std::optional<Branch>(rows.front());
}
