#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <functional>
#include <optional>

// How the Host makes file objects, whose class lives in another module (made
// from a path by the choosers, folder searches and Host.newFile). That module
// registers its maker when it starts; until then the Host answers an empty
// result where it would hand out such an object. Any thread.

using FileObjectMaker = std::function<platform::DispatchPtr(const QString& path)>;
// Registers the maker of file objects (null removes it) and returns the previous one.
FileObjectMaker SetFileObjectMaker(FileObjectMaker maker);
// A new file object for the path, or null while no maker is registered.
platform::DispatchPtr MakeFileObject(const QString& path);
// The path of a file object (an object whose class is CXFile or derives from
// it), none for any other value.
std::optional<QString> FileObjectPath(const platform::Variant& value);
