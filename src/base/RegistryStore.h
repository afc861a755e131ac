#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <optional>

// The registry scripts read and write with Application.getRegistryValue and
// setRegistryValue: string values under a root ("HKEY_CLASSES_ROOT",
// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER", any case), a key path ('\' or
// '/' between its parts, any case) and a value name (empty: the key's own
// value). It is one file of the user's data folder, "Registry.json", only the
// user may read or write: a file that belongs to another user, that others
// may change, or that is damaged is neither read nor replaced (the error
// says why), so nothing in it is lost. Writes go to a new file renamed over
// the old one. Any thread: one lock serialises the reads and writes.

// The stored text; nothing for an unknown root, key or value, or when the
// file cannot be used (then `problem` says why).
std::optional<QString> ReadRegistryValue(
    const QString& root, const QString& key, const QString& valueName, QString& problem);
platform::FileResult WriteRegistryValue(
    const QString& root, const QString& key, const QString& valueName, const QString& value);
// The store's file in the current data folder.
QString RegistryFilePath();
