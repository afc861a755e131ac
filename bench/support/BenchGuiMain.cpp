#include <QApplication>
#include <benchmark/benchmark.h>

// The main of the benchmark programs that show widgets: a widget
// application on the offscreen platform unless QT_QPA_PLATFORM names another.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
