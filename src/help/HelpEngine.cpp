/*
 * Exposes the help index to scripts as an automation object: a keyword call is turned into plain
 * strings and handed to the loaded index, whichever thread it came from, while the other two
 * members accept their arguments and do nothing.
 */
#include "help/HelpEngine.h"

#include "base/ScriptArguments.h"
#include "help/HelpIndexLoader.h"
#include "scripthost/ScriptSite.h"

using namespace platform;

const RuntimeClass CXHelpEngine::classCXHelpEngine { "CXHelpEngine", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXHelpEngine> };
static const RegisterRuntimeClass registerHelpEngine(CXHelpEngine::classCXHelpEngine);

const MemberTable& CXHelpEngine::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXHelpEngine::Lookup>(u"lookup"),
        Method<&CXHelpEngine::ShowKeyword>(u"showKeyword"),
        Method<&CXHelpEngine::ShowContent>(u"showContent"),
    };
    return table;
}

void CXHelpEngine::Lookup(QString, Variant, Variant)
{
}

void CXHelpEngine::ShowKeyword(QString keyword, Variant a, Variant b)
{
    // The result is dropped, so a script cannot tell a keyword without targets from an index still
    // loading.
    ShowInHelpIndex(keyword, VariantToString(a), VariantToString(b));
}

void CXHelpEngine::ShowContent(Variant, Variant)
{
}

void RegisterHelpObjects()
{
    CScriptSite::SetSharedObject(QStringLiteral("HelpEngine"), DispatchPtr(new CXHelpEngine));
}
