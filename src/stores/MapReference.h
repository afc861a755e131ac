#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CMapFile;
class CValueTable;

// Values that refer into map files: a value that begins with "$$" names a map
// file and, after a ':', a path of keys through further references. Any thread.

struct CMapReference {
    QString mapName; // without ".map" when the text had none
    QStringList keys; // empty when the reference has no key path
    bool hasKeyPath = false;
};
// The reference a value's text holds, when it begins with "$$".
std::optional<CMapReference> ParseMapReference(const QString& text);

// A key's value in a table, following a "$$" reference into the map file it
// names (empty when the reference leads nowhere); none when the key is missing.
std::optional<platform::Variant> ResolveTableValue(const CValueTable& table, const QString& key);

// Walks a chain of map-file references from the map file `mapName`, taking
// keys from the front of `keys` as the chain goes; null when no map file could
// be had. A chain longer than MaxMapChainDepth ends there, so two map files
// that refer to each other cannot recurse without end.
std::shared_ptr<CMapFile> GetMapFileChain(const QString& mapName, QStringList& keys);
inline constexpr int MaxMapChainDepth = 32;
