/*
 * Exercises the late-bound call layer from both sides: native objects published through a member
 * table, and script functions and arrays that arrive as objects. CXSample is the native side; a
 * call by name is resolved to a DISPID in its table, the arguments are converted to the C++
 * parameter types, and only then does the member run. SumFunction and ScriptArray stand on the
 * engine's side and override just the call or enumeration hook. The lifetime tests share
 * g_liveSamples, so they read it before creating objects and compare against that reading instead
 * of against zero.
 */
#include "platform/automation/Dispatch.h"

#include "platform/automation/AutomationObject.h"
#include "platform/automation/MemberTable.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Counts constructed minus destroyed samples. It is atomic because the thread tests may destroy a
// sample on a worker thread.
std::atomic<int> g_liveSamples { 0 };

// A script class as the program declares them: a record, a member table
// with a documented gap (no DISPID 3, nothing from 6 to 9), optional VARIANT
// parameters, an indexed property and a member that raises script errors.
class CXSample : public AutomationObject {
public:
    static const RuntimeClass classCXSample;

    CXSample() { ++g_liveSamples; }
    ~CXSample() override { --g_liveSamples; }

    const RuntimeClass& GetRuntimeClass() const override { return classCXSample; }
    const MemberTable& DispatchMembers() const override
    {
        // Built once, on the first call, and shared by the instances. The order of entries is part
        // of the contract: an entry without Id() takes the number after the previous one. So type
        // and name get 1 and 2, join is set to 4, count follows with 5, fail jumps to 10, and add
        // and item get 11 and 12. The DISPID_NEWENUM entry does not disturb the counting, which is
        // why clear gets 13. Inserting or moving an entry renumbers those after it.
        static const MemberTable table {
            ReadOnlyProperty<&CXSample::GetType>(u"type"), // inherited: the class name
            Property<&CXSample::GetName, &CXSample::SetName>(u"name").Default(),
            Method<&CXSample::Join>(u"join").Id(4),
            ReadOnlyProperty<&CXSample::GetCount>(u"count"),
            Method<&CXSample::Fail>(u"fail").Id(10),
            Method<&CXSample::Add>(u"add"),
            Property<&CXSample::GetItem, &CXSample::SetItem>(u"item"),
            Method<&CXSample::NewEnum>(u"_NewEnum").Id(DISPID_NEWENUM),
            Method<&CXSample::Clear>(u"clear"),
        };
        return table;
    }

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // Shows what arrived, in script order.
    QString Join(const QString& first, std::int32_t second, const Variant& third, const Variant& fourth)
    {
        // Conversion failures are reported before the body is entered, so this counts accepted
        // calls only.
        ++m_count;
        // The checks run in this order because an omitted argument is itself a value, an error
        // variant holding DISP_E_PARAMNOTFOUND, and must be recognised before text conversion is
        // tried. "byref" would reveal a reference that was passed on without being resolved, and
        // "?" marks a value with no text form, such as Null.
        auto describe = [](const Variant& v) {
            if (v.Type() == VT_ERROR && v.ErrorValue() == DISP_E_PARAMNOTFOUND)
                return u"missing"_s;
            return v.IsByRef() ? u"byref"_s : v.ToText().ValueOr(u"?"_s);
        };
        return first + u'|' + QString::number(second) + u'|' + describe(third) + u'|' + describe(fourth);
    }
    std::int32_t GetCount() const { return m_count; }
    void Fail(const QString& text) { ThrowScriptError(text); }
    std::int32_t Add(std::int32_t a, std::int32_t b) { return a + b; }
    // QMap::value returns a default Variant, which is Empty, for an absent index and does not
    // insert one, so reading never adds an item.
    Variant GetItem(std::int32_t index) const { return m_items.value(index); }
    // A second put to the same index replaces the earlier value.
    void SetItem(std::int32_t index, const Variant& value) { m_items.insert(index, value); }
    DispatchPtr NewEnum() const;
    void Clear() { m_items.clear(); }

private:
    QString m_name;
    std::int32_t m_count = 0;
    // Ordered by index, so enumeration runs in ascending index order whatever the order of the
    // puts.
    QMap<std::int32_t, Variant> m_items;
};

