/*
 * Turns a Z report and a customer's account into printouts. Each builder fills a PrintDocument
 * section by section, from the header and info rows down to the fiscal note in the footer, and
 * passes it to buildPrintout. The PrintContext chooses between Turkish and English and formats
 * money and dates, with amounts passed to it in minor units. The Z report's figures are printed as
 * the report holds them, while the statement's totals and balance are computed by CustomerAccount
 * from its rows.
 */
#include "payments/ManagementDocuments.h"

#include "core/money/Currency.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PaymentsTable.h"
#include "printing/PrintDocument.h"
#include "printing/ReportDocuments.h"

namespace {

// Takes the size of a deduction and puts the minus in front itself, so callers pass the amount
// without a sign.
QString signedMoney(const PrintContext& context, qint64 minor)
{
    return QLatin1Char('-') + context.formatMoney(minor);
}

} // namespace

QString correctionKindLabel(const QString& kind, const PrintContext& context)
{
    if (kind == QLatin1String("VOID"))
        return context.text(QStringLiteral("İptal"), QStringLiteral("Void"));
    if (kind == QLatin1String("GIFT"))
        return context.text(QStringLiteral("İkram"), QStringLiteral("Complimentary"));
    if (kind == QLatin1String("WASTE"))
        return context.text(QStringLiteral("Zayi"), QStringLiteral("Waste"));
    // A kind without a label is printed as its code, so its row still says what it is about.
    return kind;
}

