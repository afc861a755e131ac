/*
 * Normalises, compares and matches the values that script collections hold. The built-in
 * comparison and the match text both look through references first, then use one helper to ask
 * whether a value is a program object with an order of its own; other pairs compare equal and
 * other values match as empty text. A script's compare function is the alternative route to an
 * order, and its failures become script errors. No state is kept between calls.
 */
#include "scripting/objects/values/ScriptValues.h"

#include "platform/Archive.h"
#include "platform/automation/Dispatch.h"

using namespace Qt::StringLiterals;
using namespace platform;

Variant StoredCopy(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    // Tested before the general by-reference case, which would otherwise turn a referenced object
    // into an empty value.
    if (resolved.Type() == (VT_BYREF | VT_DISPATCH))
        return Variant(DispatchPtr(resolved.DispatchValue()));
    if (resolved.IsByRef())
        return Variant(); // a null or circular reference chain holds no value
    return resolved;
}

int CallCompareFunction(Dispatch& function, const Variant& a, const Variant& b)
{
    const InvokeOutcome outcome = CallDefaultMember(function, { a, b });
    if (!outcome.Succeeded())
        ThrowScriptError(u"Call to sort comparsion function failed"_s);
    if (outcome.value.Resolved().IsEmpty())
        ThrowScriptError(u"No value retruned by compare function"_s);
    const Converted<std::int32_t> number = outcome.value.ToInt32();
    if (!number)
        ThrowScriptError(u"Value retruned by compare function cannot be converted to an integer"_s);
    return number.value;
}

namespace {

const IListOrdered* Ordered(const Variant& value, const AutomationObject** object)
{
    const Variant& resolved = value.Resolved();
    if (resolved.BaseType() != VT_DISPATCH)
        return nullptr;
    const AutomationObject* automation = AutomationObject::FromDispatch(resolved.DispatchValue());
    *object = automation;
    return dynamic_cast<const IListOrdered*>(automation);
}

} // namespace

int CompareListValues(const Variant& a, const Variant& b)
{
    const Variant& left = a.Resolved();
    const Variant& right = b.Resolved();
    if (left.Type() == VT_BSTR && right.Type() == VT_BSTR)
        return QString::compare(left.StringValue(), right.StringValue(), Qt::CaseInsensitive);
    const AutomationObject* leftObject = nullptr;
    const AutomationObject* rightObject = nullptr;
    const IListOrdered* leftOrdered = Ordered(left, &leftObject);
    const IListOrdered* rightOrdered = Ordered(right, &rightObject);
    // The null tests come first because the class test dereferences both objects. Classes are
    // compared by address, which ListCompare relies on when it casts its argument to its own
    // class.
    if (leftOrdered && rightOrdered && &leftObject->GetRuntimeClass() == &rightObject->GetRuntimeClass())
        return leftOrdered->ListCompare(*rightObject);
    return 0;
}

QString ListMatchText(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    if (resolved.Type() == VT_BSTR)
        return resolved.StringValue();
    const AutomationObject* object = nullptr;
    if (const IListOrdered* ordered = Ordered(resolved, &object))
        return ordered->ListMatchText();
    return QString();
}

quint32 ReadStoredCount(Archive& archive, qsizetype minimumItemSize)
{
    const quint32 count = archive.ReadDword();
    // Multiplied in 64 bits: 536,870,912 items of 8 bytes make 4,294,967,296, which would wrap to
    // 0 in 32 bits and pass the test.
    if (quint64(count) * quint64(minimumItemSize) > quint64(archive.BytesLeft()))
        archive.Fail(u"The file is damaged: it counts %1 values where fewer fit."_s.arg(count));
    return count;
}
