// A shared library linked exactly as the program's library is, for the
// check that the fuzz build still links (scripts/check-fuzz-link): its code
// carries the sanitizers' checks, whose runtime only the executable holds.

#include <cstddef>
#include <cstdint>

// Sums the bytes with a signed, overflow-checked addition and reads each one
// through an address check, so that the library calls into both runtimes.
extern "C" int TavelinLinkProbeSum(const std::uint8_t* data, std::size_t size)
{
    int sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum = (sum % 1000000) + data[i];
    return sum;
}
