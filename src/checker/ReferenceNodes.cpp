/*
 * Resolves the references of a page's scripts against the object model and adds the variables,
 * arrays and properties that scripts create. Execute() on a reference starts a fresh `reported`
 * flag and calls Evaluate(), which passes the flag down to the nodes it depends on, so that a
 * broken chain gives one message. Reading goes through Evaluate() and yields values; writing goes
 * through GetAssignTarget(), which yields the variable itself and may create it. Assignments join
 * the two: they evaluate the right side first, then fetch the target. `this` and members such as
 * `this.form` are bound in constructors, while the context stack still describes the script being
 * parsed.
 */
#include "checker/ReferenceNodes.h"

#include "checker/BrowserObjects.h"
#include "checker/CallNodes.h"
#include "checker/CheckerTexts.h"
#include "checker/EvaluationBudget.h"
#include "checker/HtmlElements.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"
#include "checker/StatementNodes.h"
#include "checker/SyntaxCheckOptions.h"

using namespace Qt::StringLiterals;

// The second argument is the base class and must match the declaration in the header. The compound
// assignments take their records from the same list that declares them, so an operator added there
// gets both.
OBJECT_MODEL_CLASS_RECORD(CGetObjectRefOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CGetDotObjectRefOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CGetIndexedObjectOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CGetThisRefOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CThisOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CDefineVarOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CDefineVarAndAssignOM, CDefineVarOM)
OBJECT_MODEL_CLASS_RECORD(CDefineArrayVarOM, CDefineVarOM)
OBJECT_MODEL_CLASS_RECORD(CRedefineArrayVarOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CEraseOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CAssignOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CCompoundAssignOM, CAssignOM)
#define CHECKER_DEFINE_COMPOUND(Class) OBJECT_MODEL_CLASS_RECORD(Class, CCompoundAssignOM)
CHECKER_COMPOUND_ASSIGNMENTS(CHECKER_DEFINE_COMPOUND)
#undef CHECKER_DEFINE_COMPOUND

namespace {

// A checked downcast that accepts null: a missing node and a node of another class both give null,
// so callers need one test.
template <class Node> Node* As(CObjectModel* node)
{
    return node && node->IsKindOf(Node::StaticClass()) ? static_cast<Node*>(node) : nullptr;
}

// The listing of a variable made in the scope (local or global).
void ListCreation(
    const CObjectModel* node, bool global, QStringView local, QStringView globalText, const QString& name)
{
    ReportNodeError(node, (global ? globalText : local).toString().arg(name));
}

} // namespace

// ---- name reference ----

CGetObjectRefOM::CGetObjectRefOM(QStringView name, PositionRecord position)
    : CValueOM(position)
    , m_name(name.toString())
{
}

void CGetObjectRefOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

CObjectModel* CGetObjectRefOM::Evaluate(bool& reported)
{
    const CEvaluationStep step(this);
    CObjectModel* found = LookupName(m_name, Compare());
    if (!found && !reported) {
        reported = true;
        ReportNodeError(this, checktext::ObjectNotFound.toString().arg(m_name));
    }
    return found;
}

// Assigning to an unknown name is no error; it makes the variable. For a top-level `x = 5` with no
// x, the result is a new global x whose value is null until CAssignOM stores the node of 5 in it.
CObjectModel* CGetObjectRefOM::GetAssignTarget()
{
    const CEvaluationStep step(this);
    CObjectModel* found = nullptr;
    {
        // Without this guard the lookup would yield the value held by the variable, and the
        // assignment would have nothing to store into. The block ends the guard before a new node
        // is made.
        const CKeepVariableNodes keep;
        found = LookupName(m_name, Compare());
    }
    if (found)
        return found;
    const bool inFunction = InnermostFunction() != nullptr;
    CVariableOM* variable = NewNode<CVariableOM>(m_name, !inFunction, nullptr);
    AddToScope(variable);
    if (CheckOptions().implicitVariableCreation)
        ListCreation(
            this, !inFunction, checktext::CreatingLocalVariable, checktext::CreatingGlobalVariable, m_name);
    return variable;
}

// Makes a new array on each call without looking for an existing one of that name.
CObjectModel* CGetObjectRefOM::CreateArrayReference()
{
    const CEvaluationStep step(this);
    CHtmlArrayOM* array = NewNode<CHtmlArrayOM>();
    array->SetName(m_name);
    const bool global = AddToScope(array);
    if (CheckOptions().implicitVariableCreation)
        ListCreation(this, global, checktext::CreatingLocalArray, checktext::CreatingGlobalArray, m_name);
    return array;
}