Printout buildZReportPrintout(const ZReport& report,
                              const std::optional<Branch>& branch,
                              const PrintContext& context)
{
    // The Turkish texts hold letters outside Latin-1, so the narrow literals must be decoded as
    // UTF-8.
    const auto t = [&context](const char* turkish, const char* english) {
        return context.text(QString::fromUtf8(turkish), QString::fromUtf8(english));
    };
    const auto money = [&context](qint64 minor) { return context.formatMoney(minor); };
    // Gives the suffix for a label: 3 becomes " (3)".
    const auto count = [](qint64 n) { return QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'); };

    PrintDocument document;
    if (branch)
        document.headerLines.append(branch->name);
    document.title = context.upper(t("Z Raporu #", "Z Report #") + QString::number(report.zNo));
    document.infoRows = {{t("Başlangıç", "From"), context.formatDateTime(report.from)},
                         {t("Bitiş", "To"), context.formatDateTime(report.to)},
                         {t("Açan", "Opened by"), report.openedBy},
                         {t("Kapatan", "Closed by"), report.closedBy}};

    QList<LabelValue>& totals = document.totalsRows;
    totals.append({t("Adisyon", "Tickets"), QString::number(report.tickets)});
    totals.append({t("Kişi", "Guests"), QString::number(report.guests)});
    totals.append({t("Ortalama adisyon", "Average ticket"), money(report.average)});
    // Discounts and complimentary items get a row only when there were any, unlike the ticket
    // figures above, which are printed even at zero.
    if (report.discount > 0)
        totals.append({t("İndirim", "Discount"), money(report.discount)});
    if (report.gift > 0)
        totals.append({t("İkram", "Complimentary"), money(report.gift)});
    for (const ZReport::Adjustment& adjustment : report.adjustments)
        totals.append({correctionKindLabel(adjustment.kind, context) + count(adjustment.count),
                       money(adjustment.amount)});
    // The outer loop over the keys fixes the printed order, whatever order the report lists its
    // channels in. Channels without tickets get no row.
    for (const QString& key : salesChannelKeys) {
        for (const ZReport::Channel& channel : report.channels) {
            if (channel.name == key && channel.tickets > 0)
                totals.append(
                    {salesChannelLabel(key, context) + count(channel.tickets), money(channel.revenue)});
        }
    }
    if (!report.platforms.isEmpty()) {
        // The empty value makes this row a heading for the platforms below it.
        totals.append({context.upper(t("Online platformlar", "Online platforms")), QString()});
        for (const ZReport::Platform& platform : report.platforms) {
            totals.append({platform.name + count(platform.tickets), money(platform.revenue)});
            // Each platform takes a second, indented row for its order counts, such as "  12
            // received · 2 rejected/cancelled", with no amount beside it.
            totals.append({QStringLiteral("  ") + QString::number(platform.received) +
                               t(" gelen · ", " received · ") + QString::number(platform.refused) +
                               t(" red/iptal", " rejected/cancelled"),
                           QString()});
        }
    }
    // Sales of earlier days that reached the main register after those days were closed.
    if (!report.late.isEmpty())
        totals.append({t("Önceki günlerden gelen", "From earlier days") + count(report.late.tickets),
                       money(report.late.revenue)});
    // Taken from the report and not added up from the rows above, which mix revenue with counts,
    // discounts and corrections.
    document.grandTotal = {context.upper(t("Ciro", "Revenue")), money(report.revenue)};

    QList<LabelValue>& payments = document.paymentRows;
    for (const ZReport::Payment& payment : report.payments)
        payments.append({payment.name, money(payment.amount)});
    // The prefix keeps money collected on accounts apart from ticket payments, as the same method
    // name can appear in both lists.
    for (const ZReport::Collection& collection : report.collections)
        payments.append(
            {t("Tahsilat", "Collection") + QStringLiteral(": ") + collection.name, money(collection.amount)});
    // A missing figure reads as 0, which suits rows that are left out or printed as zero. Where
    // missing and zero must differ, as for the counted cash below, cashValue is asked directly.
    const auto cash = [&report](const char* key) {
        return report.cashValue(QString::fromLatin1(key)).value_or(0);
    };
    payments.append({t("Açılış kasası", "Opening cash"), money(cash("opening"))});
    payments.append({t("Nakit satış", "Cash sales"), money(cash("sales"))});
    // Printed as a deduction, hence only when above 0: signedMoney adds the minus itself.
    if (cash("foreignStore") > 0)
        payments.append({t("Dövizle alınan (karşılığı)", "Received in foreign cash (equivalent)"),
                         signedMoney(context, cash("foreignStore"))});
    // Tested against 0 and not for being above it, so a negative figure is printed too.
    if (cash("collections") != 0)
        payments.append({t("Nakit tahsilat", "Cash collections"), money(cash("collections"))});
    if (cash("in") != 0)
        payments.append({t("Kasa giriş", "Cash in"), money(cash("in"))});
    if (cash("out") != 0)
        payments.append({t("Kasa çıkış", "Cash out"), signedMoney(context, cash("out"))});
    payments.append({t("Beklenen nakit", "Expected cash"), money(cash("expected"))});
    for (const auto& [code, amount] : report.foreignCash) {
        // Each foreign currency needs a formatter with its own symbol; the number style still
        // follows the language of the printout.
        const MoneyFormatter formatter =
            initMoneyFormatter(context.isTurkish() ? QStringLiteral("tr-TR") : QStringLiteral("en-US"),
                               currencyFor(code).symbol());
        payments.append({t("Beklenen ", "Expected ") + code, formatter.formatMoney(Money(amount))});
    }
    // Prints a counted amount of 0 but leaves the row out when no count is recorded, so an empty
    // drawer does not look like an uncounted one. The difference follows the same rule.
    if (const std::optional<qint64> counted = report.cashValue(QStringLiteral("counted")))
        payments.append({t("Sayılan nakit", "Counted cash"), money(*counted)});
    if (const std::optional<qint64> difference = report.cashValue(QStringLiteral("difference")))
        payments.append({t("Fark", "Difference"), money(*difference)});

    document.footerLines.append(fiscalNote(context));
    return buildPrintout(document, true);
}

Printout buildAccountStatementPrintout(const CustomerAccount& account,
                                       const QList<PaymentMethod>& methods,
                                       const std::optional<Branch>& branch,
                                       const PrintContext& context,
                                       qint64 printedAt)
{
    const Customer& customer = account.customer;
    PrintDocument document;
    // The address is printed only under a branch name; without a branch the statement has no
    // header lines.
    if (branch) {
        document.headerLines.append(branch->name);
        if (branch->address)
            document.headerLines.append(*branch->address);
    }
    document.title =
        context.upper(context.text(QStringLiteral("Cari Ekstre"), QStringLiteral("Account Statement")));
    document.infoRows.append(
        {context.text(QStringLiteral("Cari"), QStringLiteral("Account")), customer.name});
    if (customer.phone)
        document.infoRows.append(
            {context.text(QStringLiteral("Telefon"), QStringLiteral("Phone")), *customer.phone});
    // The tax office goes before the number when it is known; trimming removes the leading space
    // left when it is not.
    if (customer.taxNo)
        document.infoRows.append(
            {context.text(QStringLiteral("Vergi / TC No"), QStringLiteral("Tax / ID No")),
             (customer.taxOffice.value_or(QString()) + QLatin1Char(' ') + *customer.taxNo).trimmed()});
    document.infoRows.append(
        {context.text(QStringLiteral("Tarih"), QStringLiteral("Date")), context.formatDateTime(printedAt)});

    // Maps ids to names once, so that the loop does not search the methods for every transaction.
    QHash<QString, QString> methodNames;
    for (const PaymentMethod& method : methods)
        methodNames.insert(method.id, method.name);
    for (const AccountTransaction& transaction : account.transactions) {
        const bool debit = transaction.type == QLatin1String("DEBIT");
        QString description;
        // A charge is named by its ticket's number. It falls back to its own description when it
        // has no ticket or the account holds no number for that ticket.
        if (debit) {
            description =
                transaction.ticketId ? account.ticketNumbers.value(*transaction.ticketId) : QString();
            if (description.isEmpty())
                description = transaction.description.value_or(QString());
        } else {
            // A credit is named by its method, as in "Payment" followed by the method's name. If
            // the given list lacks the method, the plain word stands alone; the note stored with
            // the credit is not printed.
            description = context.text(QStringLiteral("Tahsilat"), QStringLiteral("Payment"));
            if (transaction.methodId && methodNames.contains(*transaction.methodId))
                description += QLatin1Char(' ') + methodNames.value(*transaction.methodId);
        }
        const QString amount = context.formatMoney(transaction.amount);
        // The type and not the stored amount decides the sign: a charge of 500 prints as it is, a
        // credit of 200 with a minus in front.
        document.lines.append(PrintDocumentLine{context.formatDate(transaction.createdAt),
                                                description,
                                                debit ? amount : QLatin1Char('-') + amount,
                                                {}});
    }
    document.totalsRows.append({context.text(QStringLiteral("Toplam Borç"), QStringLiteral("Total Charged")),
                                context.formatMoney(account.totalDebits().amountMinor())});
    document.totalsRows.append(
        {context.text(QStringLiteral("Toplam Tahsilat"), QStringLiteral("Total Collected")),
         signedMoney(context, account.totalCredits().amountMinor())});
    const qint64 balance = account.balance().amountMinor();
    // The letter carries the direction, so the amount is printed without a sign: a balance of 300
    // gets Dr, and one of -50 prints as 50 with Cr. At zero there is no letter, and trimming
    // removes the space before it.
    const QString suffix = balance > 0   ? context.text(QStringLiteral("B"), QStringLiteral("Dr"))
                           : balance < 0 ? context.text(QStringLiteral("A"), QStringLiteral("Cr"))
                                         : QString();
    document.grandTotal = {context.upper(context.text(QStringLiteral("Bakiye"), QStringLiteral("Balance"))),
                           (context.formatMoney(qAbs(balance)) + QLatin1Char(' ') + suffix).trimmed()};
    // Tests whether a limit is set, not its size, so a limit of 0 is printed too.
    if (customer.creditLimit)
        document.paymentRows.append(
            {context.text(QStringLiteral("Kredi Limiti"), QStringLiteral("Credit Limit")),
             context.formatMoney(*customer.creditLimit)});
    document.footerLines.append(fiscalNote(context));
    return buildPrintout(document, true);
}
