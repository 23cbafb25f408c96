#pragma once

// The floor under a screen's live inputs: one answer of a live query that reads nothing, from the
// watch to its answer on the UI thread, in milliseconds.
#include "EventWaits.h"
#include "data/Database.h"

#include <QElapsedTimer>
#include <QObject>

inline double timeEmptyLiveQuery(Database& database, const TableDefinition& table)
{
    QObject receiver;
    bool answered = false;
    QElapsedTimer timer;
    timer.start();
    database.watch(
        {table}, [](Connection&) { return 0; }, &receiver, [&answered](int) { answered = true; });
    waitClosely([&] { return answered; }, "the empty live query did not answer");
    return elapsedMs(timer);
}
