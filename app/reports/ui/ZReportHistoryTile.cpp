/*
 * Builds the row of one closed work period and starts its two actions. The constructor reads the
 * stored report from the period once, and whether that gave a report then decides the cursor, the
 * subtitle, the revenue label and whether a click opens the detail. Printing needs just the
 * period's id, so its button works in both cases. Both actions are coroutines started from event
 * code and handed to detachTask.
 */
#include "reports/ui/ZReportHistoryTile.h"

#include "core/errors/FormatError.h"
#include "core/logging/ErrorHooks.h"
#include "core/money/MoneyFormatter.h"
#include "core/time/DateTimeText.h"
#include "payments/ui/ZReportPrint.h"
#include "reports/ui/ZReportDetail.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/IconButton.h"
#include "shell/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The Z number in a circle of the primary container colour.
QLabel* makeBadge(const QString& text, QWidget* parent)
{
    const AppTheme theme = AppTheme::of(parent);
    auto* badge = makeLabel(text, TextStyle::labelLarge, parent, 700);
    badge->setAlignment(Qt::AlignCenter);
    // The 20px radius in the style sheet is half of this side, which makes the square a circle;
    // change them together.
    badge->setFixedSize(40, 40);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px;")
                             .arg(theme.primaryContainer().name(), theme.primary().name()));
    return badge;
}

} // namespace

ZReportHistoryTile::ZReportHistoryTile(const WorkPeriod& period, ZReportPrinter& zReports, QWidget* parent)
    : QWidget(parent)
    , m_zReports(zReports)
    , m_period(period)
{
    // A record that can't be read counts as none: the row still shows the close and prints.
    try {
        m_report = zReportOf(period);
    } catch (const FormatError&) {
        m_report.reset();
    }
    // Used for the badge and the object names: 17 gives "z-17" and "z-print-17", and a period
    // without a number gets a dash.
    const QString number = period.zNo ? QString::number(*period.zNo) : QStringLiteral("-");
    setObjectName(QStringLiteral("z-") + number);
    // The same condition as in mouseReleaseEvent, so the hand cursor appears where a click does
    // something.
    if (m_report)
        setCursor(Qt::PointingHandCursor);
    const AppLocalizations l10n = AppLocalizations::of(parent);
    const QLocale locale = l10n.locale();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(makeBadge(number, this));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new ElidedLabel(l10n.pick(QStringLiteral("Z Raporu #"), QStringLiteral("Z Report #")) +
                                      QString::number(period.zNo.value_or(0)),
                                  this);
    applyTextStyle(title, TextStyle::titleSmall);
    text->addWidget(title);
    // The report's own span when there is one, otherwise the closing time alone.
    const QString span = m_report ? formatDateTime(m_report->from, locale) + QStringLiteral(" – ") +
                                        formatDateTime(m_report->to, locale)
                                  : formatDateTime(period.closedAt.value_or(0), locale);
    auto* subtitle = new ElidedLabel(span, this);
    applyTextStyle(subtitle, TextStyle::bodySmall);
    setMuted(subtitle);
    text->addWidget(subtitle);
    // The stretch gives the spare width to the texts and pushes the revenue and the print button
    // to the right edge.
    row->addLayout(text, 1);
    if (m_report) {
        auto* revenue = makeLabel(MoneyFormatter::forLocale(locale).formatMoney(Money(m_report->revenue)),
                                  TextStyle::titleSmall, this, 700);
        row->addWidget(revenue);
    }
    auto* print = new IconButton(this);
    print->setObjectName(QStringLiteral("z-print-") + number);
    print->setIconSize(QSize(20, 20));
    print->setIcon(QIcon(
        namedIconPixmap(QStringLiteral("print"), AppTheme::of(parent).onSurface(), 20, devicePixelRatioF())));
    print->setToolTip(l10n.pick(QStringLiteral("Z raporunu yazdır"), QStringLiteral("Print Z report")));
    print->setCursor(Qt::PointingHandCursor);
    // Reads the id from the member, because the constructor's period reference may be gone by the
    // time of a click.
    connect(print, &IconButton::clicked, this,
            [this] { detachTask(printZReport(this, m_zReports, m_period.id)); });
    row->addWidget(print);
}

void ZReportHistoryTile::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press dragged off the row before release opens nothing. The id and the report are passed
    // by value, so the open panel works on its own copies.
    if (m_report && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        detachTask(showZReportDetail(this, m_zReports, m_period.id, *m_report));
}
