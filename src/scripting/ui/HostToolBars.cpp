// The Host's toolbar members: the toolbar objects kept as script globals
// ("ToolBar." and the bar's name), new bars and new button objects.

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptArguments.h"
#include "base/ToolBarRecords.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/ToolBar.h"
#include "scripting/ui/ToolBarButtons.h"
#include "scripting/ui/UiThread.h"

#include <QToolBar>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The kinds of Host.newToolBar: the bar's mode and the bar it docks beside.
struct BarKind {
    const char16_t* name;
    int mode;
    int neighbourBarId;
};
// The lookup in NewToolBar counts on distinct names: it runs through the whole table, so of two
// rows with one name the later would win.
constexpr BarKind BarKinds[] = {
    { u"docked", CToolBarRequest::Docked, 0 },
    { u"main.file-edit", CToolBarRequest::Docked, 139 },
    { u"main.undo-redo", CToolBarRequest::Docked, 282 },
    { u"main.find", CToolBarRequest::Docked, 283 },
    { u"main.browse", CToolBarRequest::Docked, 284 },
    { u"main.build", CToolBarRequest::Docked, 285 },
    { u"main.view", CToolBarRequest::Docked, 286 },
    { u"finder", CToolBarRequest::Docked, 254 },
    { u"debug", CToolBarRequest::Docked, 273 },
    { u"debug-float", CToolBarRequest::Floating, 273 },
    { u"float", CToolBarRequest::Floating, 0 },
};

// GetToolBar and NewToolBar must both build their key here, or a new bar would not be found again:
// "Build" is kept under "ToolBar.Build".
QString GlobalName(const QString& name)
{
    return u"ToolBar."_s + name;
}

} // namespace

Variant CScriptUiMembers::GetToolBar(const QString& name)
{
    // Looking here first means that a bar already kept is handed out again rather than wrapped in
    // a new object.
    if (std::optional<Variant> kept = GetScriptGlobal(GlobalName(name)))
        return *kept;
    // Only "Main", spelt in exactly this case, is made on demand; another name without a kept
    // object answers empty.
    if (name != u"Main"_s)
        return {};
    const DispatchRef<CXToolBar> main(new CXToolBar);
    const Variant value { DispatchPtr(main) };
    SetScriptGlobal(GlobalName(name), value);
    return value;
}

Variant CScriptUiMembers::NewToolBar(const QString& name, const Variant& kind, const Variant& /*editor*/)
{
    CToolBarRequest request;
    request.name = name;
    const QString kindText = VariantToString(kind);
    for (const BarKind& each : BarKinds) {
        // Case does not matter: "Debug-Float" gives mode Floating and neighbour 273. A kind that
        // matches no row leaves the request's own defaults in place.
        if (kindText.compare(QStringView(each.name), Qt::CaseInsensitive) == 0) {
            request.mode = each.mode;
            request.neighbourBarId = each.neighbourBarId;
        }
    }
    QToolBar* bar = nullptr;
    OnUi([&] {
        if (HasMainFrame())
            bar = MainFrameRequests().CreateToolBar(request);
    });
    // Without a main frame, or when no bar was made, nothing is stored, so a failed call leaves
    // the script globals as they were.
    if (!bar)
        return {};
    const Variant value { DispatchPtr(new CXToolBar(name, bar)) };
    SetScriptGlobal(GlobalName(name), value);
    return value;
}

Variant CScriptUiMembers::NewToolBarButton(const QString& kind)
{
    const DispatchPtr button = NewToolBarButtonObject(kind);
    return button ? Variant(button) : Variant();
}
