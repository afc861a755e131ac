/*
 * Describes the Java object to the scripting platform and holds the argument helpers its members
 * share. A script's call finds its member by name in the table built here, and the member bodies
 * then use the helpers to turn loosely typed arguments into lists and paths. A wrong list argument
 * quietly counts as no entries, whereas a wrong path argument raises an error.
 */
#include "scripting/objects/java/JavaUtilities.h"

#include "base/ScriptArguments.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/values/List.h"

using namespace Qt::StringLiterals;
using namespace platform;

// The text name and the creation function let the platform make an object from its class name
// alone.
const RuntimeClass CXJavaUtilities::classCXJavaUtilities { "CXJavaUtilities", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXJavaUtilities> };
// Runs during static initialisation, so the class is registered before scripts can ask for it.
static const RegisterRuntimeClass registerJavaUtilities(CXJavaUtilities::classCXJavaUtilities);

const MemberTable& CXJavaUtilities::DispatchMembers() const
{
    using J = CXJavaUtilities;
    // Built at the first call and shared by all objects from then on; C++ lets only one thread do
    // the building. The numbers give each member's position, so a new entry put in the middle
    // would shift those after it.
    static const MemberTable table {
        ReadOnlyProperty<&J::GetType>(u"type"), // 1
        Method<&J::GetClassName>(u"getClassName"), // 2
        Method<&J::CreateJavaPackage>(u"createJavaPackage"), // 3
        Method<&J::SetMSJDebugMode>(u"setMSJDebugMode"), // 4
        Method<&J::ClearMSJDebugMode>(u"clearMSJDebugMode"), // 5
        Method<&J::CreateJavaFile>(u"createJavaFile"), // 6
        Method<&J::GetClassPath>(u"getClassPath"), // 7
        Method<&J::OpenClassSource>(u"openClassSource"), // 8
        Method<&J::GetClassSourcePath>(u"getClassSourcePath"), // 9
        Method<&J::GetPackageName>(u"getPackageName"), // 10
        Method<&J::LoadClass>(u"loadClass"), // 11
        Method<&J::UnloadClass>(u"unloadClass"), // 12
        Method<&J::RunJDKStaticObjectMethod>(u"runJDKStaticObjectMethod"), // 13
        Method<&J::RunJDKStaticMainMethod>(u"runJDKStaticMainMethod"), // 14
        Method<&J::Parse>(u"parse"), // 15
        Method<&J::GetClassMembers>(u"getClassMembers"), // 16
        Method<&J::GetVariableType>(u"getVariableType"), // 17
        Method<&J::GetClassnameForSource>(u"getClassnameForSource"), // 18
        Method<&J::GetSourcefileName>(u"getSourcefileName"), // 19
        Method<&J::NewJDKDebugger>(u"newJDKDebugger"), // 20
        Method<&J::GetFactors>(u"getFactors"), // 21
    };
    return table;
}

QStringList ListArgumentTexts(const Variant& value)
{
    // A value that is no List gives no entries instead of an error, so optional list arguments can
    // simply be left out by scripts.
    const auto* list = VariantToObjectOf<CXList>(value, CXList::classCXList);
    return list ? list->GetStrings() : QStringList();
}

QString FileArgumentPath(const Variant& value, const QString& call)
{
    // A File object is tried first, and only then must the value be a text. The "1" names the
    // parameter in the error, so the helper fits only calls whose path is their first argument.
    if (std::optional<QString> path = FileObjectPath(value))
        return *path;
    return RequireStringParameter(u"1"_s, value, call);
}
