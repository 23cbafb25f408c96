/*
 * Shows the sales of one period, with range chips, printing and export on top and the figures and
 * one chosen section below. Two live queries feed it, the names for the view's whole life and the
 * summary for the current range, and the body shows a busy indicator until both have delivered.
 * Top and body are separate widgets, each rebuilt whole, so a later sales update redraws the body
 * and leaves the buttons alone. A new range goes through showRange() to watchRange(), which
 * replaces the summary query. Date picking and export are coroutines that hold the view by
 * QPointer, as it may be gone when they resume.
 */
#include "reports/ui/SalesReportView.h"

#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/SystemClock.h"
#include "data/LiveQuery.h"
#include "payments/WorkPeriodRepository.h"
#include "printing/ui/PrintActions.h"
#include "reports/ReportExport.h"
#include "reports/RevealInFileManager.h"
#include "reports/ui/DatePickers.h"
#include "reports/ui/MetricTile.h"
#include "reports/ui/PeriodSummaryView.h"
#include "reports/ui/ReportTabBar.h"
#include "reports/ui/ReportTableView.h"
#include "shell/AppLocalizations.h"
#include "shell/ProviderContainer.h"
#include "shell/providers/FinanceProviders.h"
#include "shell/providers/PaymentsProviders.h"
#include "shell/providers/PrintingProviders.h"
#include "shell/providers/ReportsProviders.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/ChipButton.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/FlowLayout.h"
#include "shell/ui/SnackBar.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The name makes the chip's object name, so week gives "range-week" in either language. The labels
// are UTF-8 and must be decoded with fromUtf8.
struct PresetEntry
{
    ReportPreset preset;
    const char* name;
    const char* turkish;
    const char* english;
};
// The chips appear in this order.
const PresetEntry presets[] = {
    {ReportPreset::today, "today", "Bugün", "Today"},
    {ReportPreset::yesterday, "yesterday", "Dün", "Yesterday"},
    {ReportPreset::week, "week", "Bu hafta", "This week"},
    {ReportPreset::month, "month", "Bu ay", "This month"},
    {ReportPreset::custom, "custom", "Tarih seç", "Pick dates"},
};

// The tab text is the short form for the tab bar, the title heads the panel while that section is
// shown.
struct SectionEntry
{
    SalesReportSection section;
    const char* name;
    const char* tabTurkish;
    const char* tabEnglish;
    const char* titleTurkish;
    const char* titleEnglish;
};
// The tabs appear in this order, and the first entry is the one buildSection() starts from before
// it looks for the chosen section.
const SectionEntry sections[] = {
    {SalesReportSection::channels, "channels", "Kanallar", "Channels", "Günlük kanal dağılımı",
     "Daily channel breakdown"},
    {SalesReportSection::platforms, "platforms", "Platformlar", "Platforms", "Online platformlar",
     "Online platforms"},
    {SalesReportSection::payments, "payments", "Ödemeler", "Payments", "Ödeme yöntemleri", "Payment methods"},
    {SalesReportSection::products, "products", "Ürünler", "Products", "En çok satanlar", "Top sellers"},
    {SalesReportSection::categories, "categories", "Kategoriler", "Categories", "Kategori satışları",
     "Category sales"},
    {SalesReportSection::adjustments, "adjustments", "İptal/İkram", "Void/Gift", "İptal / ikram / zayi",
     "Void / gift / waste"},
    {SalesReportSection::waiters, "waiters", "Garsonlar", "Waiters", "Garson performansı",
     "Waiter performance"},
    {SalesReportSection::finance, "finance", "Gelir-gider", "Income/exp.", "Gelir ve gider",
     "Income and expenses"},
};

// The value a tab is known by, free of the language: channels gives "_Section.channels". It has to
// be unique per section, as the tab bar's callback finds the section by comparing it.
QString sectionValue(const SectionEntry& entry)
{
    return QStringLiteral("_Section.") + QLatin1String(entry.name);
}

// Any language other than Turkish counts as English.
AppLanguage languageOf(const QWidget* widget)
{
    return AppLocalizations::of(widget).isTurkish() ? AppLanguage::tr : AppLanguage::en;
}

// "Saved: <path>" with "Open folder", or why it failed.
void showExportOutcome(QWidget* context, const Result<QString>& written)
{
    const AppLocalizations l10n = AppLocalizations::of(context);
    if (!written) {
        SnackBar::show(context,
                       l10n.pick(QStringLiteral("Dışa aktarılamadı: "), QStringLiteral("Export failed: ")) +
                           written.error().text(l10n.language()),
                       std::nullopt, QStringLiteral("export-failed"));
        return;
    }
    const QString path = written.value();
    // Native separators are for the reader only; the button's closure keeps its own copy of the
    // path as it was returned.
    SnackBar::show(context,
                   l10n.pick(QStringLiteral("Kaydedildi: "), QStringLiteral("Saved: ")) +
                       QDir::toNativeSeparators(path),
                   SnackBarAction{l10n.pick(QStringLiteral("Klasörü aç"), QStringLiteral("Open folder")),
                                  [path] { revealInFileManager(path); }},
                   QStringLiteral("export-done"));
}

} // namespace

