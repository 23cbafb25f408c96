/*
 * Shows a stored Z report as a column of label and value rows in a dialog. showZReportDetail fills
 * the dialog's options and gives it a function that builds the body; that function runs addSales,
 * addDrawer and addLate over one DetailColumn, then adds the print button. The column appends in
 * call order, so the order of the calls is the order on screen. The figures are formatted as
 * stored, with no sums made here. Printing goes by the work period's id and not by the report
 * shown.
 */
#include "reports/ui/ZReportDetail.h"

#include "core/logging/ErrorHooks.h"
#include "core/money/Currency.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/DateTimeText.h"
#include "payments/ui/DaySummaryRow.h"
#include "payments/ui/ZReportPrint.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/ActionButton.h"
#include "shell/ui/AppDialog.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/SectionHeader.h"
#include "shell/ui/Widgets.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order in which channels are listed, whatever their order in the report. A key also has to be
// here to get a row.
const QStringList channelOrder{QStringLiteral("dineIn"), QStringLiteral("takeaway"),
                               QStringLiteral("delivery"), QStringLiteral("online")};

QString channelLabel(const QString& key, const AppLocalizations& l10n)
{
    if (key == QStringLiteral("dineIn"))
        return l10n.pick(QStringLiteral("Masa"), QStringLiteral("Dine-in"));
    if (key == QStringLiteral("takeaway"))
        return l10n.pick(QStringLiteral("Gel-al"), QStringLiteral("Takeaway"));
    if (key == QStringLiteral("delivery"))
        return l10n.pick(QStringLiteral("Paket servis"), QStringLiteral("Delivery"));
    // Reached for "online", the one key of channelOrder not tested above; the word is the same in
    // both languages.
    return QStringLiteral("Online");
}

// Builds the column of the detail: rows, headings and dividers in order.
class DetailColumn
{
public:
    // The layout is installed on the body and the widgets made here are its children, so they
    // outlive this helper, which can be a local variable.
    DetailColumn(QWidget* body, const AppLocalizations& l10n)
        : m_body(body)
        , m_column(new QVBoxLayout(body))
        , m_l10n(l10n)
        , m_money(MoneyFormatter::forLocale(l10n.locale()))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
    }

    [[nodiscard]] QString pick(const char* turkish, const char* english) const
    {
        // The literals hold letters such as "ç" and "ı", so they are read as UTF-8; Latin-1 would
        // garble them.
        return m_l10n.pick(QString::fromUtf8(turkish), QString::fromUtf8(english));
    }
    [[nodiscard]] QString money(qint64 minor) const { return m_money.formatMoney(Money(minor)); }

    DaySummaryRow* row(const QString& label,
                       const QString& value,
                       bool emphasised = false,
                       std::optional<QColor> colour = std::nullopt,
                       const QString& key = {})
    {
        auto* line = new DaySummaryRow(label, value, m_body, emphasised, colour, key);
        m_column->addWidget(line);
        return line;
    }
    void heading(const QString& title) { m_column->addWidget(new SectionHeader(title, m_body)); }
    void divider()
    {
        m_column->addSpacing(8);
        m_column->addWidget(makeDivider(m_body));
        m_column->addSpacing(8);
    }
    void add(QWidget* widget) { m_column->addWidget(widget); }
    void gap(int height) { m_column->addSpacing(height); }
    [[nodiscard]] QWidget* body() const { return m_body; }
    [[nodiscard]] const AppLocalizations& l10n() const { return m_l10n; }

private:
    // Not owned: the body belongs to its Qt parent.
    QWidget* m_body;
    QVBoxLayout* m_column;
    AppLocalizations m_l10n;
    MoneyFormatter m_money;
};

