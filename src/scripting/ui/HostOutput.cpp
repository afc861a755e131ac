// The Host's output members: an output object bound to a tab or an editor,
// and the runners of tools and processes that write to such a tab.

#include "base/ScriptArguments.h"
#include "debuggers/msj/MSJDebug.h"
#include "scripting/ui/Output.h"
#include "scripting/ui/Process.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/Tool.h"
#include "scripting/ui/UiThread.h"

using namespace Qt::StringLiterals;
using namespace platform;

Variant CScriptUiMembers::GetOutput(const Variant& name, const Variant& flag)
{
    const DispatchRef<CXOutput> output(new CXOutput);
    output->OpenOutputTab(VariantToBool(flag, true), VariantToText(QString(), name));
    return Variant(DispatchPtr(output));
}

Variant CScriptUiMembers::NewTool(const Variant& output)
{
    if (VariantToText(QString(), output).compare(u"MSJDebug"_s, Qt::CaseInsensitive) == 0)
        return Variant(DispatchPtr(DispatchRef<CXMSJDebug>(new CXMSJDebug)));
    const DispatchRef<CXTool> tool(new CXTool);
    if (VariantToObject(output, CXOutput::classCXOutput))
        tool->SetOutput(output);
    return Variant(DispatchPtr(tool));
}

COutputEdit* CScriptUiMembers::OutputEditOf(const Variant& output)
{
    auto* tab = VariantToObjectOf<CXOutput>(output, CXOutput::classCXOutput);
    if (!tab)
        return nullptr;
    COutputEdit* edit = nullptr;
    OnUi([&] { edit = tab->Tab(); });
    return edit;
}

Variant CScriptUiMembers::NewProcess()
{
    return Variant(DispatchPtr(DispatchRef<CXProcess>(new CXProcess)));
}
