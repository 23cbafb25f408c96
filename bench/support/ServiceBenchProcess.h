#pragma once

// What the benchmarks without a screen open with: the heap tuned as the host tunes it before
// anything allocates, an application without a display for their event loop, and a temporary
// folder for their files.
//   ServiceBenchProcess process(argc, argv);
//   QTemporaryDir& dir = process.dir;
#include "ProcessHeap.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <stdexcept>

class ServiceBenchProcess
{
public:
    ServiceBenchProcess(int& argc, char** argv)
        : m_heapTuned(tuneHeapFirst())
        , m_application(argc, argv)
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder for the benchmark's files");
    }

private:
    static bool tuneHeapFirst()
    {
        tuneProcessHeapAsTheHostDoes();
        return true;
    }

    bool m_heapTuned;
    QCoreApplication m_application;

public:
    QTemporaryDir dir;
};