SalesReportServices SalesReportServices::from(ProviderContainer& container)
{
    // The print closure keeps a reference to the printing services, so these must outlive every
    // copy of it.
    return {container.read(workPeriodRepositoryProvider), container.read(financeRepositoryProvider),
            container.read(reportsFolderProvider).path,
            [&printing = container.read(printingServicesProvider)](QWidget* context, SalesSummary summary,
                                                                   qint64 from, qint64 to) {
                return printSalesSummary(context, printing, std::move(summary), from, to);
            },
            SystemClock::shared()};
}

// The first range is worked out with the clock inside m_services, so m_services has to be declared
// ahead of m_range in the class, and the clock must not be null.
SalesReportView::SalesReportView(SalesReportServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_range(presetRange(ReportPreset::today, m_services.clock->nowMs()))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("salesReport"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    // Names do not depend on the range, so this query is never restarted. The first delivery also
    // rebuilds the top, because the print and export buttons wait for names and summary both;
    // later ones only concern the body.
    m_services.days.watchNameLookup(this, [this](const NameLookup& names) {
        const bool first = !m_names;
        m_names = names;
        if (first)
            rebuildTop();
        rebuildBody();
    });
    watchRange();
}

// Starts over for m_range, which the caller must have set before.
void SalesReportView::watchRange()
{
    // Deleted at once rather than with deleteLater(), so that no query for the former range is
    // left beside the new one.
    if (m_summaryQuery)
        delete m_summaryQuery.data();
    // Without the reset the old period's figures would stand under the new range's label. Empty,
    // it brings back the busy indicator and takes away the print and export buttons until the new
    // summary arrives.
    m_summary.reset();
    m_summaryQuery = m_services.days.watchSalesSummary(m_range, this, [this](const SalesSummary& summary) {
        const bool first = !m_summary;
        m_summary = summary;
        if (first)
            rebuildTop();
        rebuildBody();
    });
    rebuildTop();
    rebuildBody();
}

// A preset is resolved against the clock at the moment it is applied, so "Today" chosen again
// after midnight can move the range to the new day.
void SalesReportView::applyPreset(ReportPreset preset)
{
    // m_preset stays as it is until dates are picked, so a cancelled picker leaves the former chip
    // marked.
    if (preset == ReportPreset::custom) {
        detachTask(pickCustomRange(QPointer<SalesReportView>(this)));
        return;
    }
    showRange(preset, presetRange(preset, m_services.clock->nowMs()));
}

// Reads the view before its first suspension, so the view must exist when this is called; after
// the wait it has to be checked again.
QCoro::Task<void> pickCustomRange(QPointer<SalesReportView> view)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(view->m_services.clock->nowMs()).date();
    const QDate first = firstPickableDay(today);
    // The current range is fitted into the days the picker offers. On 10 May a range of 1 to 31
    // May opens as 1 to 10 May. The start is clamped first because it is the lower bound for the
    // end, which keeps the two in order.
    const QDate start = std::clamp(firstDayOf(view->m_range), first, today);
    const QDate end = std::clamp(lastDayOf(view->m_range), start, today);
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> picking =
        pickDateRange(view, first, today, start, end);
    const std::optional<std::pair<QDate, QDate>> picked = co_await std::move(picking);
    // Either the picker was cancelled or the view was destroyed while it was open.
    if (!picked || !view)
        co_return;
    view->showRange(ReportPreset::custom, dateRange(picked->first, picked->second));
}

void SalesReportView::showRange(ReportPreset preset, SummaryRange range)
{
    m_preset = preset;
    // Two presets can mean the same period, such as "Today" and today's date picked by hand. If
    // both bounds match, the query and its summary are kept and only the top is redrawn to mark
    // the other chip.
    const bool changed = range.from != m_range.from || range.to != m_range.to;
    m_range = range;
    if (changed)
        watchRange();
    else
        rebuildTop();
}

void SalesReportView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Top and body each remember the width mode they were built in, as they are rebuilt at
    // different times. The body is skipped while loading: the indicator has no compact form, and
    // buildSection() reads the width when the data comes.
    const bool compact = width() < compactWidth;
    if (compact != m_topCompact)
        rebuildTop();
    if (compact != m_compact && m_summary && m_names)
        rebuildBody();
}

// The summary already loaded serves the new section too, so its query goes on untouched.
void SalesReportView::selectSection(SalesReportSection section)
{
    m_section = section;
    rebuildBody();
}

