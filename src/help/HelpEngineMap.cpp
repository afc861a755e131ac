#include "help/HelpEngineMap.h"

#include "base/ScriptArguments.h"
#include "scripting/objects/stores/MapFile.h"
#include "scripting/objects/stores/MapFileStore.h"
#include "scripting/objects/values/List.h"

using namespace Qt::StringLiterals;
using platform::DispatchPtr;
using platform::DispatchRef;
using platform::Variant;

namespace {

DispatchRef<CXMapFile> HelpEngineMap()
{
    return GetMapFile(false, u"HelpEngine.map"_s, true);
}

} // namespace

DispatchRef<CXList> HelpEngineList(const QString& key)
{
    const DispatchRef<CXMapFile> map = HelpEngineMap();
    Variant stored;
    if (map && map->LookupValue(key, stored)) {
        if (auto* list = VariantToObjectOf<CXList>(stored, CXList::classCXList))
            return DispatchRef<CXList>(list);
    }
    DispatchRef<CXList> list(new CXList);
    if (map)
        map->Add(key, Variant(DispatchPtr(list.get())));
    return list;
}

void AddToHistory(CXList& history, const QString& text, int limit)
{
    history.AddHeadUnique(text);
    while (history.GetCount() > limit)
        history.RemoveTail();
    MarkHelpEngineMapChanged();
}

void MarkHelpEngineMapChanged()
{
    if (const DispatchRef<CXMapFile> map = HelpEngineMap()) {
        map->SetModified(true);
        map->FireNotify();
    }
}