// Rows follow the report's fields; the channel and platform headings appear when their lists have
// entries, so an empty list leaves no bare heading.
void addSales(DetailColumn& d, const ZReport& report)
{
    d.row(d.pick("Açan", "Opened by"), report.openedBy);
    d.row(d.pick("Kapatan", "Closed by"), report.closedBy);
    d.divider();
    d.row(d.pick("Ciro", "Revenue"), d.money(report.revenue), true);
    d.row(d.pick("Adisyon", "Tickets"), QString::number(report.tickets));
    d.row(d.pick("Kişi", "Guests"), QString::number(report.guests));
    d.row(d.pick("Ortalama adisyon", "Average ticket"), d.money(report.average));
    d.row(d.pick("İndirim", "Discount"), d.money(report.discount));
    d.row(d.pick("İkram", "Complimentary"), d.money(report.gift));
    // One row for each stored kind with its count in the label: a "GIFT" entry with count 2 reads
    // "Complimentary (2)" in English.
    for (const ZReport::Adjustment& adjustment : report.adjustments) {
        d.row(adjustmentLabel(adjustment.kind, d.l10n().isTurkish()) + QStringLiteral(" (") +
                  QString::number(adjustment.count) + QLatin1Char(')'),
              d.money(adjustment.amount));
    }
    if (!report.channels.isEmpty()) {
        d.heading(d.pick("Satış kanalları", "Sales channels"));
        // Walks the fixed order outside and the report's channels inside, so channels stored as
        // online, dineIn come out as dine-in, then online. Two entries with the same name would
        // give two rows.
        for (const QString& key : channelOrder) {
            for (const ZReport::Channel& channel : report.channels) {
                if (channel.name == key)
                    d.row(channelLabel(key, d.l10n()) + QStringLiteral(" (") +
                              QString::number(channel.tickets) + QLatin1Char(')'),
                          d.money(channel.revenue));
            }
        }
    }
    if (!report.platforms.isEmpty()) {
        d.heading(d.pick("Online platformlar", "Online platforms"));
        for (const ZReport::Platform& platform : report.platforms) {
            // With 5 tickets, 7 received and 2 refused, the English label is the platform's name
            // and "(5 tickets · 7 received · 2 rejected/cancelled)".
            d.row(platform.name + QStringLiteral(" (") + QString::number(platform.tickets) +
                      d.pick(" adisyon", " tickets") + QStringLiteral(" · ") +
                      QString::number(platform.received) + d.pick(" gelen · ", " received · ") +
                      QString::number(platform.refused) + d.pick(" red/iptal", " rejected/cancelled") +
                      QLatin1Char(')'),
                  d.money(platform.revenue));
        }
    }
    // This heading has no test for an empty list, so it stands even when no payment was stored.
    d.heading(d.pick("Ödeme yöntemleri", "Payment methods"));
    for (const ZReport::Payment& payment : report.payments)
        d.row(payment.name, d.money(payment.amount));
    // Collections share the heading with the payments, so the prefix in the label is what tells
    // them apart.
    for (const ZReport::Collection& collection : report.collections)
        d.row(d.pick("Tahsilat", "Collection") + QStringLiteral(": ") + collection.name,
              d.money(collection.amount));
}

void addDrawer(DetailColumn& d, const ZReport& report)
{
    // A value missing from the report counts as 0, so the fixed rows below keep their place. The
    // counted cash and the difference don't go through this helper, because for them missing and 0
    // mean different things.
    auto cash = [&report](const char* key) { return report.cashValue(QString::fromLatin1(key)).value_or(0); };
    d.heading(d.pick("Kasa", "Cash drawer"));
    d.row(d.pick("Açılış kasası", "Opening cash"), d.money(cash("opening")));
    d.row(d.pick("Nakit satış", "Cash sales"), d.money(cash("sales")));
    // Shown just for a positive amount. The minus is text put before the formatted figure, so the
    // stored value has to be unsigned; the "Cash out" row works the same way.
    if (cash("foreignStore") > 0)
        d.row(d.pick("Dövizle alınan (karşılığı)", "Received in foreign cash (equivalent)"),
              QStringLiteral("-") + d.money(cash("foreignStore")));
    d.row(d.pick("Nakit tahsilat", "Cash collections"), d.money(cash("collections")));
    d.row(d.pick("Kasa giriş", "Cash in"), d.money(cash("in")));
    d.row(d.pick("Kasa çıkış", "Cash out"), QStringLiteral("-") + d.money(cash("out")));
    d.row(d.pick("Beklenen nakit", "Expected cash"), d.money(cash("expected")), true);
    // Each currency has its own expected amount, formatted by its code and not converted or added
    // to the figure above.
    for (const auto& [code, amount] : report.foreignCash) {
        d.row(d.pick("Beklenen ", "Expected ") + code,
              MoneyFormatter::forCurrency(d.l10n().locale(), code).formatMoney(Money(amount)), true);
    }
    // Tests whether a value exists, not whether it is above 0: a drawer counted as empty still
    // gets its row, and one that was not counted gets none.
    if (const std::optional<qint64> counted = report.cashValue(QStringLiteral("counted")))
        d.row(d.pick("Sayılan nakit", "Counted cash"), d.money(*counted));
    if (const std::optional<qint64> difference = report.cashValue(QStringLiteral("difference"))) {
        // Either sign gets the error colour, so -500 and 500 both stand out; an exact 0 keeps the
        // row's normal colour.
        const std::optional<QColor> colour =
            *difference != 0 ? std::optional<QColor>(AppTheme::of(d.body()).error()) : std::nullopt;
        d.row(d.pick("Fark", "Difference"), d.money(*difference), true, colour,
              QStringLiteral("z-detail-difference"));
    }
}

