// The Java object's members that hand work to the Java VM inside the program.

#include "base/ScriptArguments.h"
#include "java/vm/JavaVm.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "scripting/objects/values/List.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Hands the request over by move and comes back without a result for the script. A refused request
// turns into a script error, so a script can't take it for queued.
void Queue(CJavaVmRequest request)
{
    if (!QueueJavaVmRequest(std::move(request)))
        ThrowScriptError(JavaVmNotStartedText());
}

// Fills in what all kinds of request have in common; the method name and the arguments are left
// for the callers that need them. The names of the script and function for the result become text
// here, on the script's thread.
CJavaVmRequest Request(CJavaVmRequest::Kind kind, const QString& className, const Variant& resultScript,
    const Variant& resultFunction)
{
    CJavaVmRequest request;
    request.kind = kind;
    request.className = className;
    request.resultScript = VariantToString(resultScript);
    request.resultFunction = VariantToString(resultFunction);
    return request;
}

} // namespace

void CXJavaUtilities::LoadClass(QString className, Variant resultScript, Variant resultFunction)
{
    Queue(Request(CJavaVmRequest::Kind::LoadClass, className, resultScript, resultFunction));
}

void CXJavaUtilities::UnloadClass(QString className, Variant resultScript, Variant resultFunction)
{
    Queue(Request(CJavaVmRequest::Kind::UnloadClass, className, resultScript, resultFunction));
}

// The last argument is accepted so that calls with it still work, but it is not used.
void CXJavaUtilities::RunJDKStaticObjectMethod(QString className, QString methodName, Variant arguments,
    Variant resultScript, Variant resultFunction, Variant)
{
    CJavaVmRequest request
        = Request(CJavaVmRequest::Kind::RunObjectMethod, className, resultScript, resultFunction);
    request.methodName = methodName;
    // The list's values go along unconverted. Anything but a List leaves the arguments empty, and
    // the method is still requested.
    if (const auto* list = VariantToObjectOf<CXList>(arguments, CXList::classCXList))
        request.valueArguments = list->Values();
    Queue(std::move(request));
}

// No result script or function is passed, as a Java main method returns nothing.
void CXJavaUtilities::RunJDKStaticMainMethod(QString className, Variant arguments, Variant)
{
    CJavaVmRequest request = Request(CJavaVmRequest::Kind::RunMainMethod, className, {}, {});
    request.methodName = u"main"_s;
    if (const auto* list = VariantToObjectOf<CXList>(arguments, CXList::classCXList)) {
        // A main method takes an array of strings, so every value is turned into text, in list
        // order, before the request is queued.
        for (const Variant& value : list->Values())
            request.stringArguments << VariantToString(value);
    }
    Queue(std::move(request));
}
