// The Host's progress member: a progress window for the calling script.

#include "base/ScriptArguments.h"
#include "scripthost/ScriptSite.h"
#include "scripting/ui/ProgressBar.h"
#include "scripting/ui/ScriptUiMembers.h"

using namespace platform;

// The bar is opened with the job now running in the caller's site, so `owner` must not be null.
// Left-out numbers give a range of 0 to 100 in steps of 10, ten steps in all.
Variant CScriptUiMembers::NewProgressBar(const DispatchRef<CScriptSite>& owner, const QString& title,
    const Variant& message, const Variant& low, const Variant& high, const Variant& step)
{
    const DispatchRef<CXProgressBar> bar(new CXProgressBar);
    bar->Open(owner->RunningJob(), VariantToText(QString(), message), title, VariantToInt(low, 0),
        VariantToInt(high, 100), VariantToInt(step, 10));
    return Variant(DispatchPtr(bar));
}