// Rows stamped in earlier days that reached this device after those days were closed: already in
// the figures above, named apart so that the day's own sales can be told from them.
void addLate(DetailColumn& d, const ZReport& report)
{
    // Leaves before the heading and the note, which would otherwise stand over nothing.
    if (report.late.isEmpty())
        return;
    d.heading(d.pick("Geç gelenler", "Arrived late"));
    auto* note =
        makeLabel(d.pick("Önceki günlere ait, o günler kapandıktan sonra gelen kayıtlar (yukarıdaki "
                         "rakamlara dahil).",
                         "Records of earlier days that arrived after those days were closed (included "
                         "in the figures above)."),
                  TextStyle::bodySmall, d.body());
    note->setObjectName(QStringLiteral("z-detail-late"));
    note->setWordWrap(true);
    setMuted(note);
    d.add(note);
    // The four figures are tested one by one, so late payments alone give a single row. The tests
    // are for "not 0" and not "above 0", so a negative amount is shown too.
    if (report.late.tickets != 0)
        d.row(d.pick("Adisyon", "Tickets"), QString::number(report.late.tickets));
    if (report.late.revenue != 0)
        d.row(d.pick("Ciro", "Revenue"), d.money(report.late.revenue));
    if (report.late.payments != 0)
        d.row(d.pick("Ödemeler", "Payments"), d.money(report.late.payments));
    if (report.late.collections != 0)
        d.row(d.pick("Tahsilatlar", "Collections"), d.money(report.late.collections));
}

} // namespace

QString adjustmentLabel(const QString& kind, bool turkish)
{
    // The stored codes are compared exactly, upper case included: "void" would come back
    // unchanged.
    if (kind == QStringLiteral("VOID"))
        return turkish ? QStringLiteral("İptal") : QStringLiteral("Void");
    if (kind == QStringLiteral("GIFT"))
        return turkish ? QStringLiteral("İkram") : QStringLiteral("Complimentary");
    if (kind == QStringLiteral("WASTE"))
        return turkish ? QStringLiteral("Zayi") : QStringLiteral("Waste");
    return kind;
}

// The id and the report are taken by value because a coroutine's reference parameters are not
// copied into its frame, and this one is suspended while the dialog is open. The printer is a
// reference, kept by the body's builder and the button's handler, so it has to outlive the dialog.
QCoro::Task<void> showZReportDetail(QWidget* context,
                                    ZReportPrinter& zReports,
                                    QString workPeriodId,
                                    ZReport report)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    const QLocale locale = l10n.locale();
    AppDialogOptions options;
    options.objectName = QStringLiteral("zReportDetail");
    options.title =
        l10n.pick(QStringLiteral("Z Raporu #"), QStringLiteral("Z Report #")) + QString::number(report.zNo);
    options.subtitle =
        formatDateTime(report.from, locale) + QStringLiteral(" – ") + formatDateTime(report.to, locale);
    // The one action, printing, is a button in the body.
    options.hideFooter = true;
    // Captures copies of the report and the texts, since the options that hold this function are
    // moved into the dialog and it is called from there.
    options.body = [report, l10n, &zReports, workPeriodId](QWidget* parent) {
        auto* body = new QWidget(parent);
        DetailColumn d(body, l10n);
        addSales(d, report);
        addDrawer(d, report);
        addLate(d, report);
        d.gap(24);
        auto* print = makeActionButton(d.pick("Z raporunu yazdır", "Print Z report"),
                                       QStringLiteral("z-detail-print"), QStringLiteral("outlined"), body);
        // The body is the connection's context object: once it is destroyed the handler can't run,
        // so the body pointer it captured is not used after that. The id is captured by value for
        // the same reason as above. A click handler can't await, so the task is handed to
        // detachTask.
        QObject::connect(print, &QPushButton::clicked, body, [body, &zReports, workPeriodId] {
            detachTask(printZReport(body, zReports, workPeriodId));
        });
        d.add(print);
        return body;
    };
    // The result is dropped: the panel is read-only, so nothing depends on how it was closed.
    QCoro::Task<bool> showing = showAppDialog(context, std::move(options));
    (void)co_await std::move(showing);
}