// ---- member reference ----

CGetDotObjectRefOM::CGetDotObjectRefOM(CObjectModel* object, QStringView name, PositionRecord position)
    : CValueOM(position)
    , m_object(object)
    , m_name(name.toString())
{
    // These names are compared exactly, whatever the script language. When no such context is
    // open, the target stays null and the member is resolved at evaluation like any other.
    if (!As<CGetThisRefOM>(object))
        return;
    if (m_name == u"document")
        m_boundTarget = FindContextOf<CDocumentOM>();
    else if (m_name == u"form")
        m_boundTarget = FindContextOf<CHtmlFormOM>();
    else if (m_name == u"window")
        m_boundTarget = FindContextOf<CWindowOM>();
}

void CGetDotObjectRefOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

// Fallback for three names that the object itself does not have. `form` yields element 0 of the
// document's `forms` array, or null when there is no document or no form.
CObjectModel* CGetDotObjectRefOM::ResolveOutward(CObjectModel* object)
{
    if (SameName(m_name, u"document", Compare()))
        return LookupNameBelow(object, u"document", Compare());
    if (SameName(m_name, u"form", Compare())) {
        CObjectModel* document = LookupNameBelow(object, u"document", Compare());
        CObjectModel* forms = document ? document->FindMember(u"forms", Compare()) : nullptr;
        const CHtmlArrayOM* array = As<CHtmlArrayOM>(forms);
        return array && array->ElementCount() > 0 ? array->GetElementAt(0) : nullptr;
    }
    if (SameName(m_name, u"window", Compare()))
        return LookupNameBelow(object, u"window", Compare());
    return nullptr;
}

// The object's own member wins over the outward lookup. In `a.b.c` with a unknown, the node of a
// reports and sets the flag; b and c then find nothing but stay silent.
CObjectModel* CGetDotObjectRefOM::Evaluate(bool& reported)
{
    if (m_boundTarget)
        return m_boundTarget;
    const CEvaluationStep step(this);
    CObjectModel* object = m_object ? m_object->Evaluate(reported) : nullptr;
    CObjectModel* result = object ? object->FindMember(m_name, Compare()) : nullptr;
    if (!result)
        result = ResolveOutward(object);
    if (!result && !reported) {
        reported = true;
        ReportNodeError(this, checktext::PropertyNotFound.toString().arg(m_name));
    }
    return result;
}

// Tries an existing member, then the outward names, and only then creates a property, so assigning
// to `document` below an object reaches the real document instead of adding a member.
CObjectModel* CGetDotObjectRefOM::GetAssignTarget()
{
    if (m_boundTarget)
        return m_boundTarget;
    const CEvaluationStep step(this);
    bool reported = false;
    CObjectModel* object = m_object ? m_object->Evaluate(reported) : nullptr;
    if (object) {
        // Set only after the object was evaluated: in `a.b = 1` the value of a is needed, but b
        // must come back as a variable.
        const CKeepVariableNodes keep;
        if (CObjectModel* found = object->FindMember(m_name, Compare()))
            return found;
    }
    if (CObjectModel* outward = ResolveOutward(object))
        return outward;
    if (object) {
        CVariableOM* property = NewNode<CVariableOM>(m_name, false, nullptr);
        object->AddMember(property, false);
        if (CheckOptions().propertyCreation)
            ReportNodeError(this, checktext::CreatingProperty.toString().arg(m_name));
        return property;
    }
    if (!reported)
        ReportNodeError(this, checktext::PropertyNotFound.toString().arg(m_name));
    return nullptr;
}

// An object that cannot be resolved gives null without a message from this node.
CObjectModel* CGetDotObjectRefOM::CreateArrayReference()
{
    const CEvaluationStep step(this);
    bool reported = false;
    CObjectModel* object = m_object ? m_object->Evaluate(reported) : nullptr;
    if (!object)
        return nullptr;
    CHtmlArrayOM* array = NewNode<CHtmlArrayOM>();
    array->SetName(m_name);
    object->AddMember(array, false);
    if (CheckOptions().implicitVariableCreation)
        ReportNodeError(this, checktext::CreatingArrayProperty.toString().arg(m_name));
    return array;
}