const RuntimeClass CXSample::classCXSample { "CXSample", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXSample> };
// Has to stay below the class record: objects in one source file are initialized in order of
// definition, and this one uses the record. Running before the tests, it lets CreateByName find
// "CXSample".
const RegisterRuntimeClass registerSample(CXSample::classCXSample);

// Takes the arguments by value so they can be moved on; callers write them in script order.
InvokeOutcome Call(Dispatch& object, QStringView name, std::vector<Variant> arguments)
{
    return InvokeMember(object, name, DISPATCH_METHOD, std::move(arguments));
}

// A script function as an engine hands it over: sums its arguments.
class SumFunction : public ScriptObjectDispatch {
public:
    HResult Call(std::span<const Variant> arguments, const Variant&, Variant* result, ExcepInfo*) override
    {
        // Each argument is appended as a decimal digit, so the result shows the order of arrival:
        // 1, 2, 3 gives 1, then 12, then 123, while 3, 2, 1 would give 321. A plain sum would be 6
        // either way.
        std::int32_t sum = 0;
        for (const Variant& argument : arguments)
            sum = sum * 10 + argument.ToInt32().value;
        // The caller may pass no result pointer when it does not want the value.
        if (result)
            *result = Variant(sum);
        return S_OK;
    }
};

// A script array as an engine hands it over: enumerable.
class ScriptArray : public ScriptObjectDispatch {
public:
    explicit ScriptArray(std::vector<Variant> items)
        : m_items(std::move(items))
    {
    }
    DispatchRef<EnumVariant> Enumerate() override
    {
        // Each call makes a new enumerator, so separate loops over one array keep separate
        // positions.
        return DispatchRef<EnumVariant>(new VariantListEnum(m_items));
    }

private:
    std::vector<Variant> m_items;
};

DispatchPtr CXSample::NewEnum() const
{
    // Iterating a QMap yields its values, so the indexes are dropped and only their order remains.
    std::vector<Variant> items(m_items.begin(), m_items.end());
    DispatchRef<ScriptArray> array(new ScriptArray(std::move(items)));
    // The local array gives up its reference on return, so the enumerator must keep working
    // without the caller holding the array.
    return DispatchPtr(array->Enumerate());
}

} // namespace

TEST(MemberTable, KeepsDocumentedDispidsAndGaps)
{
    DispatchRef<CXSample> sample(new CXSample);
    // Several names differ in case from the table on purpose, since lookup by name ignores case.
    const std::vector<std::pair<QString, DispId>> expected = {
        { u"type"_s, 1 },
        { u"NAME"_s, 2 },
        { u"Join"_s, 4 },
        { u"count"_s, 5 },
        { u"fail"_s, 10 },
        { u"ADD"_s, 11 },
        { u"item"_s, 12 },
        { u"_NewEnum"_s, DISPID_NEWENUM },
        { u"clear"_s, 13 },
    };
    for (const auto& [name, id] : expected) {
        EXPECT_EQ(sample->GetIdOfName(name), std::optional<DispId>(id)) << name.toStdString();
        EXPECT_EQ(sample->GetNameOfId(id).toCaseFolded(), name.toCaseFolded());
    }
    EXPECT_FALSE(sample->GetIdOfName(u"missing"));
    // 3 and 6 to 9 are the holes left by explicit ids, and 14 is one past the last entry. An
    // unused id must report a missing member and not slide to a neighbour.
    for (DispId gap : { 3, 6, 9, 14 })
        EXPECT_EQ(InvokeMember(*sample, gap, DISPATCH_METHOD).code, DISP_E_MEMBERNOTFOUND) << gap;
    // An unknown name fails at lookup, before there is an id to invoke, hence a different code
    // from the gaps above.
    EXPECT_EQ(InvokeMember(*sample, u"nothing", DISPATCH_METHOD).code, DISP_E_UNKNOWNNAME);
}

