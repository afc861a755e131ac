/*
 * Evaluates the calls in a checked script by following them rather than computing real results. A
 * call looks for its method on the given object, else on the enclosing with statements and then
 * the window; Invoke binds the arguments and evaluates the method. A script function runs its body
 * and gives back its hidden "functionResult" member. Calls of the language's own built-in
 * functions evaluate their arguments and yield a fresh node of the result's type. The call count
 * and the executing mark kept on each function stop recursion and limit repeated calls.
 */
#include "checker/CallNodes.h"

#include "checker/BrowserObjects.h"
#include "checker/CheckerOutput.h"
#include "checker/CheckerTexts.h"
#include "checker/EvaluationBudget.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"
#include "checker/StatementNodes.h"
#include "checker/SyntaxCheckOptions.h"

#include <limits>

using namespace Qt::StringLiterals;

OBJECT_MODEL_CLASS_RECORD(CScriptMethodOM, CMethodOM)
OBJECT_MODEL_CLASS_RECORD(CFormalArgsOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CArgsOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CCallBaseOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CCallMethodOM, CCallBaseOM)
OBJECT_MODEL_CLASS_RECORD(CCallVBMethodOM, CCallBaseOM)
OBJECT_MODEL_CLASS_RECORD(CCallJSBuiltInMethodOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CCallVBBuiltInMethodOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CNewObjectOM, CValueOM)

namespace {

// The order is calling, not in the object, not found. The VB calls pass their own three texts to
// the same EvaluateCall.
const CCallBaseOM::Texts JavaScriptTexts
    = { checktext::CallingFunction, checktext::MethodNotInObject, checktext::MethodNotFound };

// Null for a null node as well as for one of another class, so a lookup's result can be passed in
// untested.
template <class Node> Node* As(CObjectModel* node)
{
    return node && node->IsKindOf(Node::StaticClass()) ? static_cast<Node*>(node) : nullptr;
}

// Gives the call's arguments to the method: each value that is not null
// binds the next parameter name (a variable of the method, made on first
// use) and joins the method's "arguments" array.
void BindArguments(CArgsOM* arguments, CObjectModel& method)
{
    // The array is emptied before the test for missing arguments, so that a call without any does
    // not show those of the call before.
    CHtmlArrayOM* argumentArray = ArrayMember(method, u"arguments");
    if (argumentArray)
        argumentArray->RemoveAllElements();
    const CMethodOM* declared = As<CMethodOM>(&method);
    const QStringList formalNames = declared ? declared->FormalNames() : QStringList();
    qsizetype nextName = 0;
    if (!arguments)
        return;
    // For a function with parameters x and y, values 1, 2 and 3 set x to 1 and y to 2, and all
    // three join the array. An argument without a value uses up no name.
    for (CObjectModel* argument : arguments->Arguments()) {
        bool reported = false;
        CObjectModel* value = argument ? argument->Evaluate(reported) : nullptr;
        if (!value)
            continue;
        if (nextName < formalNames.size()) {
            const QString& name = formalNames[nextName++];
            CObjectModel* found = nullptr;
            {
                // The lookup has to give the variable itself, as SetValue below works on the node.
                // The inner block ends the guard's effect right after it.
                const CKeepVariableNodes keep;
                found = method.FindMember(name, NameCompare::CaseSensitive);
            }
            // A member that is no variable is left alone: for a parameter named "caller" the
            // lookup finds the built-in string, and the value goes into the array only.
            if (CVariableOM* variable = As<CVariableOM>(found)) {
                variable->SetValue(value);
            } else if (!found) {
                CVariableOM* parameter = NewNode<CVariableOM>(name, false, value);
                parameter->SetDescription(checktext::LocalParameterVariable.toString());
                method.AddMember(parameter, false);
            }
        }
        if (argumentArray)
            argumentArray->AppendElement(value);
    }
}

} // namespace

// Null outside any function, which AddToScope takes as page level.
CScriptMethodOM* InnermostFunction()
{
    return FindContextOf<CScriptMethodOM>();
}

// Returns true at page level and false inside a function, where the node becomes a member of that
// function and is not seen on the window. True is returned even when there is no window to hold
// the node.
bool AddToScope(CObjectModel* node)
{
    if (CScriptMethodOM* function = InnermostFunction()) {
        function->AddMember(node, false);
        return false;
    }
    if (CWindowOM* window = TopWindow())
        window->AddMember(node, false);
    return true;
}

