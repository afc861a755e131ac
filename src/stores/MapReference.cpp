/*
 * Follows values of the form "$$map:key:key" from one map file into the next. ResolveTableValue
 * looks a key up and has its text split by ParseMapReference; GetMapFileChain then finds the map
 * in which the key left at the front of `keys` is looked up.
 */
#include "stores/MapReference.h"

#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

QString WithMapExtension(const QString& name)
{
    return name.endsWith(u".map"_s) ? name : name + u".map"_s;
}

std::shared_ptr<CMapFile> GetMapFileChainAt(const QString& mapName, QStringList& keys, int depth)
{
    // Depth counts from 0, so 32 still opens a map and 33 gives null.
    if (depth > MaxMapChainDepth)
        return nullptr;
    std::shared_ptr<CMapFile> map = GetMapFile(false, WithMapExtension(mapName), true);
    if (!map || keys.isEmpty())
        return map;
    const QString key = keys.takeFirst();
    const std::optional<Variant> value = map->Lookup(key);
    if (!value)
        return map;
    const std::optional<CMapReference> reference = ParseMapReference(VariantToString(*value));
    if (!reference) {
        // A plain value ends the walk; its key goes back to the front for ResolveTableValue to
        // look up in this map.
        keys.prepend(key);
        return map;
    }
    if (reference->hasKeyPath) {
        QStringList innerKeys = reference->keys;
        return GetMapFileChainAt(reference->mapName, innerKeys, depth + 1);
    }
    // For "$$A:x:y" with "$$B" stored under x in A, this returns B's map with y left in `keys`.
    return GetMapFile(false, WithMapExtension(reference->mapName), true);
}

} // namespace

std::optional<CMapReference> ParseMapReference(const QString& text)
{
    if (!text.startsWith(u"$$"_s))
        return std::nullopt;
    CMapReference reference;
    // "$$A:x:y" gives map "A" and keys x and y; "$$A:" still has a key path, of one empty key.
    const qsizetype colon = text.indexOf(u':', 2);
    if (colon < 0) {
        reference.mapName = text.mid(2);
        return reference;
    }
    reference.mapName = text.mid(2, colon - 2);
    reference.keys = text.mid(colon + 1).split(u':');
    reference.hasKeyPath = true;
    return reference;
}

std::optional<Variant> ResolveTableValue(const CValueTable& table, const QString& key)
{
    std::optional<Variant> stored = table.Lookup(key);
    if (!stored)
        return std::nullopt;
    const std::optional<CMapReference> reference = ParseMapReference(VariantToString(*stored));
    if (!reference)
        return stored;
    if (reference->hasKeyPath) {
        QStringList keys = reference->keys;
        const std::shared_ptr<CMapFile> map = GetMapFileChain(reference->mapName, keys);
        if (!map || keys.isEmpty())
            return Variant();
        return map->Lookup(keys.takeFirst()).value_or(Variant());
    }
    // Without a key path the same key is asked of the named map, and what it holds is returned as
    // it stands, even another reference.
    const std::shared_ptr<CMapFile> map = GetMapFile(false, WithMapExtension(reference->mapName), true);
    return map ? map->Lookup(key).value_or(Variant()) : Variant();
}

std::shared_ptr<CMapFile> GetMapFileChain(const QString& mapName, QStringList& keys)
{
    return GetMapFileChainAt(mapName, keys, 0);
}
