#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <functional>
#include <optional>

// How the Host makes objects whose classes live in other modules: the file
// object (made from a path by the choosers, folder searches and
// Host.newFile) and the automation classes that Host.createObject knows by
// name. Each module registers its maker when it starts; until then the Host
// answers an empty result where it would hand out such an object. Any thread.

using FileObjectMaker = std::function<platform::DispatchPtr(const QString& path)>;
// Registers the maker of file objects (null removes it) and returns the previous one.
FileObjectMaker SetFileObjectMaker(FileObjectMaker maker);
// A new file object for the path, or null while no maker is registered.
platform::DispatchPtr MakeFileObject(const QString& path);
// The path of a file object (an object whose class is CXFile or derives from
// it), none for any other value.
std::optional<QString> FileObjectPath(const platform::Variant& value);

// Classes Host.createObject makes by name (a program id such as
// "Company.Thing", or a class id in braces), compared without regard to case.
using AutomationClassMaker = std::function<platform::DispatchPtr()>;
void RegisterAutomationClass(const QString& name, AutomationClassMaker maker);
void UnregisterAutomationClass(const QString& name);
// A new object of the class, or null when no class has the name.
platform::DispatchPtr CreateAutomationObject(const QString& name);