// Reads leading white space, one sign and then digits up to the first other character: " -12.7"
// gives -12. Text without leading digits, or empty text, gives 0.
long long NumberTextValue(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        negative = text[at++] == u'-';
    long long value = 0;
    // The last value that may still grow is 2147483646, and ten times that plus 9 fits easily in a
    // long long. Further digits are passed over, so the result stays too large to be a valid
    // index.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        // Far beyond any array: stop growing rather than overflow.
        if (value < std::numeric_limits<int>::max())
            value = value * 10 + (text[at].unicode() - u'0');
    }
    return negative ? -value : value;
}

// ---- CScriptMethodOM ----

CScriptMethodOM::CScriptMethodOM(
    PositionRecord position, QStringView name, CFormalArgsOM* parameters, CObjectModel* body)
    : CMethodOM(position)
    , m_body(body)
{
    // The "arguments" array made here is the one BindArguments looks up by name at each call. The
    // parameters are recorded as names only; their variables are made when a call first brings
    // values.
    SetName(name.toString());
    SetDescription(checktext::FunctionNotCalled.toString());
    CHtmlArrayOM* arguments = NewNode<CHtmlArrayOM>();
    arguments->SetName(u"arguments"_s);
    AddMember(arguments, true);
    CStringOM* caller = NewNode<CStringOM>();
    caller->SetName(u"caller"_s);
    AddMember(caller, true);
    // Evaluate looks this variable up by name to get the call's result. It is kept out of the dump
    // because it is no name from the script.
    CVariableOM* result = NewNode<CVariableOM>(u"functionResult"_s, false, nullptr);
    result->SetHiddenFromDump(true);
    AddMember(result, false);
    if (parameters) {
        for (const QString& parameter : parameters->Names())
            AddArgument(parameter, QString());
    }
}

void CScriptMethodOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

// Expects the arguments to be bound already, as Invoke does. The description changes from "not
// called" at the first evaluation only, while the count grows with each one.
CObjectModel* CScriptMethodOM::Evaluate(bool&)
{
    if (!m_called) {
        SetDescription(checktext::UserDefinedFunction.toString());
        m_called = true;
    }
    const CEvaluationStep step(this);
    ++m_callCount;
    SetExecuting(true);
    // Clears the mark however the scope is left. If it stayed set, Invoke would turn down every
    // later call of this function.
    struct ClearOnExit {
        CScriptMethodOM& function;
        ~ClearOnExit() { function.SetExecuting(false); }
    } clear { *this };
    RunPart(m_body);
    return FindMember(u"functionResult", NameCompare::CaseSensitive);
}

// ---- argument lists ----

CFormalArgsOM::CFormalArgsOM(QStringView name, bool byValue)
{
    AddName(name, byValue);
}

void CFormalArgsOM::AddName(QStringView name, bool byValue)
{
    m_names.append(name.toString());
    m_byValue = byValue;
}

CArgsOM::CArgsOM(CObjectModel* first)
{
    m_arguments.push_back(first);
}

// Null for a position outside the list, for an empty place and for an argument without a value.
// The argument is evaluated anew at each call.
CObjectModel* CArgsOM::ArgumentValue(int position)
{
    if (position < 0 || position >= Count() || !m_arguments[std::size_t(position)])
        return nullptr;
    bool reported = false;
    return m_arguments[std::size_t(position)]->Evaluate(reported);
}

void CArgsOM::Execute()
{
    const CEvaluationStep step(this);
    for (CObjectModel* argument : m_arguments)
        RunPart(argument);
}

// ---- calls ----

CCallBaseOM::CCallBaseOM(CObjectModel* object, QStringView name, CArgsOM* arguments, PositionRecord position)
    : CValueOM(position)
    , m_object(object)
    , m_name(name.toString())
    , m_arguments(arguments)
{
}

void CCallBaseOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

