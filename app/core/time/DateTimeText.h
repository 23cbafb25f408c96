#pragma once

#include <QLocale>
#include <QString>

// An epoch-millisecond time in local time as the locale's short numeric date and the 24-hour
// hours and minutes: "17.12.2026 21:05", "12/17/26 21:05".
[[nodiscard]] QString formatDateTime(qint64 epochMs, const QLocale& locale);