TEST(MemberTable, ArgumentsArriveInScriptOrderWithMissingOptionals)
{
    DispatchRef<CXSample> sample(new CXSample);
    struct Case {
        std::vector<Variant> arguments;
        HResult code;
        QString result;
    };
    std::int32_t number = 7;
    // Holds text on purpose: the same reference must become the integer 8 for join's second
    // parameter and stay a plain value, not "byref", for the third.
    Variant byReference(u"8"_s);
    // join needs two arguments and accepts up to four. One or five fail on the count; "two" is no
    // number; 1e12 is a number but too large for 32 bits; Null has no text. An explicit Missing()
    // gives the same result as leaving the argument out.
    const std::vector<Case> cases = {
        { { Variant(u"a"_s), Variant(2), Variant(u"c"_s), Variant(4.5) }, S_OK, u"a|2|c|4.5"_s },
        { { Variant(u"a"_s), Variant(2) }, S_OK, u"a|2|missing|missing"_s },
        { { Variant(u"a"_s), Variant(u" 3 "_s), Variant::Missing() }, S_OK, u"a|3|missing|missing"_s },
        // By-reference arguments are looked through before conversion.
        { { Variant(number), Variant::RefTo(&byReference), Variant::RefTo(&byReference) }, S_OK,
            u"7|8|8|missing"_s },
        { { Variant(u"a"_s) }, DISP_E_BADPARAMCOUNT, {} },
        { { Variant(1), Variant(2), Variant(3), Variant(4), Variant(5) }, DISP_E_BADPARAMCOUNT, {} },
        { { Variant(u"a"_s), Variant(u"two"_s) }, DISP_E_TYPEMISMATCH, {} },
        { { Variant(u"a"_s), Variant(1e12) }, DISP_E_OVERFLOW, {} },
        { { Variant::Null(), Variant(1) }, DISP_E_TYPEMISMATCH, {} },
    };
    for (const Case& c : cases) {
        const InvokeOutcome outcome = Call(*sample, u"join", c.arguments);
        EXPECT_EQ(outcome.code, c.code) << c.result.toStdString();
        if (c.code == S_OK) {
            EXPECT_EQ(outcome.value.StringValue(), c.result);
        }
    }
    // Four rows succeed and five are rejected, so a count of 4 proves that no rejected call
    // reached the body.
    EXPECT_EQ(sample->GetCount(), 4);

    // The raw protocol: args[0] is the last argument written.
    DispParams params { { Variant(5), Variant(u"b"_s) }, {} };
    Variant result;
    ASSERT_EQ(sample->Invoke(4, DISPATCH_METHOD, params, &result, nullptr), S_OK);
    EXPECT_EQ(result.StringValue(), u"b|5|missing|missing");
    // Two arguments would suit add, so the refusal comes from the named argument alone; methods
    // take positional ones only.
    DispParams named { { Variant(1), Variant(2) }, { 1 } };
    EXPECT_EQ(sample->Invoke(11, DISPATCH_METHOD, named, &result, nullptr), DISP_E_NONAMEDARGS);
}

