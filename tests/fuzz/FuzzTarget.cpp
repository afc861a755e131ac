#include "FuzzTarget.h"

std::vector<CFuzzTarget>& FuzzTargets()
{
    static std::vector<CFuzzTarget> targets;
    return targets;
}

CFuzzTargetRegistration::CFuzzTargetRegistration(
    const char* name, void (*run)(const std::uint8_t*, std::size_t))
{
    FuzzTargets().push_back({ name, run });
}
