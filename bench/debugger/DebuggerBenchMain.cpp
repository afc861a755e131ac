#include "DebuggerBenchProgram.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

// The debugger benchmarks run in one program, as a user's session does, on
// the offscreen platform unless QT_QPA_PLATFORM names another. What the
// debuggers wrote to the output panel is printed at the end.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        debuggerbench::CProgram program;
        benchmark::RunSpecifiedBenchmarks();
        if (const QString output = program.OutputText(); !output.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(output));
    }
    benchmark::Shutdown();
    return 0;
}
