/*
 * Keeps the info tab's lists as values in one map file, which is looked up again for each call and
 * not held here. A caller gets a list by its key, edits that object in place, then marks the map
 * changed.
 */
#include "help/HelpEngineMap.h"

#include "base/ScriptArguments.h"
#include "scripting/objects/values/List.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

using namespace Qt::StringLiterals;
using platform::DispatchPtr;
using platform::DispatchRef;
using platform::Variant;

namespace {

std::shared_ptr<CMapFile> HelpEngineMap()
{
    return GetMapFile(false, u"HelpEngine.map"_s, true);
}

} // namespace

DispatchRef<CXList> HelpEngineList(const QString& key)
{
    const std::shared_ptr<CMapFile> map = HelpEngineMap();
    if (const std::optional<Variant> stored = map ? map->Lookup(key) : std::nullopt) {
        if (auto* list = VariantToObjectOf<CXList>(*stored, CXList::classCXList))
            return DispatchRef<CXList>(list);
    }
    // Without a map the caller still gets a usable list, but nothing keeps it.
    DispatchRef<CXList> list(new CXList);
    if (map)
        map->Add(key, Variant(DispatchPtr(list.get())));
    return list;
}

void AddToHistory(CXList& history, const QString& text, int limit)
{
    history.AddHeadUnique(text);
    // With limit 20 and 20 texts stored, a new one makes 21 and the oldest goes.
    while (history.GetCount() > limit)
        history.RemoveTail();
    MarkHelpEngineMapChanged();
}

void MarkHelpEngineMapChanged()
{
    if (const std::shared_ptr<CMapFile> map = HelpEngineMap()) {
        map->SetModified(true);
        map->FireNotify();
    }
}
