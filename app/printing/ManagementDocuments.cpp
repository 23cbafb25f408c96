/*
 * Turns two sets of accounting figures into printouts. Stored Z report JSON is first read into
 * plain lists whose order is settled at that point, and a builder then lays those lists out as
 * label and value rows. The account statement skips the JSON step and starts from transactions
 * already loaded, deriving its totals and balance from them. Both builders fill a PrintDocument,
 * end it with the fiscal note and hand it to buildPrintout, so section order and text sizes are
 * decided there and not here.
 */
#include "printing/ManagementDocuments.h"

#include "core/money/Currency.h"
#include "data/tables/AccountTransactionsTable.h"
#include "data/tables/BranchesTable.h"
#include "data/tables/CustomersTable.h"
#include "data/tables/PaymentMethodsTable.h"
#include "data/tables/PaymentsTable.h"
#include "printing/PrintDocument.h"
#include "printing/RecordReader.h"
#include "printing/ReportDocuments.h"

#include <QJsonArray>

namespace {

// Shared by the four helpers below, so every malformed field of the record is reported through the
// same reader and message.
const RecordReader reader(QStringLiteral("Hatalı Z raporu kaydı"));

qint64 integer(const QJsonValue& value, const QString& path) { return reader.number(value, path); }
// The dash stands in for a missing name on paper. A caller that needs to recognise a missing value
// passes its own fallback, as the payment kind does with an empty string.
QString name(const QJsonValue& value, const QString& path, const QString& fallback = QStringLiteral("—"))
{
    return reader.text(value, path, fallback);
}
QJsonArray arrayOf(const QJsonObject& object, const QString& key)
{
    return reader.array(object.value(key), key);
}
QJsonObject objectOf(const QJsonValue& value, const QString& path) { return reader.object(value, path); }

// The minus is put in front of the finished text, so callers pass the amount to be deducted as a
// positive figure: 1500 gives "-" followed by the text for 1500 minor units.
QString signedMoney(const PrintContext& context, qint64 minor)
{
    return QLatin1Char('-') + context.formatMoney(minor);
}

} // namespace

