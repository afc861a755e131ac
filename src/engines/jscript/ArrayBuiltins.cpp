/*
 * Implements the script Array constructor and the methods of its prototype. A method usually turns
 * `this` into an object and a length with ThisArray, has RequireWork refuse lengths that are too
 * large, then reads through GetElement and writes through Put and Delete, so that holes stay
 * holes. Shift, Unshift and Splice first offer the work to ArrayObject::SplicePacked and move
 * elements one by one only if it declines. InstallArrayBuiltins ties the functions to their script
 * names.
 */
#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/NumberConversion.h"
#include "engines/jscript/Realm.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

const PropertyKey& LengthKey()
{
    static const PropertyKey key(u"length"_s);
    return key;
}

// The methods are generic: `this` is any object with a length.
struct ArrayLike {
    Ref<JsObject> object;
    // Read once when the method starts; later changes to the object's length do not alter it.
    std::uint32_t length = 0;
};

// A null or undefined `this` stands for the global object. The length wraps as ToUint32 does, so a
// length of -1 reads as 4294967295.
ArrayLike ThisArray(Realm& realm, const Value& thisValue)
{
    ArrayLike a;
    a.object = thisValue.IsNullish() ? Ref<JsObject>(realm.Global()) : ToObject(realm, thisValue);
    a.length = ToUint32(realm, a.object->Get(realm, LengthKey()));
    return a;
}

// `this` as an Array, whose stored elements the fast paths may move; null
// for any other object.
ArrayObject* AsArray(const ArrayLike& a)
{
    return a.object->Class() == ObjectClass::Array ? static_cast<ArrayObject*>(a.object.get()) : nullptr;
}

// False means there is no element, and `value` is then left as it was; callers that reuse one
// variable must test the result. Other objects need HasProperty first, because Get alone cannot
// tell a missing element from one that is undefined.
bool GetElement(Realm& realm, JsObject* o, std::uint32_t i, Value& value)
{
    if (o->Class() == ObjectClass::Array)
        return static_cast<ArrayObject*>(o)->GetIndex(realm, i, value);
    const PropertyKey key = PropertyKey::FromIndex(i);
    if (!o->HasProperty(realm, key))
        return false;
    value = o->Get(realm, key);
    return true;
}

// Takes a double because a sum such as old length plus inserted count may exceed 32 bits. An Array
// then refuses it in its own SetLength instead of storing a wrapped value.
void SetLength(Realm& realm, JsObject* o, double length)
{
    o->Put(realm, LengthKey(), Value::Number(length));
}

// A relative position as slice and splice read it: negative counts from the end.
std::uint32_t Position(Realm& realm, const Value& v, std::uint32_t length, std::uint32_t fallback)
{
    if (v.IsUndefined())
        return fallback;
    // With length 5, -2 gives 3, -9 gives 0 and 9 gives 5, so the result always lies in 0..length
    // and callers may subtract it from the length.
    const double n = ToInteger(realm, v);
    if (n < 0)
        return static_cast<std::uint32_t>(std::max(0.0, length + n));
    return static_cast<std::uint32_t>(std::min<double>(n, length));
}

Value ArrayConstruct(Realm& realm, const Value&, Args args)
{
    // A single number is a length, anything else a list of elements: Array(3) has three holes,
    // Array("3") has one element.
    if (args.size() == 1 && args[0].IsNumber()) {
        const double n = args[0].AsNumber();
        // NaN is refused by the second test, since it is unequal even to itself.
        if (n < 0 || n != std::trunc(n) || n > 4294967295.0)
            realm.Throw(JsError::ArrayLengthInvalid);
        Ref<ArrayObject> array = realm.NewArray();
        array->SetLength(static_cast<std::uint32_t>(n));
        return Value::Object(array);
    }
    return Value::Object(realm.NewArray(std::vector<Value>(args.begin(), args.end())));
}

Text JoinArray(Realm& realm, const ArrayLike& a, QStringView separator)
{
    RequireWork(realm, a.length);
    Text result;
    Value element;
    for (std::uint32_t i = 0; i < a.length; ++i) {
        // The separator is added for holes, null and undefined as well, which give no text of
        // their own: 1, a hole, null and 2 join to "1,,,2".
        if (i > 0)
            result.Append(separator);
        if (GetElement(realm, a.object.get(), i, element) && !element.IsNullish())
            result.Append(ToText(realm, element));
        // Lets a long join be interrupted at every 4096th element, starting with the first.
        if ((i & 0xFFF) == 0)
            realm.CheckInterrupt();
    }
    return result;
}