void SalesReportView::rebuildTop()
{
    // A chip inside this widget may have caused the call and still be handling its click, hence
    // the deferred deletion.
    if (m_top) {
        m_top->hide();
        m_top->deleteLater();
    }
    const AppLocalizations l10n = AppLocalizations::of(this);
    // On a compact width the print and export buttons take a line of their own under the ranges,
    // which they would otherwise squeeze into one chip per line.
    m_topCompact = width() < compactWidth;
    auto* top = new QWidget(this);
    auto* row = new QBoxLayout(m_topCompact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* chips = new QWidget(top);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const PresetEntry& entry : presets) {
        auto* chip =
            new ChipButton(l10n.pick(QString::fromUtf8(entry.turkish), QString::fromUtf8(entry.english)),
                           entry.preset == m_preset, std::nullopt, chips);
        chip->setObjectName(QStringLiteral("range-") + QLatin1String(entry.name));
        const ReportPreset preset = entry.preset;
        connect(chip, &ChipButton::clicked, this, [this, preset] { applyPreset(preset); });
        flow->addWidget(chip);
    }
    QLabel* label = makeLabel(rangeLabel(m_range, languageOf(this)), TextStyle::bodyMedium, chips);
    label->setObjectName(QStringLiteral("report-range"));
    setMuted(label);
    // The range label is one more item of the flow, so it wraps along with the chips.
    flow->addWidget(label);
    row->addWidget(chips, 1);
    // Both values are needed for an export, so the buttons do not exist before that. The pointers
    // to them may therefore be null, and setExporting() has to allow for it.
    if (m_summary && m_names) {
        actions->addWidget(makePrintSummaryButton(
                               QStringLiteral("report-print"),
                               [view = QPointer<SalesReportView>(
                                    this)]() -> std::optional<std::pair<SalesSummary, SummaryRange>> {
                                   // Runs when a print is asked for, not when the button is built.
                                   // The top is not rebuilt on later sales updates, so a summary
                                   // captured here would grow stale.
                                   if (!view || !view->m_summary)
                                       return std::nullopt;
                                   return std::make_pair(*view->m_summary, view->m_range);
                               },
                               m_services.printSummary, top),
                           0, Qt::AlignTop);
        m_pdf = new QPushButton(QStringLiteral("PDF"), top);
        m_pdf->setObjectName(QStringLiteral("export-pdf"));
        m_excel = new QPushButton(QStringLiteral("Excel"), top);
        m_excel->setObjectName(QStringLiteral("export-excel"));
        for (QPushButton* button : {m_pdf.data(), m_excel.data()}) {
            button->setProperty("variant", QStringLiteral("outlined"));
            button->setCursor(Qt::PointingHandCursor);
            // The top can be rebuilt during an export, by a resize for instance; new buttons take
            // over the disabled state.
            button->setEnabled(!m_exporting);
            actions->addWidget(button, 0, Qt::AlignTop);
        }
        if (m_topCompact)
            actions->addStretch(1);
        row->addLayout(actions);
        connect(m_pdf, &QPushButton::clicked, this, [this] { startExport(true); });
        connect(m_excel, &QPushButton::clicked, this, [this] { startExport(false); });
    }
    m_top = top;
    // Inserted at index 0 because the body may already be in the layout, and appending would put
    // the top beneath it.
    m_layout->insertWidget(0, top);
}

void SalesReportView::rebuildBody()
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // Past this check the summary and the names are both present, which buildFigures() and
    // buildSection() rely on when they dereference them.
    if (!m_summary || !m_names) {
        auto* loading = new BusyIndicator(36, 3, this);
        loading->setObjectName(QStringLiteral("salesReportLoading"));
        m_body = loading;
        m_layout->addWidget(loading, 1, Qt::AlignCenter);
        return;
    }
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildFigures(body));
    column->addWidget(buildSection(body), 1);
    m_body = body;
    m_layout->addWidget(body, 1);
}

QWidget* SalesReportView::buildFigures(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const MoneyFormatter money = MoneyFormatter::forLocale(l10n.locale());
    const SalesSummary& s = *m_summary;
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    auto* flow = new FlowLayout(card, 48, 16);
    flow->setContentsMargins(20, 16, 20, 16);
    const std::pair<QString, QString> tiles[] = {
        {l10n.pick(QStringLiteral("Ciro"), QStringLiteral("Revenue")), money.formatMoney(s.revenue)},
        {l10n.pick(QStringLiteral("Adisyon"), QStringLiteral("Tickets")), QString::number(s.tickets)},
        {l10n.pick(QStringLiteral("Ortalama adisyon"), QStringLiteral("Average ticket")),
         money.formatMoney(s.averageTicket())},
        {l10n.pick(QStringLiteral("Kişi"), QStringLiteral("Guests")), QString::number(s.guests)},
        {l10n.pick(QStringLiteral("İndirim"), QStringLiteral("Discount")), money.formatMoney(s.discount)},
        {l10n.pick(QStringLiteral("İkram"), QStringLiteral("Complimentary")), money.formatMoney(s.gift)},
        {l10n.pick(QStringLiteral("Tahsilat"), QStringLiteral("Collection")),
         money.formatMoney(s.collectionsTotal())},
    };
    bool first = true;
    for (const auto& [label, value] : tiles) {
        auto* tile = new MetricTile(label, value, card);
        // Only the first tile gets the name, so revenue has to stay first in the list.
        if (first)
            tile->setObjectName(QStringLiteral("report-revenue"));
        first = false;
        flow->addWidget(tile);
    }
    return card;
}

