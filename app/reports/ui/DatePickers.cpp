/*
 * Shows a date or a date range picker in a bottom sheet and hands the choice back through a
 * coroutine. Each public function packs its limits into a builder, which the sheet calls with its
 * dialog to get the content. The content ends the dialog with a value, and that value becomes the
 * awaited result. For a range, the taps and "Apply" work on one shared state, so a tap changes
 * only the draft and the dialog ends once the check has passed.
 */
#include "reports/ui/DatePickers.h"

#include "reports/ReportRange.h"
#include "shell/AppLocalizations.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/CompactDialog.h"
#include "shell/ui/TextStyle.h"
#include "shell/ui/Widgets.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// Narrows the localizations to the enum that the report texts take; whatever is not Turkish
// becomes English.
AppLanguage languageOf(const AppLocalizations& l10n)
{
    return l10n.isTurkish() ? AppLanguage::tr : AppLanguage::en;
}

QCalendarWidget* makeCalendar(const QString& key,
                              QDate firstDay,
                              QDate lastDay,
                              QDate initial,
                              QWidget* parent)
{
    auto* calendar = new QCalendarWidget(parent);
    calendar->setObjectName(key);
    // Month and weekday names follow the app's language, not the system's.
    calendar->setLocale(AppLocalizations::of(parent).locale());
    // Must come after setLocale: a change of locale makes the calendar take that locale's own
    // first weekday, which is Sunday for US English.
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Days outside these limits cannot be clicked.
    calendar->setDateRange(firstDay, lastDay);
    calendar->setSelectedDate(initial);
    calendar->setMinimumHeight(260);
    return calendar;
}

// The picked range drawn on the calendar.
void markRange(QCalendarWidget* calendar, QDate start, QDate end, const QColor& fill)
{
    // A null date clears the formats of all days; without this, days of an earlier, longer range
    // would stay marked.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat marked;
    marked.setBackground(fill);
    // Both ends are marked: 3 to 5 March colours the 3rd, 4th and 5th. An invalid start, or an end
    // before the start, marks nothing.
    for (QDate day = start; day.isValid() && day <= end; day = day.addDays(1))
        calendar->setDateTextFormat(day, marked);
}

QWidget* buildRangeContent(CompactDialog* dialog,
                           QDate firstDay,
                           QDate lastDay,
                           QDate initialStart,
                           QDate initialEnd)
{
    const AppLocalizations l10n = AppLocalizations::of(dialog);
    const AppLanguage language = languageOf(l10n);
    auto* content = new QWidget(dialog);
    content->setObjectName(QStringLiteral("dateRangeDialog"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(
        makeLabel(l10n.pick(QStringLiteral("Tarih aralığı seçin"), QStringLiteral("Pick a date range")),
                  TextStyle::titleMedium, content));
    auto* picked = makeLabel(QString(), TextStyle::bodyMedium, content);
    picked->setObjectName(QStringLiteral("date-range-picked"));
    column->addWidget(picked);
    // The calendar opens on the end of the initial range, so its month is the one shown first.
    QCalendarWidget* calendar =
        makeCalendar(QStringLiteral("date-range-calendar"), firstDay, lastDay, initialEnd, content);
    column->addWidget(calendar);
    auto* error = makeLabel(QString(), TextStyle::bodySmall, content);
    error->setObjectName(QStringLiteral("date-range-error"));
    error->setStyleSheet(QStringLiteral("color: %1").arg(AppTheme::of(dialog).error().name()));
    error->setWordWrap(true);
    error->hide();
    column->addWidget(error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(l10n.pick(QStringLiteral("İptal"), QStringLiteral("Cancel")), content);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* apply = new QPushButton(l10n.pick(QStringLiteral("Uygula"), QStringLiteral("Apply")), content);
    apply->setObjectName(QStringLiteral("date-range-apply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    column->addLayout(buttons);

    // The draft range, both days included. Between the first and the second tap awaitingEnd is
    // true and end equals start.
    struct Picking
    {
        QDate start;
        QDate end;
        bool awaitingEnd = false;
    };
    // Shared because the handlers outlive this function and must all see the same draft.
    auto state = std::make_shared<Picking>(Picking{initialStart, initialEnd, false});
    const QColor fill = AppTheme::of(dialog).primaryContainer();
    const auto show = [state, picked, calendar, fill, language] {
        const SummaryRange range = dateRange(state->start, state->end);
        picked->setText(state->awaitingEnd
                            ? formatReportDate(state->start, language) + QStringLiteral(" \u2013 …")
                            : rangeLabel(range, language));
        markRange(calendar, state->start, state->end, fill);
    };
    // Draws the initial range before any tap.
    show();
    // From a finished 1–10, a tap on 5 gives 5–5 and waits for the end; a tap on 8 then gives 5–8,
    // while a tap on 3 would restart at 3–3. Tapping the start again closes a range of one day.
    // After a finished range the next tap starts a new one.
    QObject::connect(calendar, &QCalendarWidget::clicked, content, [state, show](QDate day) {
        if (!state->awaitingEnd || day < state->start) {
            state->start = day;
            state->end = day;
            state->awaitingEnd = true;
        } else {
            state->end = day;
            state->awaitingEnd = false;
        }
        show();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &CompactDialog::dismiss);
    // A refused range keeps the dialog open with the reason shown and the draft untouched. Applied
    // after the first tap only, the range checked is that single day.
    QObject::connect(apply, &QPushButton::clicked, dialog, [dialog, state, error, lastDay, language] {
        const Result<SummaryRange> checked = checkPickedRange(state->start, state->end, lastDay);
        if (!checked) {
            error->setText(checked.error().text(language));
            error->show();
            return;
        }
        dialog->finish(std::make_pair(state->start, state->end));
    });
    return content;
}

} // namespace

QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickDateRange(QWidget* context,
                                                                  QDate firstDay,
                                                                  QDate lastDay,
                                                                  QDate initialStart,
                                                                  QDate initialEnd)
{
    // The dates are captured by value, so the builder does not depend on this function's
    // parameters.
    std::function<QWidget*(CompactDialog*)> builder = [firstDay, lastDay, initialStart,
                                                       initialEnd](CompactDialog* dialog) {
        return buildRangeContent(dialog, firstDay, lastDay, initialStart, initialEnd);
    };
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> showing =
        showAppBottomSheet<std::pair<QDate, QDate>>(context, std::move(builder));
    co_return co_await std::move(showing);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate firstDay, QDate lastDay, QDate initial)
{
    std::function<QWidget*(CompactDialog*)> builder = [firstDay, lastDay, initial](CompactDialog* dialog) {
        auto* content = new QWidget(dialog);
        content->setObjectName(QStringLiteral("datePickerDialog"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 20, 20, 20);
        QCalendarWidget* calendar =
            makeCalendar(QStringLiteral("date-picker-calendar"), firstDay, lastDay, initial, content);
        column->addWidget(calendar);
        // Listens to clicked, not to a change of selection: setting the initial day must not
        // finish the dialog, and a tap on the day already selected must.
        QObject::connect(calendar, &QCalendarWidget::clicked, dialog,
                         [dialog](QDate day) { dialog->finish(day); });
        return content;
    };
    QCoro::Task<std::optional<QDate>> showing = showAppBottomSheet<QDate>(context, std::move(builder));
    co_return co_await std::move(showing);
}