Value Join(Realm& realm, const Value& thisValue, Args args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    const QString separator = Arg(args, 0).IsUndefined() ? u","_s : ToQString(realm, Arg(args, 0));
    return Value::String(JoinArray(realm, a, separator));
}

Value ToStringMethod(Realm& realm, const Value& thisValue, Args)
{
    // Unlike join, this method is not generic and throws for anything but an Array.
    if (!thisValue.IsObject() || thisValue.AsObject()->Class() != ObjectClass::Array)
        realm.Throw(JsError::ArrayExpected);
    return Value::String(JoinArray(realm, ThisArray(realm, thisValue), u","));
}

Value ToLocaleStringMethod(Realm& realm, const Value& thisValue, Args)
{
    if (!thisValue.IsObject() || thisValue.AsObject()->Class() != ObjectClass::Array)
        realm.Throw(JsError::ArrayExpected);
    const ArrayLike a = ThisArray(realm, thisValue);
    RequireWork(realm, a.length);
    Text result;
    Value element;
    for (std::uint32_t i = 0; i < a.length; ++i) {
        if (i > 0)
            result.Append(u", ");
        if (GetElement(realm, a.object.get(), i, element) && !element.IsNullish()) {
            // A primitive element is wrapped first, so that its toLocaleString can be looked up as
            // a property and called with the wrapper as `this`.
            const Ref<JsObject> o = ToObject(realm, element);
            result.Append(ToText(
                realm, realm.Call(o->Get(realm, PropertyKey(u"toLocaleString"_s)), Value::Object(o), {})));
        }
    }
    return Value::String(result);
}

Value Concat(Realm& realm, const Value& thisValue, Args args)
{
    Ref<ArrayObject> result = realm.NewArray();
    std::uint32_t n = 0;
    // Spreads an Array by one level and adds any other value, array-like objects included, as a
    // single element.
    auto append = [&](const Value& item) {
        if (item.IsObject() && item.AsObject()->Class() == ObjectClass::Array) {
            auto* source = static_cast<ArrayObject*>(item.AsObject());
            // Added in 64 bits, because two 32-bit lengths could wrap to a small sum and pass the
            // limit.
            RequireWork(realm, std::uint64_t(n) + source->Length());
            Value element;
            // A hole advances n without storing anything, so it stays a hole in the result.
            for (std::uint32_t i = 0; i < source->Length(); ++i, ++n)
                if (source->GetIndex(realm, i, element))
                    result->SetIndex(n, element);
        } else {
            result->SetIndex(n++, item);
        }
    };
    append(thisValue.IsNullish() ? Value::Object(realm.Global()) : Value::Object(ToObject(realm, thisValue)));
    for (const Value& v : args)
        append(v);
    // Needed when the last source ends in holes: SetIndex was not called for them, so the length
    // would come out too short.
    result->SetLength(n);
    return Value::Object(result);
}

Value Pop(Realm& realm, const Value& thisValue, Args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    if (a.length == 0) {
        // Writes the length even when nothing is removed, so an object that had none ends up with
        // length 0.
        SetLength(realm, a.object.get(), 0);
        return {};
    }
    const PropertyKey last = PropertyKey::FromIndex(a.length - 1);
    Value value = a.object->Get(realm, last);
    // Setting a shorter length drops the element only in an Array; on other objects the Delete is
    // what removes it.
    a.object->Delete(realm, last);
    SetLength(realm, a.object.get(), a.length - 1);
    return value;
}

Value Push(Realm& realm, const Value& thisValue, Args args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    // A double, so that on a plain object the count can go on past 4294967295 without wrapping to
    // 0.
    double n = a.length;
    if (a.object->Class() == ObjectClass::Array) {
        auto* array = static_cast<ArrayObject*>(a.object.get());
        for (const Value& v : args) {
            // The highest length is reached, so there is no index left. Elements pushed before the
            // throw stay in the array.
            if (array->Length() == 0xFFFFFFFFu)
                realm.Throw(JsError::ArrayLengthAssignment);
            array->Push(v);
        }
        return Value::Number(array->Length());
    }
    for (const Value& v : args)
        a.object->Put(realm, ToPropertyKey(realm, Value::Number(n++)), v);
    SetLength(realm, a.object.get(), n);
    return Value::Number(n);
}