TEST(MemberTable, ScriptErrorsBecomeExceptionsWithCode1000)
{
    DispatchRef<CXSample> sample(new CXSample);
    const InvokeOutcome outcome
        = Call(*sample, u"fail", { Variant(u"Invalid parameter 1 in call to fail"_s) });
    EXPECT_EQ(outcome.code, DISP_E_EXCEPTION);
    EXPECT_EQ(outcome.exception.code, ScriptErrorCode);
    EXPECT_EQ(outcome.exception.description, u"Invalid parameter 1 in call to fail");
    EXPECT_FALSE(outcome.exception.source.isNull());
    // A member that raises leaves no result behind.
    Variant result(u"untouched"_s);
    DispParams params = DispParams::FromArguments({ Variant(u"x"_s) });
    EXPECT_EQ(sample->Invoke(10, DISPATCH_METHOD, params, &result, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(result.StringValue(), u"untouched");
}

TEST(MemberTable, PropertiesGetPutAndDefaultValue)
{
    DispatchRef<CXSample> sample(new CXSample);
    // The script sees the class name without its "CX" prefix.
    EXPECT_EQ(InvokeMember(*sample, u"type", DISPATCH_PROPERTYGET).value.StringValue(), u"Sample");
    EXPECT_EQ(PutProperty(*sample, u"name", Variant(u"Ada"_s)).code, S_OK);
    EXPECT_EQ(InvokeMember(*sample, u"name", DISPATCH_PROPERTYGET).value.StringValue(), u"Ada");
    // The default member answers DISPID_VALUE, so the object converts to text.
    EXPECT_EQ(Variant(DispatchPtr(sample)).ToText().value, u"Ada");
    // A read-only property and a method refuse a put with the same code as an id that does not
    // exist.
    EXPECT_EQ(PutProperty(*sample, u"type", Variant(u"x"_s)).code, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(PutProperty(*sample, u"add", Variant(1)).code, DISP_E_MEMBERNOTFOUND);
    // A put must name its value.
    DispParams unnamed = DispParams::FromArguments({ Variant(u"Bob"_s) });
    EXPECT_EQ(sample->Invoke(2, DISPATCH_PROPERTYPUT, unnamed, nullptr, nullptr), DISP_E_PARAMNOTFOUND);
    // Methods read without parentheses run, as engines ask with both flags.
    EXPECT_EQ(InvokeMember(*sample, u"count", DISPATCH_METHOD | DISPATCH_PROPERTYGET).value.IntValue(), 0);
    // A method also answers a pure property read, arguments included.
    EXPECT_EQ(
        InvokeMember(*sample, u"add", DISPATCH_PROPERTYGET, { Variant(2), Variant(3) }).value.IntValue(), 5);

    // Indexed property: the put carries the index, then the value.
    DispParams put = DispParams::ForPut(Variant(u"third"_s), { Variant(3) });
    EXPECT_EQ(sample->Invoke(12, DISPATCH_PROPERTYPUT, put, nullptr, nullptr), S_OK);
    // The index arrives as text and is converted to 3 before the lookup, so it finds the item
    // stored under the number.
    EXPECT_EQ(InvokeMember(*sample, u"item", DISPATCH_PROPERTYGET, { Variant(u"3"_s) }).value.StringValue(),
        u"third");
    // Reading an absent index gives Empty and leaves the map alone; otherwise the enumeration
    // below would yield a second item.
    EXPECT_TRUE(InvokeMember(*sample, u"item", DISPATCH_PROPERTYGET, { Variant(4) }).value.IsEmpty());

    // A collection's items through DISPID_NEWENUM.
    DispatchRef<EnumVariant> iterator = GetEnumerator(*sample);
    ASSERT_TRUE(iterator);
    EXPECT_EQ(iterator->Next()->StringValue(), u"third");
    EXPECT_FALSE(iterator->Next());
}

TEST(MemberTable, DeclaresParameterAndResultKinds)
{
    DispatchRef<CXSample> sample(new CXSample);
    // The kinds are derived from the C++ signature: QString gives VT_BSTR, std::int32_t gives
    // VT_I4 and Variant gives VT_VARIANT.
    const MemberEntry* join = sample->DispatchMembers().Find(u"join");
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->kind, MemberKind::Method);
    EXPECT_EQ(join->resultType, VT_BSTR);
    EXPECT_EQ(join->parameters, (std::vector<VarType> { VT_BSTR, VT_I4, VT_VARIANT, VT_VARIANT }));
    const MemberEntry* item = sample->DispatchMembers().Find(12);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, MemberKind::Property);
    // The setter's own parameters: the index first, the new value last.
    EXPECT_EQ(item->putParameters, (std::vector<VarType> { VT_I4, VT_VARIANT }));
    EXPECT_EQ(sample->DispatchMembers().Find(1)->kind, MemberKind::ReadOnlyProperty);
}

TEST(AutomationObject, CreatedByClassNameAndTestedWithIsKindOf)
{
    DispatchRef<AutomationObject> created = AutomationObject::CreateByName(u"CXSample");
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->IsKindOf(CXSample::classCXSample));
    EXPECT_TRUE(created->IsKindOf(AutomationObject::classAutomationObject));
    EXPECT_EQ(created->ReferenceCount(), 1u);
    EXPECT_EQ(AutomationObject::ScriptClassName(created->GetRuntimeClass()), u"Sample");
    EXPECT_FALSE(AutomationObject::CreateByName(u"CXNoSuchClass"));
    // The base class has a record but cannot be instantiated through it, so the result is null.
    EXPECT_FALSE(AutomationObject::CreateByClass(AutomationObject::classAutomationObject));
    EXPECT_EQ(AutomationObject::FromDispatch(created.get()), created.get());
    DispatchRef<SumFunction> function(new SumFunction);
    // Script objects share the dispatch interface but are not AutomationObjects; the answer must
    // be null and not a wrong cast.
    EXPECT_EQ(AutomationObject::FromDispatch(function.get()), nullptr);
}

