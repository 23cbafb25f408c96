#pragma once

// The date button of the finance forms: the label alone without a date, else the label, ": " and
// the short date. A press opens the calendar from 1 January five years back to 1 January five
// years ahead; a picked day is reported at 00:00 local time.
#include <QPushButton>

#include <functional>
#include <optional>

class DateField final : public QPushButton
{
    Q_OBJECT

public:
    DateField(const QString& key,
              const QString& label,
              std::optional<qint64> date,
              std::function<void(qint64 date)> onChanged,
              QWidget* parent = nullptr);

    [[nodiscard]] std::optional<qint64> date() const { return m_date; }
    void setDate(qint64 date);

private:
    void refresh();

    QString m_label;
    std::optional<qint64> m_date;
    std::function<void(qint64)> m_onChanged;
};