Value Reverse(Realm& realm, const Value& thisValue, Args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    RequireWork(realm, a.length);
    JsObject* o = a.object.get();
    // Swaps pairs from the outside in: for length 5 these are 0 with 4 and 1 with 3, and the
    // middle element stays where it is.
    for (std::uint32_t lower = 0; a.length > 0 && lower < a.length / 2; ++lower) {
        const std::uint32_t upper = a.length - 1 - lower;
        Value low, high;
        // Both ends are read before either is written, or the first write would destroy the
        // other's value. A missing end is carried across as a Delete, so holes are mirrored too.
        const bool hasLow = GetElement(realm, o, lower, low);
        const bool hasHigh = GetElement(realm, o, upper, high);
        if (hasHigh)
            o->Put(realm, PropertyKey::FromIndex(lower), high);
        else
            o->Delete(realm, PropertyKey::FromIndex(lower));
        if (hasLow)
            o->Put(realm, PropertyKey::FromIndex(upper), low);
        else
            o->Delete(realm, PropertyKey::FromIndex(upper));
    }
    return Value::Object(a.object);
}

Value Shift(Realm& realm, const Value& thisValue, Args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    if (a.length == 0) {
        SetLength(realm, a.object.get(), 0);
        return {};
    }
    RequireWork(realm, a.length);
    std::vector<Value> removed;
    // When SplicePacked accepts, it has moved the elements and updated the length, so nothing is
    // left to do but return the element taken out.
    if (ArrayObject* array = AsArray(a); array && array->SplicePacked(0, 1, {}, removed))
        return removed.front();
    JsObject* o = a.object.get();
    // Read before the loop, whose first step overwrites or deletes index 0.
    Value first = o->Get(realm, PropertyKey::FromIndex(0));
    Value element;
    // Each element moves down by one and a hole moves as a Delete: a, hole, c becomes hole, c. The
    // last index is then a leftover copy and is deleted below.
    for (std::uint32_t i = 1; i < a.length; ++i) {
        if (GetElement(realm, o, i, element))
            o->Put(realm, PropertyKey::FromIndex(i - 1), element);
        else
            o->Delete(realm, PropertyKey::FromIndex(i - 1));
    }
    o->Delete(realm, PropertyKey::FromIndex(a.length - 1));
    SetLength(realm, o, a.length - 1);
    return first;
}

// JScript's unshift gives back nothing.
Value Unshift(Realm& realm, const Value& thisValue, Args args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    RequireWork(realm, std::uint64_t(a.length) + args.size());
    std::vector<Value> removed;
    if (ArrayObject* array = AsArray(a); array && array->SplicePacked(0, 0, args, removed))
        return {};
    JsObject* o = a.object.get();
    const auto count = static_cast<std::uint32_t>(args.size());
    Value element;
    // Runs from the top down so that no element is overwritten before it has moved. With length 3
    // and two new values, 2 goes to 4, 1 to 3 and 0 to 2, which frees 0 and 1.
    for (std::uint32_t i = a.length; i-- > 0;) {
        if (GetElement(realm, o, i, element))
            o->Put(realm, PropertyKey::FromIndex(i + count), element);
        else
            o->Delete(realm, PropertyKey::FromIndex(i + count));
    }
    for (std::uint32_t i = 0; i < count; ++i)
        o->Put(realm, PropertyKey::FromIndex(i), args[i]);
    SetLength(realm, o, double(a.length) + count);
    return {};
}

Value Slice(Realm& realm, const Value& thisValue, Args args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    const std::uint32_t start = Position(realm, Arg(args, 0), a.length, 0);
    const std::uint32_t end = Position(realm, Arg(args, 1), a.length, a.length);
    Ref<ArrayObject> result = realm.NewArray();
    // An end at or before the start gives an empty array. For 10, 20, 30, 40 with arguments 1 and
    // -1 the range is 1 to 3, giving 20 and 30.
    if (end > start) {
        RequireWork(realm, end - start);
        Value element;
        for (std::uint32_t i = start; i < end; ++i)
            if (GetElement(realm, a.object.get(), i, element))
                result->SetIndex(i - start, element);
        // Counts holes at the end of the range, which the loop does not store.
        result->SetLength(end - start);
    }
    return Value::Object(result);
}

