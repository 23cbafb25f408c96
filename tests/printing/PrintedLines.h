#pragma once

// A printout as the lines it prints, trailing spaces cut, for readable expectations: a feed is
// "<feed n>", an image "<image w×h>".
#include "printing/PrintoutLayout.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

inline QStringList printedLines(const Printout& printout, PaperWidth paper = PaperWidth::mm80)
{
    QStringList lines;
    for (const PrintLine& line : layoutPrintout(printout, PrintOptions{paper, EscPosCodepage::cp857})) {
        if (line.isFeed())
            lines.append(QStringLiteral("<feed %1>").arg(line.feedLines));
        else if (line.isImage())
            lines.append(QStringLiteral("<image %1x%2>").arg(line.image->width()).arg(line.image->height()));
        else
            lines.append(QString(line.text).replace(QRegularExpression(QStringLiteral(" +$")), QString()));
    }
    return lines;
}

// The instant of a local date and time, so that the printed times do not depend on the zone the
// tests run in.
inline qint64 localMs(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}
