#pragma once

// One delivery platform's orders and sales in a range, as the Z report and the sales summary
// print them (money in minor units).
#include <QString>

struct OnlinePlatformFigures
{
    QString name;
    qint64 received = 0; // orders received
    qint64 refused = 0;  // orders rejected or cancelled
    qint64 tickets = 0;
    qint64 revenue = 0;
};
