// The fuzz binary over the link probe library (LinkProbeLibrary.cpp): it
// links and starts as every fuzz binary over the program's library does.

#include <cstddef>
#include <cstdint>

extern "C" int TavelinLinkProbeSum(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TavelinLinkProbeSum(data, size);
    return 0;
}