// ---- indexed reference ----

CGetIndexedObjectOM::CGetIndexedObjectOM(PositionRecord position, CObjectModel* object, CObjectModel* index)
    : CValueOM(position)
    , m_object(object)
    , m_index(index)
{
}

void CGetIndexedObjectOM::Execute()
{
    bool reported = false;
    Evaluate(reported);
}

// Shared by reading and assigning: `values` decides whether an element that is a variable comes
// back as its value or as the variable itself. An object that is not an array, or an index that is
// neither string nor number, gives null without a message here.
CObjectModel* CGetIndexedObjectOM::Element(bool& reported, bool values)
{
    const CEvaluationStep step(this);
    CHtmlArrayOM* array = As<CHtmlArrayOM>(m_object ? m_object->Evaluate(reported) : nullptr);
    if (!array)
        return nullptr;
    CObjectModel* index = m_index ? m_index->Evaluate(reported) : nullptr;
    CObjectModel* element = nullptr;
    if (const CStringOM* key = As<CStringOM>(index)) {
        element = array->FindElementByName(key->Value(), Compare());
        if (!element) {
            reported = true;
            ReportNodeError(this, checktext::ElementNotFound.toString().arg(key->Value()));
        }
    } else if (const CNumberOM* number = As<CNumberOM>(index)) {
        const long long position = NumberTextValue(number->Text());
        // Indexes start at 0: with 3 elements, 2 is the last valid one and 3 is reported together
        // with the count 3. The check precedes the cast to int, so only positions within the array
        // are narrowed.
        if (position < 0 || position >= array->ElementCount()) {
            reported = true;
            ReportNodeError(this,
                checktext::ElementIndexInvalid.toString().arg(
                    number->Text(), QString::number(array->ElementCount())));
        } else {
            element = array->GetElementAt(int(position));
        }
    }
    if (CVariableOM* variable = As<CVariableOM>(element); variable && values)
        return variable->GetValue();
    return element;
}

CObjectModel* CGetIndexedObjectOM::Evaluate(bool& reported)
{
    return Element(reported, true);
}

// Elements are not created on assignment: a missing one is reported and gives null, and the
// assigned value is then dropped.
CObjectModel* CGetIndexedObjectOM::GetAssignTarget()
{
    bool reported = false;
    return Element(reported, false);
}

// ---- this ----

CGetThisRefOM::CGetThisRefOM(PositionRecord position)
    : CValueOM(position)
{
    // Resolved here and kept, so a later run under another `this` does not change it. With no
    // `this` in reach the bound object stays null, and Evaluate() returns that without a message.
    if (CObjectModel* self = LookupName(u"this", NameCompare::CaseSensitive)) {
        bool reported = false;
        m_boundObject = self->Evaluate(reported);
    }
}

void CGetThisRefOM::Execute()
{
    const CEvaluationStep step(this);
}

CObjectModel* CGetThisRefOM::Evaluate(bool&)
{
    return m_boundObject;
}

CThisOM::CThisOM()
{
    // The name is what the lookup in CGetThisRefOM's constructor finds.
    SetName(u"this"_s);
}

CThisOM::CThisOM(CObjectModel* boundObject)
    : m_boundObject(boundObject)
{
    SetName(u"this"_s);
}

CObjectModel* CThisOM::Evaluate(bool&)
{
    return m_boundObject;
}

// ---- declarations ----

CDefineVarOM::CDefineVarOM(QStringView name, PositionRecord position)
    : CObjectModel(position)
    , m_name(name.toString())
{
}

// Nothing clears the mark, so a declaration in a function acts once for the life of the node, not
// once per call.
bool CDefineVarOM::FirstRun()
{
    if (m_done)
        return false;
    m_done = true;
    return true;
}

// The node must have its name before it enters the scope, because it is itself the member found
// under that name.
void CDefineVarOM::Declare()
{
    SetName(m_name);
    const bool global = AddToScope(this);
    if (CheckOptions().explicitVariableCreation)
        ListCreation(
            this, global, checktext::CreatingLocalVariable, checktext::CreatingGlobalVariable, m_name);
}

void CDefineVarOM::Execute()
{
    if (FirstRun())
        Declare();
}

CDefineVarAndAssignOM::CDefineVarAndAssignOM(QStringView name, PositionRecord position, CObjectModel* value)
    : CDefineVarOM(name, position)
    , m_value(value)
{
}

