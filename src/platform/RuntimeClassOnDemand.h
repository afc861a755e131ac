#pragma once

#include <QStringList>
#include <functional>

namespace platform {

// Class names whose records come with a library that is opened when first
// needed: RuntimeClassRegistry::Find calls `load` when such a name is not
// registered yet (outside the registry's lock, since the library registers
// its records as it loads) and looks again. `load` is called each time such
// a name is still missing, so it must remember its own outcome.
void RegisterRuntimeClassesOnDemand(const QStringList& classNames, const std::function<void()>& load);

} // namespace platform
