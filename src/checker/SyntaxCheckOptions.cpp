/*
 * Keeps one shared copy of the switches, made with defaults on first use and replaced whole.
 */
#include "checker/SyntaxCheckOptions.h"

namespace {

CSyntaxCheckOptions& Current()
{
    static CSyntaxCheckOptions options;
    return options;
}

} // namespace

const CSyntaxCheckOptions& CheckOptions() noexcept
{
    return Current();
}

void SetCheckOptions(const CSyntaxCheckOptions& options) noexcept
{
    Current() = options;
}