// JScript removes nothing when the count is left out.
Value Splice(Realm& realm, const Value& thisValue, Args args)
{
    const ArrayLike a = ThisArray(realm, thisValue);
    JsObject* o = a.object.get();
    const std::uint32_t start = Position(realm, Arg(args, 0), a.length, 0);
    // Limited to what follows the start. Position never returns more than the length, so the
    // subtraction cannot wrap.
    const std::uint32_t remove = args.size() < 2
        ? 0
        : static_cast<std::uint32_t>(std::clamp<double>(ToInteger(realm, args[1]), 0, a.length - start));
    const auto insert = static_cast<std::uint32_t>(args.size() > 2 ? args.size() - 2 : 0);
    RequireWork(realm, std::uint64_t(a.length) + insert);
    if (ArrayObject* array = AsArray(a)) {
        std::vector<Value> taken;
        // The min keeps subspan within the arguments when fewer than two were passed. On false the
        // array is unchanged and the general path below starts from the same state.
        if (array->SplicePacked(start, remove, args.subspan(std::min<std::size_t>(args.size(), 2)), taken))
            return Value::Object(realm.NewArray(std::move(taken)));
    }
    Ref<ArrayObject> removed = realm.NewArray();
    Value element;
    // The removed elements are copied out before the moves below overwrite them.
    for (std::uint32_t i = 0; i < remove; ++i)
        if (GetElement(realm, o, start + i, element))
            removed->SetIndex(i, element);
    removed->SetLength(remove);
    // The tail moves down, lowest index first. With length 5, start 1, three removed and one
    // inserted, index 4 moves to 2; then 4 and 3 are deleted and the length becomes 3.
    if (insert < remove) {
        for (std::uint32_t i = start; i < a.length - remove; ++i) {
            if (GetElement(realm, o, i + remove, element))
                o->Put(realm, PropertyKey::FromIndex(i + insert), element);
            else
                o->Delete(realm, PropertyKey::FromIndex(i + insert));
        }
        for (std::uint32_t i = a.length; i > a.length - remove + insert; --i)
            o->Delete(realm, PropertyKey::FromIndex(i - 1));
    } else if (insert > remove) {
        // The tail moves up, highest index first, so that nothing unread is overwritten. With
        // length 4, start 1, one removed and three inserted, 3 moves to 5 and 2 to 4, which leaves
        // 1 to 3 for the new values. Equal counts need no move at all.
        for (std::uint32_t i = a.length - remove; i > start; --i) {
            if (GetElement(realm, o, i + remove - 1, element))
                o->Put(realm, PropertyKey::FromIndex(i + insert - 1), element);
            else
                o->Delete(realm, PropertyKey::FromIndex(i + insert - 1));
        }
    }
    for (std::uint32_t i = 0; i < insert; ++i)
        o->Put(realm, PropertyKey::FromIndex(start + i), args[i + 2]);
    SetLength(realm, o, double(a.length) - remove + insert);
    return Value::Object(removed);
}

// Sorting: undefined values go after all others and holes after those. The
// merge never reads outside its ranges, whatever a compare function answers.
// Without a compare function elements sort by their texts, made once each.
class Sorter {
public:
    struct Item {
        Value value;
        // Filled only when there is no compare function.
        Text text;
    };

    Sorter(Realm& realm, const Value& compare)
        : m_realm(realm)
        , m_compare(compare)
    {
    }

    void Sort(std::vector<Item>& items)
    {
        if (m_compare.IsUndefined())
            for (Item& item : items)
                item.text = ToText(m_realm, item.value);
        std::vector<Item> buffer(items.size());
        // Merges runs of 1, 2, 4 and so on from `items` into `buffer`, then swaps the two, so
        // `items` holds the result after each pass. Five items take three passes.
        for (std::size_t width = 1; width < items.size(); width *= 2) {
            for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
                // Both bounds are cut to the size, so a last run without a partner is simply
                // copied: for five items at width 2, the run at 4 has mid and hi both 5.
                const std::size_t mid = std::min(lo + width, items.size());
                const std::size_t hi = std::min(lo + 2 * width, items.size());
                Merge(items, buffer, lo, mid, hi);
            }
            items.swap(buffer);
            m_realm.CheckInterrupt();
        }
    }