TEST(AutomationObject, ArchiveOwnershipPassesToTheReferenceCount)
{
    const int before = g_liveSamples;
    auto shared = std::make_shared<CXSample>();
    // Converting the same shared object twice must yield one object with two references, not two
    // owners that would each delete it.
    DispatchRef<AutomationObject> reference = AutomationObject::FromArchiveObject(shared);
    DispatchRef<AutomationObject> second = AutomationObject::FromArchiveObject(shared);
    EXPECT_EQ(reference, second);
    shared.reset();
    // The shared pointer is gone, yet the sample lives on through the two references.
    EXPECT_EQ(g_liveSamples, before + 1);
    second.Reset();
    reference.Reset();
    EXPECT_EQ(g_liveSamples, before);
}

TEST(Dispatch, ReferenceCountIsSafeAcrossThreads)
{
    const int before = g_liveSamples;
    DispatchRef<CXSample> sample(new CXSample);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The capture is made on this thread, so each worker owns a reference before it starts.
        // Every pass takes and drops three more, which makes 8 x 20000 x 3 = 480000 pairs
        // competing for one counter.
        threads.emplace_back([object = DispatchPtr(sample)] {
            for (int i = 0; i < 20000; ++i) {
                DispatchPtr copy = object;
                Variant held(copy);
                Variant second = held;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read only after the joins, when the workers' references are gone; a lost update would leave
    // another number here.
    EXPECT_EQ(sample->ReferenceCount(), 1u);
    sample.Reset();
    EXPECT_EQ(g_liveSamples, before);
}

TEST(Dispatch, LastReferenceReleasedOnAnotherThreadDeletesOnce)
{
    const int before = g_liveSamples;
    // Which of the five owners lets go last depends on timing, so the race is repeated. A leak
    // would leave the count above the first reading, a double delete below it.
    for (int round = 0; round < 200; ++round) {
        DispatchPtr object(new CXSample);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([copy = object]() mutable { copy.Reset(); });
        // Released before the joins so that this thread competes with the workers for the last
        // release.
        object.Reset();
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(g_liveSamples, before);
}

TEST(ScriptObjectDispatch, FunctionsAreCalledThroughTheDefaultMember)
{
    DispatchRef<SumFunction> function(new SumFunction);
    const InvokeOutcome outcome = CallDefaultMember(*function, { Variant(1), Variant(u"2"_s), Variant(3) });
    ASSERT_EQ(outcome.code, S_OK);
    EXPECT_EQ(outcome.value.IntValue(), 123); // script order kept
    EXPECT_EQ(InvokeMember(*function, u"length", DISPATCH_PROPERTYGET).code, DISP_E_UNKNOWNNAME);
    // SumFunction does not override Enumerate, and the base class then offers no enumerator.
    EXPECT_FALSE(GetEnumerator(*function));
}

TEST(ScriptObjectDispatch, ArraysAreEnumerated)
{
    DispatchRef<ScriptArray> array(new ScriptArray({ Variant(1), Variant(u"two"_s), Variant() }));
    DispatchRef<EnumVariant> iterator = GetEnumerator(*array);
    ASSERT_TRUE(iterator);
    QStringList seen;
    // The loop ends on an absent optional, not on an Empty value, so the Empty third element is
    // still delivered and reads as empty text.
    while (std::optional<Variant> item = iterator->Next())
        seen << item->ToText().value;
    EXPECT_EQ(seen, (QStringList { u"1"_s, u"two"_s, u""_s }));
    iterator->Reset();
    EXPECT_EQ(iterator->Next()->IntValue(), 1);
    EXPECT_EQ(CallDefaultMember(*array).code, DISP_E_MEMBERNOTFOUND);
}
