// Application.getPropertyTree: a property tree kept in a map file of its own
// name, or in a private map.

#include "base/ScriptArguments.h"
#include "scripting/ui/PropertyTree.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "stores/MapFileStore.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// "settings" is kept in "settings.map.prop"; a name with an extension other
// than a map file's gets ".map" ("x.txt" in "x.txt.map").
QString PropertyTreeFileName(QString name)
{
    if (!name.contains(u'.'))
        name += u".map.prop"_s;
    if (!name.contains(u".map"_s, Qt::CaseInsensitive))
        name += u".map"_s;
    return name;
}

} // namespace

Variant CScriptUiMembers::GetPropertyTree(const Variant& mapName)
{
    const QString name = VariantToString(mapName);
    std::shared_ptr<CMapFile> mapFile;
    if (!name.isEmpty()) {
        mapFile = GetMapFile(false, PropertyTreeFileName(name), true);
        if (!mapFile)
            return {};
    }
    const DispatchRef<CXPropertyTree> tree(new CXPropertyTree);
    tree->AttachValues(std::move(mapFile));
    return Variant(DispatchPtr(tree));
}
