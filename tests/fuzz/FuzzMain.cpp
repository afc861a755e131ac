// The libFuzzer entry points of a fuzz binary, which links exactly one target.

#include "FuzzTarget.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

void FuzzCheck(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Some readers use Qt's file and text classes, which expect an application.
    static QCoreApplication application(*argc, *argv);
    if (FuzzTargets().size() != 1) {
        std::fprintf(stderr, "a fuzz binary links exactly one target, not %zu\n", FuzzTargets().size());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzTargets().front().run(data, size);
    return 0;
}