// The method must not be null. One that is still executing yields null without a message, which
// ends direct and indirect recursion: if a calls b and b calls a, the inner call of a stops here.
CObjectModel* CCallBaseOM::Invoke(CObjectModel* method, const Texts& texts)
{
    CMethodOM* callable = As<CMethodOM>(method);
    if (callable && callable->IsExecuting())
        return nullptr;
    // Only script functions are held to the call limit; built-in methods have no body that could
    // run long.
    if (CScriptMethodOM* function = As<CScriptMethodOM>(method)) {
        if (!MayCallFunction(function->CallCount(), *function, *this))
            return nullptr;
    }
    // Written before the arguments are bound, so that lines written while they are evaluated come
    // after the line of their call.
    if (CheckOptions().functionCalls)
        WriteCheckText(texts.calling.toString().arg(m_name));
    BindArguments(m_arguments, *method);
    bool reported = false;
    return method->Evaluate(reported);
}

// With an object, only that object is searched, and a missing method is reported at once. Without
// one, the with statements are asked from the innermost outwards, and the window only if none of
// them took the call.
CObjectModel* CCallBaseOM::EvaluateCall(bool& reported, const Texts& texts)
{
    if (m_object) {
        reported = false;
        CObjectModel* object = m_object->Evaluate(reported);
        // When evaluating the object has already reported an error, no second message is written
        // for the same cause.
        if (!object) {
            if (!reported)
                ReportNodeError(this, checktext::CannotLocateObject.toString());
            return nullptr;
        }
        CObjectModel* method = object->FindMethod(m_name, Compare());
        if (!method) {
            ReportNodeError(this, texts.notInObject.toString().arg(m_name));
            return nullptr;
        }
        return Invoke(method, texts);
    }
    CObjectModel* result = nullptr;
    bool called = false;
    for (CWithStmtOM* with = FindContextOf<CWithStmtOM>(); with;
         with = FindNextContextOf<CWithStmtOM>(with)) {
        CObjectModel* method = with->FindMethod(m_name, Compare());
        const CMethodOM* callable = As<CMethodOM>(method);
        // A method that is still executing does not count as called, so the search can go on to
        // the window.
        if (method && !(callable && callable->IsExecuting())) {
            result = Invoke(method, texts);
            called = true;
        }
    }
    if (called)
        return result;
    // Outside any window there is nowhere left to look, and the call yields null without a
    // message.
    CWindowOM* window = FindContextOf<CWindowOM>();
    if (!window)
        return nullptr;
    CObjectModel* method = window->FindMethod(m_name, Compare());
    if (!method) {
        ReportNodeError(this, texts.notFound.toString().arg(m_name));
        return nullptr;
    }
    return Invoke(method, texts);
}

CCallMethodOM::CCallMethodOM(
    CObjectModel* object, QStringView name, CArgsOM* arguments, PositionRecord position)
    : CCallBaseOM(object, name, arguments, position)
{
}

CObjectModel* CCallMethodOM::Evaluate(bool& reported)
{
    const CEvaluationStep step(this);
    return EvaluateCall(reported, JavaScriptTexts);
}

CCallVBMethodOM::CCallVBMethodOM(
    CObjectModel* object, QStringView name, CArgsOM* arguments, PositionRecord position)
    : CCallBaseOM(object, name, arguments, position)
{
}

// VB writes an array index and a call alike, as in frames(0), so the array reading is tried first.
// If it gives nothing, the expression is evaluated as a call, and errors are reported there.
CObjectModel* CCallVBMethodOM::Evaluate(bool& reported)
{
    if (CObjectModel* element = GetArrayElementOfCall(true))
        return element;
    static const Texts texts = { checktext::VBEvaluating, checktext::VBNotInObject, checktext::VBNotFound };
    const CEvaluationStep step(this);
    return EvaluateCall(reported, texts);
}

// Gives the array element itself and not its value, so that an assignment can change it. Null when
// the expression names no element.
CObjectModel* CCallVBMethodOM::GetAssignTarget()
{
    return GetArrayElementOfCall(false);
}

