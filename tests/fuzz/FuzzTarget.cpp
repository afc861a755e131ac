/*
 * Creates the target list and the scratch folder on first use.
 */
#include "FuzzTarget.h"

#include <QTemporaryDir>

std::vector<CFuzzTarget>& FuzzTargets()
{
    // Function-local, so registrations during other files' static initialization find it built.
    static std::vector<CFuzzTarget> targets;
    return targets;
}

const QTemporaryDir& FuzzScratchFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

CFuzzTargetRegistration::CFuzzTargetRegistration(
    const char* name, void (*run)(const std::uint8_t*, std::size_t))
{
    FuzzTargets().push_back({ name, run });
}