// Scans the list from the front and returns the first match. The stored optional is returned as it
// is, so a null entry and a missing key look the same to the caller; hasCashKey tells them apart.
std::optional<qint64> ZReportPrintData::cashValue(const QString& key) const
{
    for (const auto& [k, v] : cash) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

// True also for a key whose stored value is null, because only the key is compared.
bool ZReportPrintData::hasCashKey(const QString& key) const
{
    for (const auto& entry : cash) {
        if (entry.first == key)
            return true;
    }
    return false;
}

// Each field is looked up by key, and a missing key yields an undefined value that the reader
// helpers turn into the default. The second argument of each helper is the field's path within the
// record. List order is fixed here, since buildZReportPrintout prints most lists as they come.
ZReportPrintData zReportPrintDataFromJson(const QJsonObject& object)
{
    ZReportPrintData r;
    r.zNo = integer(object.value(QStringLiteral("zNo")), QStringLiteral("zNo"));
    r.from = integer(object.value(QStringLiteral("from")), QStringLiteral("from"));
    r.to = integer(object.value(QStringLiteral("to")), QStringLiteral("to"));
    r.openedBy = name(object.value(QStringLiteral("openedBy")), QStringLiteral("openedBy"));
    r.closedBy = name(object.value(QStringLiteral("closedBy")), QStringLiteral("closedBy"));
    r.revenue = integer(object.value(QStringLiteral("revenue")), QStringLiteral("revenue"));
    r.tickets = integer(object.value(QStringLiteral("tickets")), QStringLiteral("tickets"));
    r.guests = integer(object.value(QStringLiteral("guests")), QStringLiteral("guests"));
    r.average = integer(object.value(QStringLiteral("average")), QStringLiteral("average"));
    r.discount = integer(object.value(QStringLiteral("discount")), QStringLiteral("discount"));
    r.gift = integer(object.value(QStringLiteral("gift")), QStringLiteral("gift"));
    for (const QJsonValue& element : arrayOf(object, QStringLiteral("payments"))) {
        const QJsonObject p = objectOf(element, QStringLiteral("payments"));
        // The kind falls back to an empty string and not to the dash, because it is a code and not
        // a name to print.
        r.payments.append({name(p.value(QStringLiteral("name")), QStringLiteral("payments.name")),
                           name(p.value(QStringLiteral("kind")), QStringLiteral("payments.kind"), QString()),
                           integer(p.value(QStringLiteral("amount")), QStringLiteral("payments.amount"))});
    }
    for (const QJsonValue& element : arrayOf(object, QStringLiteral("collections"))) {
        const QJsonObject c = objectOf(element, QStringLiteral("collections"));
        r.collections.append(
            {name(c.value(QStringLiteral("name")), QStringLiteral("collections.name")),
             integer(c.value(QStringLiteral("amount")), QStringLiteral("collections.amount"))});
    }
    const QJsonObject adjustments =
        objectOf(object.value(QStringLiteral("adjustments")), QStringLiteral("adjustments"));
    // The three known kinds lead in a fixed order and the record's other keys follow in key order.
    // With GIFT, LOSS and VOID stored, the list becomes VOID, GIFT, WASTE, LOSS, and the rows come
    // out as VOID, GIFT, LOSS.
    QStringList kinds{QStringLiteral("VOID"), QStringLiteral("GIFT"), QStringLiteral("WASTE")};
    for (const QString& key : adjustments.keys()) {
        if (!kinds.contains(key))
            kinds.append(key);
    }
    for (const QString& kind : kinds) {
        // The preset kinds are listed whether or not the record has them, so an absent one must be
        // skipped here or it would be read from an undefined value.
        if (!adjustments.contains(kind))
            continue;
        const QJsonObject a = objectOf(adjustments.value(kind), QStringLiteral("adjustments.") + kind);
        r.adjustments.append(
            {kind, integer(a.value(QStringLiteral("count")), QStringLiteral("adjustments.count")),
             integer(a.value(QStringLiteral("amount")), QStringLiteral("adjustments.amount"))});
    }
    const QJsonObject cash = objectOf(object.value(QStringLiteral("cash")), QStringLiteral("cash"));
    // Null is tested before the number is read, so that "no figure" does not collapse into 0. The
    // printout relies on this to leave out the counted cash and the difference when they have no
    // value.
    for (auto it = cash.constBegin(); it != cash.constEnd(); ++it) {
        r.cash.append({it.key(), it.value().isNull() ? std::nullopt
                                                     : std::optional<qint64>(integer(
                                                           it.value(), QStringLiteral("cash.") + it.key()))});
    }
    const QJsonObject channels =
        objectOf(object.value(QStringLiteral("channels")), QStringLiteral("channels"));
    // Walking salesChannelKeys instead of the stored object gives the channels their fixed order;
    // a stored channel outside that list is not taken over.
    for (const QString& key : salesChannelKeys) {
        if (!channels.contains(key))
            continue;
        const QJsonObject c = objectOf(channels.value(key), QStringLiteral("channels.") + key);
        r.channels.append({key,
                           integer(c.value(QStringLiteral("tickets")), QStringLiteral("channels.tickets")),
                           integer(c.value(QStringLiteral("revenue")), QStringLiteral("channels.revenue"))});
    }
    for (const QJsonValue& element : arrayOf(object, QStringLiteral("platforms"))) {
        const QJsonObject p = objectOf(element, QStringLiteral("platforms"));
        r.platforms.append(
            {name(p.value(QStringLiteral("name")), QStringLiteral("platforms.name")),
             integer(p.value(QStringLiteral("received")), QStringLiteral("platforms.received")),
             integer(p.value(QStringLiteral("refused")), QStringLiteral("platforms.refused")),
             integer(p.value(QStringLiteral("tickets")), QStringLiteral("platforms.tickets")),
             integer(p.value(QStringLiteral("revenue")), QStringLiteral("platforms.revenue"))});
    }
    const QJsonObject foreign =
        objectOf(object.value(QStringLiteral("foreignCash")), QStringLiteral("foreignCash"));
    // QJsonObject iterates in key order, which sorts the currencies by code.
    for (auto it = foreign.constBegin(); it != foreign.constEnd(); ++it)
        r.foreignCash.append({it.key(), integer(it.value(), QStringLiteral("foreignCash.") + it.key())});
    return r;
}

QString correctionKindLabel(const QString& kind, const PrintContext& context)
{
    if (kind == QLatin1String("VOID"))
        return context.text(QStringLiteral("İptal"), QStringLiteral("Void"));
    if (kind == QLatin1String("GIFT"))
        return context.text(QStringLiteral("İkram"), QStringLiteral("Complimentary"));
    if (kind == QLatin1String("WASTE"))
        return context.text(QStringLiteral("Zayi"), QStringLiteral("Waste"));
    // Kinds that the record adds beyond the three known ones end here and print as their raw code.
    return kind;
}

// Day counts, corrections, channels and platforms go to the totals rows, revenue to the grand
// total, and payments and the cash count to the payment rows. No item lines are set, so the items
// section consists of its separator alone.
Printout buildZReportPrintout(const ZReportPrintData& report,
                              const std::optional<Branch>& branch,
                              const PrintContext& context)
{
    // The labels arrive as plain char literals containing Turkish letters, so they must be decoded
    // as UTF-8; Latin-1 would garble them.
    const auto t = [&context](const char* turkish, const char* english) {
        return context.text(QString::fromUtf8(turkish), QString::fromUtf8(english));
    };
    const auto money = [&context](qint64 minor) { return context.formatMoney(minor); };
    // Begins with a space so that it can be joined straight to a label: 3 gives " (3)".
    const auto count = [](qint64 n) { return QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'); };

    PrintDocument document;
    // The branch name must be the first header line, because buildPrintout is called with
    // businessNameShown set and styles that line as the business name. Without a branch the list
    // stays empty and nothing gets that style.
    if (branch)
        document.headerLines.append(branch->name);
    // Upper-casing covers the label and number together and leaves the digits alone: zNo 12 gives
    // "Z REPORT #12" in English.
    document.title = context.upper(t("Z Raporu #", "Z Report #") + QString::number(report.zNo));
    document.infoRows = {{t("Başlangıç", "From"), context.formatDateTime(report.from)},
                         {t("Bitiş", "To"), context.formatDateTime(report.to)},
                         {t("Açan", "Opened by"), report.openedBy},
                         {t("Kapatan", "Closed by"), report.closedBy}};

    // A reference, so rows appended below land in the document itself.
    QList<LabelValue>& totals = document.totalsRows;
    totals.append({t("Adisyon", "Tickets"), QString::number(report.tickets)});
    totals.append({t("Kişi", "Guests"), QString::number(report.guests)});
    totals.append({t("Ortalama adisyon", "Average ticket"), money(report.average)});
    // Discount and complimentary rows appear only for amounts above zero, while the three rows
    // before them are printed even at 0.
    if (report.discount > 0)
        totals.append({t("İndirim", "Discount"), money(report.discount)});
    if (report.gift > 0)
        totals.append({t("İkram", "Complimentary"), money(report.gift)});
    for (const ZReportPrintData::Adjustment& adjustment : report.adjustments)
        totals.append({correctionKindLabel(adjustment.kind, context) + count(adjustment.count),
                       money(adjustment.amount)});
    // The order is imposed again here, so the rows come out right even if report.channels was
    // filled in another order. A channel without tickets gets no row, whatever its revenue.
    for (const QString& key : salesChannelKeys) {
        for (const ZReportPrintData::Channel& channel : report.channels) {
            if (channel.name == key && channel.tickets > 0)
                totals.append(
                    {salesChannelLabel(key, context) + count(channel.tickets), money(channel.revenue)});
        }
    }
    if (!report.platforms.isEmpty()) {
        // A row with an empty value serves as the heading of the platform block.
        totals.append({context.upper(t("Online platformlar", "Online platforms")), QString()});
        for (const ZReportPrintData::Platform& platform : report.platforms) {
            totals.append({platform.name + count(platform.tickets), money(platform.revenue)});
            // Each platform takes two rows: its sales, then an indented line of order counts with
            // no amount. Received 12 and refused 2 give "  12 received · 2 rejected/cancelled".
            totals.append({QStringLiteral("  ") + QString::number(platform.received) +
                               t(" gelen · ", " received · ") + QString::number(platform.refused) +
                               t(" red/iptal", " rejected/cancelled"),
                           QString()});
        }
    }
    document.grandTotal = {context.upper(t("Ciro", "Revenue")), money(report.revenue)};

    QList<LabelValue>& payments = document.paymentRows;
    for (const ZReportPrintData::Payment& payment : report.payments)
        payments.append({payment.name, money(payment.amount)});
    for (const ZReportPrintData::Collection& collection : report.collections)
        payments.append(
            {t("Tahsilat", "Collection") + QStringLiteral(": ") + collection.name, money(collection.amount)});
    // Treats a missing key and a stored null as 0, which suits the opening, sales and expected
    // rows that are printed in any case. The counted cash and the difference must not go through
    // it, as a null there means no row.
    const auto cash = [&report](const char* key) {
        return report.cashValue(QString::fromLatin1(key)).value_or(0);
    };
    payments.append({t("Açılış kasası", "Opening cash"), money(cash("opening"))});
    payments.append({t("Nakit satış", "Cash sales"), money(cash("sales"))});
    // Shown with a minus directly under the cash sales, as a deduction from them, and only when
    // the equivalent is above zero.
    if (cash("foreignStore") > 0)
        payments.append({t("Dövizle alınan (karşılığı)", "Received in foreign cash (equivalent)"),
                         signedMoney(context, cash("foreignStore"))});
    // Tested against zero and not for being positive, so a negative figure is printed too.
    if (cash("collections") != 0)
        payments.append({t("Nakit tahsilat", "Cash collections"), money(cash("collections"))});
    if (cash("in") != 0)
        payments.append({t("Kasa giriş", "Cash in"), money(cash("in"))});
    if (cash("out") != 0)
        payments.append({t("Kasa çıkış", "Cash out"), signedMoney(context, cash("out"))});
    payments.append({t("Beklenen nakit", "Expected cash"), money(cash("expected"))});
    // These amounts are minor units of their own currency. context.formatMoney would label them
    // with the store currency's symbol, so each code gets a formatter with its own symbol, while
    // the number style still follows the document's language.
    for (const auto& [code, amount] : report.foreignCash) {
        const MoneyFormatter formatter =
            initMoneyFormatter(context.isTurkish() ? QStringLiteral("tr-TR") : QStringLiteral("en-US"),
                               currencyFor(code).symbol());
        payments.append({t("Beklenen ", "Expected ") + code, formatter.formatMoney(Money(amount))});
    }
    // Asks cashValue directly to keep "no value" apart from zero: a difference of 0 prints as a
    // zero amount, whereas a null or absent one leaves the row out.
    if (const std::optional<qint64> counted = report.cashValue(QStringLiteral("counted")))
        payments.append({t("Sayılan nakit", "Counted cash"), money(*counted)});
    if (const std::optional<qint64> difference = report.cashValue(QStringLiteral("difference")))
        payments.append({t("Fark", "Difference"), money(*difference)});

    document.footerLines.append(fiscalNote(context));
    return buildPrintout(document, true);
}

// Only the exact type "DEBIT" counts as a charge, and totalCredits takes everything else, so each
// transaction falls into exactly one of the two sums. Charges of 5000 and 2000 and a payment of
// 3000 give 7000, 3000 and a balance of 4000.
qint64 AccountStatementData::totalDebits() const
{
    qint64 sum = 0;
    for (const AccountTransaction& transaction : transactions) {
        if (transaction.type == QLatin1String("DEBIT"))
            sum += transaction.amount;
    }
    return sum;
}

// The test must stay the exact opposite of the one in totalDebits, or a transaction would be
// counted twice or dropped from the balance.
qint64 AccountStatementData::totalCredits() const
{
    qint64 sum = 0;
    for (const AccountTransaction& transaction : transactions) {
        if (transaction.type != QLatin1String("DEBIT"))
            sum += transaction.amount;
    }
    return sum;
}

// Prints one line per transaction in the order given, with no sorting of its own. The print time
// is a parameter and the clock is not read here, so equal input gives an equal document.
Printout buildAccountStatementPrintout(const AccountStatementData& account,
                                       const QList<PaymentMethod>& methods,
                                       const std::optional<Branch>& branch,
                                       const PrintContext& context,
                                       qint64 printedAt)
{
    const Customer& customer = account.customer;
    PrintDocument document;
    if (branch) {
        // The name goes in before the address because the first header line is styled as the
        // business name.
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
    // The row depends on the number alone. The office is optional, and trimming removes the space
    // left in front when it is missing.
    if (customer.taxNo)
        document.infoRows.append(
            {context.text(QStringLiteral("Vergi / TC No"), QStringLiteral("Tax / ID No")),
             (customer.taxOffice.value_or(QString()) + QLatin1Char(' ') + *customer.taxNo).trimmed()});
    document.infoRows.append(
        {context.text(QStringLiteral("Tarih"), QStringLiteral("Date")), context.formatDateTime(printedAt)});

    // Indexed by id once, so that each payment line finds its method without searching the list
    // again.
    QHash<QString, QString> methodNames;
    for (const PaymentMethod& method : methods)
        methodNames.insert(method.id, method.name);
    for (const AccountTransaction& transaction : account.transactions) {
        const bool debit = transaction.type == QLatin1String("DEBIT");
        QString description;
        if (debit) {
            // A charge is described by its ticket number. The lookup gives an empty string for an
            // id that is not in the map, so both a charge without a ticket and one with an unknown
            // ticket fall back to the transaction's own description.
            description =
                transaction.ticketId ? account.ticketNoById.value(*transaction.ticketId) : QString();
            if (description.isEmpty())
                description = transaction.description.value_or(QString());
        } else {
            description = context.text(QStringLiteral("Tahsilat"), QStringLiteral("Payment"));
            // A payment whose method is unset or not in the list keeps the bare label.
            if (transaction.methodId && methodNames.contains(*transaction.methodId))
                description += QLatin1Char(' ') + methodNames.value(*transaction.methodId);
        }
        const QString amount = context.formatMoney(transaction.amount);
        // The date takes the place a bill uses for the quantity. Charges print unsigned and
        // payments with a minus, matching the signs of the two totals below.
        document.lines.append(PrintDocumentLine{context.formatDate(transaction.createdAt),
                                                description,
                                                debit ? amount : QLatin1Char('-') + amount,
                                                {}});
    }
    document.totalsRows.append({context.text(QStringLiteral("Toplam Borç"), QStringLiteral("Total Charged")),
                                context.formatMoney(account.totalDebits())});
    document.totalsRows.append(
        {context.text(QStringLiteral("Toplam Tahsilat"), QStringLiteral("Total Collected")),
         signedMoney(context, account.totalCredits())});
    // The letter carries the direction, so the amount is printed without a sign: 4000 gets "Dr" in
    // English and -500 prints as 500 with "Cr". A zero balance has no letter, and trimming removes
    // the space meant for it.
    const qint64 balance = account.balance();
    const QString suffix = balance > 0   ? context.text(QStringLiteral("B"), QStringLiteral("Dr"))
                           : balance < 0 ? context.text(QStringLiteral("A"), QStringLiteral("Cr"))
                                         : QString();
    document.grandTotal = {context.upper(context.text(QStringLiteral("Bakiye"), QStringLiteral("Balance"))),
                           (context.formatMoney(qAbs(balance)) + QLatin1Char(' ') + suffix).trimmed()};
    // Put among the payment rows to keep it apart from the sums. Without a limit these rows stay
    // empty, and buildPrintout then omits their separator as well.
    if (customer.creditLimit)
        document.paymentRows.append(
            {context.text(QStringLiteral("Kredi Limiti"), QStringLiteral("Credit Limit")),
             context.formatMoney(*customer.creditLimit)});
    document.footerLines.append(fiscalNote(context));
    return buildPrintout(document, true);
}