// Needs a name that stands for an array and exactly one argument; anything else gives null, which
// sends Evaluate on to the call. A string argument finds an element by name and a number by place.
CObjectModel* CCallVBMethodOM::GetArrayElementOfCall(bool values)
{
    const CEvaluationStep step(this);
    CObjectModel* found = nullptr;
    if (m_object) {
        bool reported = true; // quiet: a failure here is reported by the call
        if (CObjectModel* object = m_object->Evaluate(reported))
            found = object->FindMember(m_name, Compare());
    } else {
        found = LookupName(m_name, Compare());
    }
    CHtmlArrayOM* array = As<CHtmlArrayOM>(found);
    if (!array || !m_arguments || m_arguments->Count() != 1)
        return nullptr;
    CObjectModel* index = m_arguments->ArgumentValue(0);
    CObjectModel* element = nullptr;
    if (const CStringOM* key = As<CStringOM>(index)) {
        element = array->FindElementByName(key->Value(), Compare());
    } else if (const CNumberOM* number = As<CNumberOM>(index)) {
        // The range is tested on the long long before the cast to int, so a huge number cannot
        // wrap round to a valid index. With three elements, "2" gives the last and "3" gives
        // nothing.
        const long long position = NumberTextValue(number->Text());
        if (position >= 0 && position < array->ElementCount())
            element = array->GetElementAt(int(position));
    }
    // A variable is replaced by its value for reading only; an assignment needs the variable.
    if (CVariableOM* variable = As<CVariableOM>(element); variable && values)
        return variable->GetValue();
    return element;
}

// ---- built-in calls ----

CCallJSBuiltInMethodOM::CCallJSBuiltInMethodOM(
    QStringView name, CObjectModel* first, CObjectModel* second, PositionRecord position)
    : CValueOM(position)
    , m_first(first)
    , m_second(second)
    , m_name(name.toString())
{
}

void CCallJSBuiltInMethodOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

// The arguments are evaluated for what their evaluation does and reports, not for their values.
// The result has just a type: parseInt yields a number node without working out the number. The
// names are compared exactly, and any name not listed gives a null node.
CObjectModel* CCallJSBuiltInMethodOM::Evaluate(bool& reported)
{
    const CEvaluationStep step(this);
    for (CObjectModel* argument : { m_first, m_second }) {
        reported = false;
        if (argument)
            argument->Evaluate(reported);
    }
    if (m_name == u"parseInt" || m_name == u"parseFloat")
        return NewNode<CNumberOM>();
    if (m_name == u"escape" || m_name == u"unescape")
        return NewNode<CStringOM>(1);
    if (m_name == u"isNaN")
        return NewNode<CBooleanOM>(1);
    return NewNode<CNullOM>();
}

// The shorter forms fill the missing places with null, which Evaluate passes over.
CCallVBBuiltInMethodOM::CCallVBBuiltInMethodOM(
    QStringView name, CObjectModel* first, CObjectModel* second, PositionRecord position)
    : CCallVBBuiltInMethodOM(name, first, second, nullptr, nullptr, position)
{
}

CCallVBBuiltInMethodOM::CCallVBBuiltInMethodOM(
    QStringView name, CObjectModel* first, CObjectModel* second, CObjectModel* third, PositionRecord position)
    : CCallVBBuiltInMethodOM(name, first, second, third, nullptr, position)
{
}

CCallVBBuiltInMethodOM::CCallVBBuiltInMethodOM(QStringView name, CObjectModel* first, CObjectModel* second,
    CObjectModel* third, CObjectModel* fourth, PositionRecord position)
    : CValueOM(position)
    , m_arguments { first, second, third, fourth }
    , m_name(name.toString())
{
}

void CCallVBBuiltInMethodOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

// Only "VarType", in exactly this spelling, yields a number node; other functions yield a null
// node once their arguments have been evaluated.
CObjectModel* CCallVBBuiltInMethodOM::Evaluate(bool& reported)
{
    const CEvaluationStep step(this);
    // An argument list (of MsgBox, InputBox, Array) evaluates to nothing.
    for (CObjectModel* argument : m_arguments) {
        reported = false;
        if (argument)
            argument->Evaluate(reported);
    }
    if (m_name == u"VarType")
        return NewNode<CNumberOM>();
    return NewNode<CNullOM>();
}

// An object is made by calling the function named like its class, so new Item(1) is evaluated as
// Item(1). With no object given, the name is searched in the with statements and the window, and a
// missing one is reported like any missing function.
CNewObjectOM::CNewObjectOM(PositionRecord position, QStringView className, CArgsOM* arguments)
    : CValueOM(position)
    , m_call(NewNode<CCallMethodOM>(nullptr, className, arguments, position))
{
}

void CNewObjectOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

// The result is whatever the constructor function's call yields, null included.
CObjectModel* CNewObjectOM::Evaluate(bool&)
{
    const CEvaluationStep step(this);
    bool reported = false;
    return m_call->Evaluate(reported);
}