QWidget* SalesReportView::buildSection(QWidget* parent)
{
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const SectionEntry* shown = &sections[0];
    QList<std::pair<QString, QString>> tabs;
    for (const SectionEntry& entry : sections) {
        tabs.append({sectionValue(entry),
                     l10n.pick(QString::fromUtf8(entry.tabTurkish), QString::fromUtf8(entry.tabEnglish))});
        if (entry.section == m_section)
            shown = &entry;
    }
    // Selecting a section rebuilds the body that holds this tab bar. The loop can still finish, as
    // rebuildBody() defers the deletion and the table it walks is static.
    auto* tabBar = new ReportTabBar(tabs, sectionValue(*shown), [this](const QString& value) {
        for (const SectionEntry& entry : sections) {
            if (sectionValue(entry) == value)
                selectSection(entry.section);
        }
    });
    QWidget* content = nullptr;
    // Finance is the one section not made from the summary alone: it reads the finance repository
    // for the same range and takes only the revenue from the summary.
    if (m_section == SalesReportSection::finance) {
        content = new PeriodSummaryView(m_services.finance, m_range, m_summary->revenue, parent);
    } else {
        content = buildReportTable(buildSalesReportTable(m_section, *m_summary, *m_names, languageOf(parent),
                                                         MoneyFormatter::forLocale(l10n.locale())),
                                   parent);
    }
    // On a compact width the tabs take a line of their own under the title, which they would
    // otherwise crowd out; they scroll with the table.
    m_compact = width() < compactWidth;
    QList<QWidget*> headerActions{tabBar};
    if (m_compact) {
        // The tab bar goes into the stacked widget instead, so it must not be handed to the panel
        // as a header action as well.
        headerActions.clear();
        auto* stacked = new QWidget(parent);
        auto* column = new QVBoxLayout(stacked);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* tabRow = new QHBoxLayout;
        tabRow->setContentsMargins(12, 12, 12, 4);
        tabBar->setParent(stacked);
        tabRow->addWidget(tabBar);
        column->addLayout(tabRow);
        content->setParent(stacked);
        column->addWidget(content, 1);
        content = stacked;
    }
    auto* panel = new DataPanel(
        l10n.pick(QString::fromUtf8(shown->titleTurkish), QString::fromUtf8(shown->titleEnglish)),
        headerActions, content, nullptr, true, parent);
    panel->setObjectName(QStringLiteral("reportSectionPanel"));
    panel->setBounded(true);
    return panel;
}

void SalesReportView::setExporting(bool exporting)
{
    m_exporting = exporting;
    // Either button may be missing, for example when a new range was chosen during the export and
    // its summary has not arrived.
    for (QPushButton* button : {m_pdf.data(), m_excel.data()}) {
        if (button)
            button->setEnabled(!exporting);
    }
}

void SalesReportView::startExport(bool pdf)
{
    // Lets one export run at a time, and guarantees the summary and names that runReportExport()
    // dereferences without a check.
    if (m_exporting || !m_summary || !m_names)
        return;
    // Set before the task starts: should the task finish without suspending, it clears the flag
    // itself, and setting it afterwards would leave the buttons disabled.
    setExporting(true);
    detachTask(runReportExport(QPointer<SalesReportView>(this), pdf));
}

QCoro::Task<void> runReportExport(QPointer<SalesReportView> view, bool pdf)
{
    // Filled before the first suspension, so a range chosen while the export runs does not change
    // which period is written.
    ReportExportRequest request{*view->m_summary,
                                *view->m_names,
                                languageOf(view),
                                view->m_range,
                                pdf ? ReportFormat::pdf : ReportFormat::xlsx,
                                view->m_services.reportsFolder};
    QCoro::Task<Result<QString>> exporting = exportSalesReport(std::move(request));
    const Result<QString> written = co_await std::move(exporting);
    // With the view gone there is nowhere to show the outcome, so it is dropped.
    if (!view)
        co_return;
    // Done for success and failure alike, so a failed export can be tried again.
    view->setExporting(false);
    showExportOutcome(view, written);
}
