// The main of a benchmark program that makes windows: one application for the whole run, on
// the offscreen platform unless the caller chose one.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

inline int runBenchmarksOffscreen(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
