#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>
#include <functional>

namespace platform {

// The classes scripts make by name: JScript's ActiveXObject, VBScript's
// CreateObject and Host.createObject all look here, so a name one of them
// knows works in the others. Modules register program ids such as
// "Company.Thing" (or a class id in braces) when they start; names compare
// without regard to case. Any thread.
using AutomationClassMaker = std::function<DispatchPtr()>;
void RegisterAutomationClass(const QString& name, AutomationClassMaker maker);
void UnregisterAutomationClass(const QString& name);

// A new object of the class registered under the name, else of the program's
// own script class of that name; null when neither exists.
DispatchPtr CreateAutomationObject(const QString& name);

} // namespace platform
