/*
 * Shows a date on a button and lets a press replace it through the calendar. The press starts a
 * detached task that waits for the picker and hands the day to `setDate`, which stores it, redraws
 * the text and then tells the owner.
 */
#include "finance/ui/DateField.h"

#include "core/logging/ErrorHooks.h"
#include "reports/ReportRange.h"
#include "reports/ui/DatePickers.h"
#include "shell/AppLocalizations.h"

#include <QDateTime>
#include <QPointer>

namespace {

// Holds the field through a `QPointer` because the form may be destroyed while the calendar is
// open.
QCoro::Task<void> pickInto(QPointer<DateField> field)
{
    const QDate today = QDate::currentDate();
    const QDate initial = field->date() ? QDateTime::fromMSecsSinceEpoch(*field->date()).date() : today;
    QCoro::Task<std::optional<QDate>> picking =
        pickDate(field, QDate(today.year() - 5, 1, 1), QDate(today.year() + 5, 1, 1), initial);
    const std::optional<QDate> picked = co_await std::move(picking);
    // Tested again after the wait: a cancelled pick or a destroyed field changes nothing.
    if (picked && field)
        field->setDate(picked->startOfDay().toMSecsSinceEpoch());
}

} // namespace

DateField::DateField(const QString& key,
                     const QString& label,
                     std::optional<qint64> date,
                     std::function<void(qint64 date)> onChanged,
                     QWidget* parent)
    : QPushButton(parent)
    , m_label(label)
    , m_date(date)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(key);
    setProperty("variant", QStringLiteral("outlined"));
    setCursor(Qt::PointingHandCursor);
    refresh();
    connect(this, &QPushButton::clicked, this, [this] { detachTask(pickInto(QPointer<DateField>(this))); });
}

void DateField::setDate(qint64 date)
{
    m_date = date;
    refresh();
    // Runs for calls from code as well as for picks. The constructor sets `m_date` directly, so
    // the initial date isn't reported.
    if (m_onChanged)
        m_onChanged(date);
}

void DateField::refresh()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    setText(m_date ? m_label + QStringLiteral(": ") +
                         formatReportDate(*m_date, l10n.isTurkish() ? AppLanguage::tr : AppLanguage::en)
                   : m_label);
}
