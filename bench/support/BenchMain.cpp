#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The main of every benchmark program that needs nothing before its runs but
// a Qt application object (timers, threads and events need one).
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