// Picks the message by what already holds the name. Anything but a CVariableOM, such as the node
// of a `var` without a value, gets the general text. A second top-level `var x = 2` after `var x =
// 1` finds a global and gives GlobalRedefined; inside a function the same find gives
// LocalShadowsGlobal. A local found outside a function gives no warning.
void CDefineVarAndAssignOM::WarnRedefinition(bool inFunction)
{
    CObjectModel* existing = nullptr;
    {
        const CKeepVariableNodes keep;
        existing = LookupName(VariableName(), Compare());
    }
    const CVariableOM* variable = As<CVariableOM>(existing);
    QStringView warning;
    if (!variable)
        warning = checktext::VariableExists;
    else if (variable->IsGlobal())
        warning = inFunction ? checktext::LocalShadowsGlobal : checktext::GlobalRedefined;
    else if (inFunction)
        warning = checktext::LocalRedefined;
    if (!warning.isEmpty())
        ReportNodeError(this, warning.toString().arg(VariableName()));
}

void CDefineVarAndAssignOM::Execute()
{
    if (!FirstRun())
        return;
    const bool inFunction = InnermostFunction() != nullptr;
    // Must come before the new variable is added, or the lookup would find that variable and warn
    // about its own definition.
    if (CheckOptions().variableRedefinition && LookupName(VariableName(), Compare()))
        WarnRedefinition(inFunction);
    const CEvaluationStep step(this);
    bool reported = false;
    // Evaluated before the name enters the scope, so in `var x = x` the right side sees only an
    // earlier x.
    CObjectModel* value = m_value ? m_value->Evaluate(reported) : nullptr;
    // Lookups yield a variable's value, so a null node stands in for a missing one to keep the
    // declared name from looking undefined.
    if (!value)
        value = NewNode<CNullOM>();
    CVariableOM* variable = NewNode<CVariableOM>(VariableName(), !inFunction, value);
    AddToScope(variable);
    if (CheckOptions().explicitVariableCreation)
        ListCreation(this, !inFunction, checktext::CreatingLocalVariable, checktext::CreatingGlobalVariable,
            VariableName());
}

CDefineArrayVarOM::CDefineArrayVarOM(QStringView name, CObjectModel* dimensions, PositionRecord position)
    : CDefineVarOM(name, position)
    , m_dimensions(dimensions)
{
}

void CDefineArrayVarOM::Execute()
{
    if (!FirstRun())
        return;
    // The bounds run before the name is declared, so they cannot refer to the array being made.
    RunPart(m_dimensions);
    Declare();
}

CRedefineArrayVarOM::CRedefineArrayVarOM(
    QStringView name, CObjectModel* dimensions, bool preserve, PositionRecord position)
    : CObjectModel(position)
    , m_name(name.toString())
    , m_dimensions(dimensions)
    , m_preserve(preserve)
{
}

// There is no first-run check here: the bounds are evaluated on each execution, and the name is
// neither looked up nor declared.
void CRedefineArrayVarOM::Execute()
{
    RunPart(m_dimensions);
}

CEraseOM::CEraseOM(QStringView name, PositionRecord position)
    : CObjectModel(position)
    , m_name(name.toString())
{
}

// ---- assignments ----

CAssignOM::CAssignOM(PositionRecord position, CObjectModel* target, CObjectModel* value)
    : CObjectModel(position)
    , m_target(target)
    , m_value(value)
{
}

// The value comes first: in `x = x` with x unknown, the right side is reported before the left
// side creates x. A target that is not a variable is still resolved for its messages, but stores
// nothing. A value that could not be resolved is stored as null and replaces the earlier one.
void CAssignOM::Execute()
{
    const CEvaluationStep step(this);
    bool reported = false;
    CObjectModel* value = m_value ? m_value->Evaluate(reported) : nullptr;
    CObjectModel* target = m_target ? m_target->GetAssignTarget() : nullptr;
    if (CVariableOM* variable = As<CVariableOM>(target))
        variable->SetValue(value);
}

// The target goes through GetAssignTarget() rather than Evaluate(), so `n += 1` with n unknown
// creates n, with a null value, instead of reporting a missing object.
void CCompoundAssignOM::Execute()
{
    const CEvaluationStep step(this);
    bool reported = false;
    if (m_value)
        m_value->Evaluate(reported);
    if (m_target)
        m_target->GetAssignTarget();
}