private:
    void Merge(
        const std::vector<Item>& from, std::vector<Item>& to, std::size_t lo, std::size_t mid, std::size_t hi)
    {
        std::size_t i = lo, j = mid, k = lo;
        // The right item goes first only when it is strictly less, so equal items keep their
        // order. Each step uses up one item, so the merge ends even if the answers contradict each
        // other.
        while (i < mid && j < hi)
            to[k++] = Less(from[j], from[i]) ? from[j++] : from[i++];
        while (i < mid)
            to[k++] = from[i++];
        while (j < hi)
            to[k++] = from[j++];
    }

    bool Less(const Item& a, const Item& b)
    {
        if (m_compare.IsUndefined())
            return a.text.Compare(b.text) < 0;
        const Value args[] = { a.value, b.value };
        // An answer of NaN is not below 0 and so counts as not less.
        return ToNumber(m_realm, m_realm.Call(m_compare, Value::Object(m_realm.Global()), args)) < 0;
    }

    Realm& m_realm;
    Value m_compare;
};

// JScript sorts by the default order when the compare function is null, and
// takes no second argument.
Value Sort(Realm& realm, const Value& thisValue, Args args)
{
    if (thisValue.IsNullish())
        realm.Throw(JsError::ObjectExpected);
    if (args.size() > 1)
        realm.Throw(JsError::JScriptObjectExpected);
    const ArrayLike a = ThisArray(realm, thisValue);
    const Value compare = Arg(args, 0).IsNull() ? Value() : Arg(args, 0);
    if (!compare.IsUndefined() && (!compare.IsObject() || !compare.AsObject()->IsCallable()))
        realm.Throw(JsError::FunctionExpected);
    RequireWork(realm, a.length);
    JsObject* o = a.object.get();
    std::vector<Sorter::Item> items;
    std::uint32_t undefinedCount = 0;
    Value element;
    // Splits the elements in three: values to sort, a count of undefined ones, and holes, which
    // are just skipped. For 3, undefined, a hole, 1, 2 the items are 3, 1, 2 and the count is 1.
    for (std::uint32_t i = 0; i < a.length; ++i) {
        if (!GetElement(realm, o, i, element))
            continue;
        if (element.IsUndefined())
            ++undefinedCount;
        else
            items.push_back({ element, {} });
    }
    // Sorts copies, so the object keeps its old order until the compare function has been called
    // for the last time.
    Sorter(realm, compare).Sort(items);
    std::uint32_t i = 0;
    for (Sorter::Item& item : items)
        o->Put(realm, PropertyKey::FromIndex(i++), std::move(item.value));
    for (std::uint32_t u = 0; u < undefinedCount; ++u)
        o->Put(realm, PropertyKey::FromIndex(i++), Value());
    // The indexes still left are as many as the holes skipped above. In that example 1, 2, 3 and
    // undefined fill 0 to 3, and 4 is deleted.
    for (; i < a.length; ++i)
        o->Delete(realm, PropertyKey::FromIndex(i));
    return Value::Object(a.object);
}

} // namespace

// Called before a loop or allocation that grows with a length chosen by the script. A length equal
// to MaxWorkLength still passes. The parameter has 64 bits so that callers can pass sums.
void RequireWork(Realm& realm, std::uint64_t length)
{
    if (length > MaxWorkLength)
        realm.Throw(JsError::OutOfMemory);
}

void InstallArrayBuiltins(Realm& realm)
{
    JsObject* prototype = realm.Builtins().arrayPrototype.get();
    // The same function serves for a call and for `new`, so Array(3) and new Array(3) give the
    // same result.
    DefineConstructor(realm, u"Array"_s, 1, &ArrayConstruct, &ArrayConstruct, prototype);
    struct Method {
        const char16_t* name;
        int length;
        NativeBody body;
    };
    const Method methods[] = {
        { u"concat", 1, &Concat },
        { u"join", 1, &Join },
        { u"pop", 0, &Pop },
        { u"push", 1, &Push },
        { u"reverse", 0, &Reverse },
        { u"shift", 0, &Shift },
        { u"slice", 2, &Slice },
        { u"sort", 1, &Sort },
        { u"splice", 2, &Splice },
        { u"toLocaleString", 0, &ToLocaleStringMethod },
        { u"toString", 0, &ToStringMethod },
        { u"unshift", 1, &Unshift },
    };
    for (const Method& m : methods)
        realm.DefineNative(prototype, QString::fromUtf16(m.name), m.length, m.body);
}

} // namespace engines::jscript
