/*
 * Tests how script values become C++ arguments and how they are stored in archives. The argument
 * half covers lenient conversions that fall back to a default, and strict ones that raise a script
 * error with an exact text. The storage half writes values through StoreVariant, reads them back
 * through LoadVariant, and checks the bytes, object identity, cycles and damaged input. Small
 * script classes stand for the kinds of object that matter: a storable list, a registered class
 * that may not be stored as a value, one without an archive form, and objects that are no script
 * objects. Instance counters on two of them show what was created and whether it was freed.
 */
#include "base/ScriptArguments.h"

#include "platform/Archive.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"

#include <QByteArray>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Script classes for the tests. The range and point records are not
// registered, so their names can be the real ones the messages quote.
class CXTestShape : public AutomationObject {
public:
    explicit CXTestShape(const RuntimeClass& runtimeClass)
        : m_class(runtimeClass)
    {
    }
    const RuntimeClass& GetRuntimeClass() const override { return m_class; }
    const MemberTable& DispatchMembers() const override
    {
        // A function-local static: the table is built on the first call and shared by all objects
        // of the class.
        static const MemberTable table { ReadOnlyProperty<&CXTestShape::GetType>(u"type") };
        return table;
    }
    QString GetType() const { return AutomationObject::ScriptClassName(m_class); }

private:
    const RuntimeClass& m_class;
};

// Error texts quote these names without the leading "CX", as in "Expected Range object". The third
// field is the base class, which makes a CXSubRange acceptable wherever a CXRange is asked for.
// The null at the end means that an archive can't create such an object.
const RuntimeClass classCXRange { "CXRange", 1, &AutomationObject::classAutomationObject, nullptr };
const RuntimeClass classCXSubRange { "CXSubRange", 1, &classCXRange, nullptr };
const RuntimeClass classCXPoint { "CXPoint", 1, &AutomationObject::classAutomationObject, nullptr };

DispatchPtr MakeShape(const RuntimeClass& runtimeClass)
{
    return DispatchPtr(new CXTestShape(runtimeClass));
}

// Number of CXTestValueList objects alive. Tests compare it before and after an action instead of
// expecting zero, since they may hold lists of their own. It must be defined above the class that
// uses it.
std::atomic<int> g_liveLists { 0 };

// A stored value holding other values, as lists and maps store theirs: a
// count, then each element through StoreVariant, all sharing one object map.
class CXTestValueList : public AutomationObject {
public:
    static const RuntimeClass classCXTestValueList;
    CXTestValueList() { ++g_liveLists; }
    ~CXTestValueList() override { --g_liveLists; }
    const RuntimeClass& GetRuntimeClass() const override { return classCXTestValueList; }
    const MemberTable& DispatchMembers() const override
    {
        static const MemberTable table { Method<&CXTestValueList::GetAt>(u"getAt") };
        return table;
    }
    // An index outside the list, negative ones included, gives an empty value and no error.
    Variant GetAt(std::int32_t index) const
    {
        return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)]
                                                                    : Variant();
    }
    void Serialize(Archive& archive) override
    {
        if (archive.IsStoring()) {
            archive.WriteCount(static_cast<quint32>(items.size()));
            for (const Variant& item : items)
                StoreVariant(archive, item);
            return;
        }
        // Each stored value takes at least its two type bytes.
        const quint32 count = archive.ReadCount(2);
        // One map serves this list's elements and must live across the whole loop, so that objects
        // met earlier in it are known to the later ones.
        LoadedObjectMap objects;
        items.resize(count);
        for (Variant& item : items)
            LoadVariant(archive, item, objects);
    }

    std::vector<Variant> items;
};
const RuntimeClass CXTestValueList::classCXTestValueList { "CXTestValueList", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXTestValueList> };
// Registration is what lets an archive find the class by the name in its bytes. Statics of one
// file are initialised in the order of their definition, so the class record above is ready when
// it is used here.
const RegisterRuntimeClass registerValueList(CXTestValueList::classCXTestValueList);

// A registered, serialisable script class that is not a stored value class.
class CXTestWindow : public AutomationObject {
public:
    static const RuntimeClass classCXTestWindow;
    // Counts constructions and never goes down, so a window that was created and freed again at
    // once would still show.
    static inline std::atomic<int> constructed { 0 };
    CXTestWindow() { ++constructed; }
    const RuntimeClass& GetRuntimeClass() const override { return classCXTestWindow; }
    const MemberTable& DispatchMembers() const override
    {
        static const MemberTable table { ReadOnlyProperty<&CXTestWindow::GetType>(u"type") };
        return table;
    }
    QString GetType() const { return u"TestWindow"_s; }
};
const RuntimeClass CXTestWindow::classCXTestWindow { "CXTestWindow", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXTestWindow> };
const RegisterRuntimeClass registerWindow(CXTestWindow::classCXTestWindow);

// A script class without an archive form.
class CXTestBlock : public CXTestWindow {
public:
    static const RuntimeClass classCXTestBlock;
    const RuntimeClass& GetRuntimeClass() const override { return classCXTestBlock; }
};
const RuntimeClass CXTestBlock::classCXTestBlock { "CXTestBlock", RuntimeClass::NotSerializable,
    &CXTestWindow::classCXTestWindow, nullptr };

// An archive object that is no script object.
class CTestPlainRecord : public Object {
public:
    static const RuntimeClass classCTestPlainRecord;
    const RuntimeClass& GetRuntimeClass() const override { return classCTestPlainRecord; }
    void Serialize(Archive&) override { }
};
const RuntimeClass CTestPlainRecord::classCTestPlainRecord { "CTestPlainRecord", 1, nullptr,
    &CreateRuntimeObject<CTestPlainRecord> };
const RegisterRuntimeClass registerPlainRecord(CTestPlainRecord::classCTestPlainRecord);

// A constructor is used to get a function call run during static initialisation, before any test.
// CXTestValueList is the one test class added to the allow-list.
struct RegisterValueClasses {
    RegisterValueClasses() { RegisterStoredValueClass(CXTestValueList::classCXTestValueList); }
} const registerValueClasses;

// A function object an engine would hand over; no script object.
class EngineFunction : public ScriptObjectDispatch { };

// Runs the call and returns the text of the script error it raised. A call that raises nothing
// yields "(no error)", so it fails the caller's text comparison. Exceptions of other types are not
// caught here.
QString ScriptErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DispatchException& error) {
        EXPECT_EQ(error.Code(), ScriptErrorCode);
        return error.Description();
    }
    return u"(no error)"_s;
}

// Writes the values through one archive, as a file with several values would. Objects that occur
// more than once are therefore tracked across the whole sequence.
QByteArray Stored(const std::vector<Variant>& values)
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    for (const Variant& value : values)
        StoreVariant(archive, value);
    return bytes;
}

// Reads `count` stored values; the failure message when the bytes are damaged.
FileResult Loaded(const QByteArray& bytes, std::size_t count, std::vector<Variant>& values)
{
    // Gives the caller `count` empty values even when loading fails at the first one. Whatever was
    // read before a failure stays in the list, so tests that count live objects clear it first.
    values.assign(count, Variant());
    return Archive::Load(bytes, [&](Archive& archive) {
        // Has to come before the first LoadVariant, because the allow-list acts while an object's
        // class is being read.
        AllowStoredValueClasses(archive);
        LoadedObjectMap objects;
        for (Variant& value : values)
            LoadVariant(archive, value, objects);
    });
}

// Joins the type in hexadecimal and the text, so that 12 stored as an integer reads "3:12" and
// differs from the string "12". Types without a text form show "?".
QString Kind(const Variant& value)
{
    return QString::number(value.Type(), 16) + u':' + value.ToText().ValueOr(u"?"_s);
}

} // namespace

TEST(ScriptArguments, LenientConversionsFallBackToTheDefault)
{
    Variant target(u"7"_s);
    // Empty, missing, null and unreadable values all give the default, while a value that converts
    // wins over it. Fractions are rounded, 3.7 to 4, and true counts as -1, the number scripts use
    // for it.
    EXPECT_EQ(VariantToInt(Variant(u"12"_s), 5), 12);
    EXPECT_EQ(VariantToInt(Variant(u"abc"_s), 5), 5);
    EXPECT_EQ(VariantToInt(Variant(), 5), 5);
    EXPECT_EQ(VariantToInt(Variant::Missing(), 5), 5);
    EXPECT_EQ(VariantToInt(Variant::Null(), 5), 5);
    EXPECT_EQ(VariantToInt(Variant(3.7), 0), 4);
    EXPECT_EQ(VariantToInt(Variant(true), 0), -1);
    // References are followed to the value behind them before converting.
    EXPECT_EQ(VariantToInt(Variant::RefTo(&target), 0), 7);

    EXPECT_TRUE(VariantToBool(Variant(u"true"_s), false));
    EXPECT_FALSE(VariantToBool(Variant(0), true));
    EXPECT_TRUE(VariantToBool(Variant(-1), false));
    EXPECT_TRUE(VariantToBool(Variant::Missing(), true));
    // "abc" is neither a truth word nor a number, so the default decides.
    EXPECT_TRUE(VariantToBool(Variant(u"abc"_s), true));

    EXPECT_EQ(VariantToString(Variant(12)), u"12");
    EXPECT_EQ(VariantToString(Variant(true)), u"True");
    EXPECT_EQ(VariantToString(Variant::Missing(), u"d"_s), u"d");
    EXPECT_EQ(VariantToString(Variant::Null(), u"d"_s), u"d");
    EXPECT_EQ(VariantToString(Variant(MakeShape(classCXPoint)), u"d"_s), u"d"); // no default property
    // VariantToText takes the default first, the reverse of VariantToString; swapping the two
    // arguments would return the wrong one.
    EXPECT_EQ(VariantToText(u"d"_s, Variant(1.25)), u"1.25");
    // This conversion accepts text alone. The number 12 would convert in VariantToString, but here
    // it gives the default.
    EXPECT_EQ(VariantBstrToString(Variant(12), u"d"_s), u"d");
    EXPECT_EQ(VariantBstrToString(Variant(u"x"_s), u"d"_s), u"x");
}

TEST(ScriptArguments, StrictChecksRaiseTheExactTexts)
{
    // Shared by the lambdas below through references, which is fine because they run before this
    // test returns.
    const Variant point(MakeShape(classCXPoint));
    const Variant plainObject(DispatchPtr(new EngineFunction));
    struct Case {
        std::function<void()> call;
        QString text;
    };
    // Two messages are told apart. An argument that was left out or is empty is "Invalid"; one
    // that is there but has no usable form gets the conversion text. Null falls in the second
    // group for strings, and 1e12 does for integers because it exceeds 32 bits. The parameter is
    // passed as text, so it can be a number or a name such as "line". Scripts may see these texts,
    // and they are compared character for character.
    const std::vector<Case> cases = {
        { [] { RequireIntParameter(u"setLine"_s, u"2"_s, Variant()); },
            u"Invalid parameter 2 in call to setLine"_s },
        { [] { RequireIntParameter(u"setLine"_s, u"2"_s, Variant::Missing()); },
            u"Invalid parameter 2 in call to setLine"_s },
        { [] { RequireIntParameter(u"setLine"_s, u"2"_s, Variant(u"abc"_s)); },
            u"Cannot comvert parameter 2 in call to setLine to an integer"_s },
        { [] { RequireIntParameter(u"setLine"_s, u"line"_s, Variant(1e12)); },
            u"Cannot comvert parameter line in call to setLine to an integer"_s },
        { [] { RequireStringParameter(u"1"_s, Variant(), u"find"_s); },
            u"Invalid parameter 1 in call to find"_s },
        { [&] { RequireStringParameter(u"1"_s, point, u"find"_s); },
            u"Cannot comvert parameter 1 in call to find to a string"_s },
        { [] { RequireStringParameter(u"3"_s, Variant::Null(), u"find"_s); },
            u"Cannot comvert parameter 3 in call to find to a string"_s },
        { [&] { RequireObjectParameter(u"1"_s, point, classCXRange, u"setRange"_s); },
            u"Invalid parameter 1 in call to setRange. Expected Range object."_s },
        { [&] { RequireObjectParameter(u"2"_s, plainObject, classCXRange, u"setRange"_s); },
            u"Invalid parameter 2 in call to setRange. Expected Range object."_s },
        { [] { RequireObjectParameter(u"2"_s, Variant(), classCXPoint, u"moveTo"_s); },
            u"Invalid parameter 2 in call to moveTo. Expected Point object."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptErrorOf(c.call), c.text);

    Variant text(u" 12 "_s);
    // Blanks around a number are ignored and the reference is followed, as in the lenient
    // conversions.
    EXPECT_EQ(RequireIntParameter(u"m"_s, u"1"_s, Variant::RefTo(&text)), 12);
    EXPECT_EQ(RequireStringParameter(u"1"_s, Variant(5), u"m"_s), u"5");
    // An empty string is a proper argument, unlike an empty Variant, which is refused above.
    EXPECT_EQ(RequireStringParameter(u"1"_s, Variant(u""_s), u"m"_s), u"");
    const Variant range(MakeShape(classCXSubRange));
    // The very object passed in comes back, and a class derived from the requested one is
    // accepted.
    EXPECT_EQ(RequireObjectParameter(u"1"_s, range, classCXRange, u"m"_s), range.DispatchValue());
}

TEST(ScriptArguments, ObjectsAreFoundBehindReferencesAndByClass)
{
    // The cases hold raw pointers and references to these locals, so they must stay in place until
    // the loop is done.
    DispatchPtr range = MakeShape(classCXRange);
    DispatchPtr subRange = MakeShape(classCXSubRange);
    Variant holder(range);
    Variant number(5);
    DispatchPtr nothing;
    struct Case {
        Variant value;
        const RuntimeClass* runtimeClass;
        Dispatch* expected;
    };
    const std::vector<Case> cases = {
        { Variant(range), &classCXRange, range.get() },
        { Variant::RefTo(&range), &classCXRange, range.get() },
        { Variant::RefTo(&holder), &classCXRange, range.get() },
        { Variant(subRange), &classCXRange, subRange.get() }, // derived classes count
        { Variant(range), &classCXSubRange, nullptr },
        { Variant(range), &classCXPoint, nullptr },
        { Variant(range), &AutomationObject::classAutomationObject, range.get() },
        { Variant::RefTo(&number), &classCXRange, nullptr },
        { Variant(5), &classCXRange, nullptr },
        { Variant(nothing), &classCXRange, nullptr },
        { Variant::RefTo(&nothing), &classCXRange, nullptr },
        { Variant(DispatchPtr(new EngineFunction)), &AutomationObject::classAutomationObject, nullptr },
    };
    // The index goes into the failure text, since the cases have no names of their own.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(VariantToObject(cases[i].value, *cases[i].runtimeClass), cases[i].expected) << "case " << i;
    EXPECT_EQ(VariantToInterface<EngineFunction>(Variant(5)), nullptr);
    EXPECT_EQ(VariantToObjectOf<CXTestShape>(Variant(range), classCXRange), range.get());
}

TEST(ScriptArguments, MemberErrorsReachTheEngineWithCode1000)
{
    // A member converting its own arguments, as the script classes do.
    class CXTestEditor : public AutomationObject {
    public:
        const RuntimeClass& GetRuntimeClass() const override
        {
            return AutomationObject::classAutomationObject;
        }
        const MemberTable& DispatchMembers() const override
        {
            static const MemberTable table { Method<&CXTestEditor::SetLine>(u"setLine") };
            return table;
        }
        // Takes the argument as a Variant, so the conversion happens inside the member and not in
        // the call machinery. The error raised is then the script text naming setLine, not a
        // general type mismatch.
        std::int32_t SetLine(const Variant& line) { return RequireIntParameter(u"setLine"_s, u"1"_s, line); }
    };
    DispatchRef<CXTestEditor> editor(new CXTestEditor);
    // Called without an argument on purpose. The exception thrown in the member must not leave
    // InvokeMember; it is turned into the outcome's code and exception record.
    InvokeOutcome outcome = InvokeMember(*editor, u"setLine", DISPATCH_METHOD);
    EXPECT_EQ(outcome.code, DISP_E_EXCEPTION);
    EXPECT_EQ(outcome.exception.code, 1000);
    EXPECT_EQ(outcome.exception.description, u"Invalid parameter 1 in call to setLine");
    outcome = InvokeMember(*editor, u"setLine", DISPATCH_METHOD, { Variant(u"9"_s) });
    EXPECT_EQ(outcome.value.IntValue(), 9);
}

TEST(ScriptArguments, AnsiTextBecomesScriptText)
{
    // Valid UTF-8 is decoded as such. The second text is not valid UTF-8, so its bytes are read as
    // Windows-1252, where 0x80 is the euro sign. The literals are split before "e" because a hex
    // escape would otherwise swallow that letter as another digit.
    EXPECT_EQ(AnsiToBstr(QByteArrayView("Gr\xC3\xB6\xC3\x9F"
                                        "e")),
        u"Größe");
    EXPECT_EQ(AnsiToBstr(QByteArrayView("Gr\xF6\xDF"
                                        "e \x80")),
        u"Größe €");
    // Starts as a number to show that the old type is replaced along with the value.
    Variant value(5);
    SetVariantFromAnsi(value, QByteArrayView("abc"));
    EXPECT_EQ(value.Type(), VT_BSTR);
    EXPECT_EQ(value.StringValue(), u"abc");
}

TEST(StoredVariant, EveryKindRoundTrips)
{
    // The indexes matter: 8 and 10 are checked again by number at the end. The last text includes
    // a character that takes two UTF-16 units, which a length counted in characters would cut.
    const std::vector<Variant> values = {
        Variant(),
        Variant::Null(),
        Variant::FromI2(-2),
        Variant(true),
        Variant(false),
        Variant(-123456789),
        Variant::FromError(DISP_E_PARAMNOTFOUND),
        Variant::FromR4(1.5f),
        Variant(std::numbers::pi),
        Variant::FromDate(45000.75),
        Variant::FromCurrency(-9223372036854775807LL),
        Variant::FromUI1(200),
        Variant(u"héllo € 𝄞"_s),
    };
    std::vector<Variant> back;
    ASSERT_TRUE(Loaded(Stored(values), values.size(), back));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].Type(), values[i].Type()) << i;
        EXPECT_EQ(Kind(back[i]), Kind(values[i])) << i;
    }
    // The value is compared again as an exact integer, and pi as an exact double, because the text
    // form used by Kind may round away a difference.
    EXPECT_EQ(back[10].CurrencyValue(), -9223372036854775807LL);
    EXPECT_EQ(back[8].DoubleValue(), std::numbers::pi);
}

TEST(StoredVariant, ByteLayoutIsTheStoredRecordForm)
{
    struct Case {
        Variant value;
        QByteArray bytes;
    };
    // A record is a two-byte type followed by the value, lowest byte first: 258 is 0x0102 and is
    // written as type 0300 and then 02010000. Text carries its length in bytes, not characters, so
    // "ab" announces 4. An array writes its type and none of its elements. An object that can't be
    // stored writes the same bytes as a null one. Changing any of these would make files already
    // written unreadable.
    const std::vector<Case> cases = {
        { Variant(), QByteArray::fromHex("0000") },
        { Variant(true), QByteArray::fromHex("0b00ffff") },
        { Variant::FromI2(-2), QByteArray::fromHex("0200feff") },
        { Variant(258), QByteArray::fromHex("030002010000") },
        { Variant::FromCurrency(0x0000000100000002LL), QByteArray::fromHex("06000200000001000000") },
        { Variant::FromUI1(7), QByteArray::fromHex("110007") },
        { Variant(u"ab"_s), QByteArray::fromHex("08000400000061006200") },
        { Variant(u""_s), QByteArray::fromHex("080000000000") },
        { Variant(SafeArray::FromVector({ Variant(1) })), QByteArray::fromHex("0c20") },
        { Variant(DispatchPtr(new EngineFunction)), QByteArray::fromHex("090000000000") },
        { Variant(DispatchPtr()), QByteArray::fromHex("090000000000") },
        // a reference that leads nowhere has no value: stored as empty, not as
        // a reference record whose object flag would never follow
        { Variant::RefTo(static_cast<Variant*>(nullptr)), QByteArray::fromHex("0000") },
    };
    // Compared as hex so that a mismatch can be read in the failure output.
    for (const Case& c : cases)
        EXPECT_EQ(Stored({ c.value }).toHex(), c.bytes.toHex());
}

TEST(StoredVariant, EmptyTextsArraysAndReferencesReadBackAsStored)
{
    // The references below point at these locals, and storing follows them, so they must still
    // exist when Stored runs.
    Variant target(u"behind"_s);
    DispatchRef<CXTestValueList> list(new CXTestValueList);
    DispatchPtr listReference(list);
    const std::vector<Variant> values = {
        Variant(u""_s),
        Variant(SafeArray::FromVector({ Variant(1), Variant(SafeArray::FromVector({ Variant(2) })) })),
        Variant::RefTo(&target),
        Variant::RefTo(&listReference),
        Variant(DispatchPtr(new CXTestBlock)), // no archive form: stored as no object
        Variant(7),
    };
    std::vector<Variant> back;
    ASSERT_TRUE(Loaded(Stored(values), values.size(), back));
    EXPECT_EQ(back[0].Type(), VT_BSTR);
    // The type survives but the text comes back as a null QString, so code reading it should test
    // isEmpty() and not isNull().
    EXPECT_TRUE(back[0].StringValue().isNull());
    // The elements were never written, so an array returns as an empty value.
    EXPECT_TRUE(back[1].IsEmpty());
    // A reference is not restored as one: the value it led to takes its place.
    EXPECT_EQ(back[2].StringValue(), u"behind");
    EXPECT_NE(VariantToObject(back[3], CXTestValueList::classCXTestValueList), nullptr);
    EXPECT_TRUE(back[4].IsEmpty());
    EXPECT_EQ(back[5].IntValue(), 7); // still in step after all of them
}

TEST(StoredVariant, NestedObjectsKeepTheirIdentity)
{
    // The same inner list is held twice with a text in between, so the second mention must resolve
    // to an object already read and leave the reader at the right byte.
    DispatchRef<CXTestValueList> inner(new CXTestValueList);
    inner->items = { Variant(u"leaf"_s), Variant(3) };
    DispatchRef<CXTestValueList> outer(new CXTestValueList);
    outer->items = { Variant(inner), Variant(u"between"_s), Variant(inner) };

    std::vector<Variant> back;
    ASSERT_TRUE(Loaded(Stored({ Variant(outer) }), 1, back));
    auto* loadedOuter = VariantToObjectOf<CXTestValueList>(back[0], CXTestValueList::classCXTestValueList);
    ASSERT_NE(loadedOuter, nullptr);
    // The Variant in `back` is the sole owner, which also shows that the lookup hands out a
    // pointer without adding a reference.
    EXPECT_EQ(loadedOuter->ReferenceCount(), 1u);
    ASSERT_EQ(loadedOuter->items.size(), 3u);
    EXPECT_EQ(loadedOuter->items[1].StringValue(), u"between");
    auto* first
        = VariantToObjectOf<CXTestValueList>(loadedOuter->items[0], CXTestValueList::classCXTestValueList);
    auto* second
        = VariantToObjectOf<CXTestValueList>(loadedOuter->items[2], CXTestValueList::classCXTestValueList);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second); // one object ...
    EXPECT_EQ(first->ReferenceCount(), 2u); // ... with two references
    EXPECT_EQ(first->items[0].StringValue(), u"leaf");

    EXPECT_EQ(InvokeMember(*first, u"getAt", DISPATCH_METHOD, { Variant(1) }).value.IntValue(), 3);

    // Dropping the value frees both objects read from the archive.
    const int live = g_liveLists;
    back.clear();
    EXPECT_EQ(g_liveLists, live - 2);
}

TEST(StoredVariant, AStoredGraphThatHoldsItselfIsRefusedAndFreed)
{
    // A list whose item is the list, and two lists that hold each other:
    // the object record, then the list's count and its stored items.
    const QByteArray list = QByteArray::fromHex("0900"
                                                "01000000"
                                                "ffff0100"
                                                "0f00")
        + QByteArray("CXTestValueList");
    const QByteArray itself = list
        + QByteArray::fromHex("0100"
                              "0900"
                              "01000000"
                              "0200");
    const QByteArray eachOther = list
        + QByteArray::fromHex("0200"
                              "0900"
                              "01000000"
                              "0180"
                              "0100"
                              "0900"
                              "01000000"
                              "0200");
    // Were such a graph accepted, its reference counts would never reach zero and the lists would
    // leak. The message is checked as well, so that a failure for some other reason, such as bytes
    // running out, doesn't pass for this one.
    for (const QByteArray& bytes : { itself, eachOther }) {
        const int live = g_liveLists;
        std::vector<Variant> values;
        const FileResult result = Loaded(bytes, 1, values);
        EXPECT_FALSE(result.ok) << bytes.toHex().constData();
        EXPECT_TRUE(result.message.contains(u"contains itself"_s)) << result.message.toStdString();
        // Releases anything read before the refusal. Afterwards the count must be back where it
        // was, which shows that the half-built lists were freed too.
        values.clear();
        EXPECT_EQ(g_liveLists, live) << bytes.toHex().constData();
    }
}

TEST(StoredVariant, AListThatHoldsItselfIsStoredWithoutTheCycle)
{
    // The item that would make the stored list contain itself is stored as no
    // object, so the file loads again and frees what it loaded.
    const int live = g_liveLists;
    {
        DispatchRef<CXTestValueList> list(new CXTestValueList);
        DispatchRef<CXTestValueList> inner(new CXTestValueList);
        // Both ways back to `list` form a cycle: the direct one among its own items and the one
        // through `inner`. Holding `inner` twice is mere sharing and must be kept.
        inner->items = { Variant(list), Variant(u"inner"_s) };
        list->items = { Variant(list), Variant(inner), Variant(inner) };
        std::vector<Variant> back;
        const FileResult result = Loaded(Stored({ Variant(list) }), 1, back);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        auto* loaded = VariantToObjectOf<CXTestValueList>(back[0], CXTestValueList::classCXTestValueList);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->items.size(), 3u);
        // The dropped item leaves an empty value in its place, so the list still has three items
        // and later indexes don't shift.
        EXPECT_TRUE(loaded->items[0].IsEmpty());
        auto* loadedInner
            = VariantToObjectOf<CXTestValueList>(loaded->items[1], CXTestValueList::classCXTestValueList);
        ASSERT_NE(loadedInner, nullptr);
        // Both mentions of the inner list lead to one loaded object, so breaking cycles has not
        // broken sharing.
        EXPECT_EQ(VariantToObject(loaded->items[2], CXTestValueList::classCXTestValueList), loadedInner);
        EXPECT_TRUE(loadedInner->items[0].IsEmpty());
        EXPECT_EQ(loadedInner->items[1].StringValue(), u"inner"_s);
        back.clear();
        // The program's own lists still hold each other; that cycle is theirs to break.
        list->items.clear();
        inner->items.clear();
    }
    EXPECT_EQ(g_liveLists, live);
}

TEST(StoredVariant, DamagedRecordsFailCleanly)
{
    // Well-formed object records apart from the class they name: one registered but not allowed as
    // a value, one that is no script object, and one unknown. They show that refusal depends on
    // the class and not just on broken bytes.
    const QByteArray objectOfWindow = QByteArray::fromHex("090001000000ffff0100")
        + QByteArray::fromHex("0c00") + QByteArray("CXTestWindow");
    const QByteArray objectOfPlainRecord = QByteArray::fromHex("090001000000ffff0100")
        + QByteArray::fromHex("1000") + QByteArray("CTestPlainRecord");
    const QByteArray objectOfUnknown
        = QByteArray::fromHex("090001000000ffff0100") + QByteArray::fromHex("0600") + QByteArray("CXNope");
    const std::vector<QByteArray> damaged = {
        QByteArray(),
        QByteArray::fromHex("03"),
        QByteArray::fromHex("0300010203"),
        QByteArray::fromHex("0800ffffff7f6100"), // text longer than the file
        QByteArray::fromHex("0800ffffffff"), // 4 GB of text announced
        QByteArray::fromHex("080003000000610062"), // odd byte length
        QByteArray::fromHex("7777"), // no such kind
        QByteArray::fromHex("0380"),
        QByteArray::fromHex("090002000000"), // object flag 2
        QByteArray::fromHex("0900010000"), // flag cut short
        QByteArray::fromHex("09000100000000"), // object flag 1, tag cut short
        objectOfWindow,
        objectOfPlainRecord,
        objectOfUnknown,
        objectOfWindow.left(objectOfWindow.size() - 3),
    };
    // Measured as a difference, because other tests may have made windows or objects derived from
    // them already.
    const int windowsBefore = CXTestWindow::constructed;
    for (const QByteArray& bytes : damaged) {
        std::vector<Variant> values;
        const FileResult result = Loaded(bytes, 1, values);
        EXPECT_FALSE(result.ok) << bytes.toHex().constData();
        // A failure must always come with a text to show the user.
        EXPECT_FALSE(result.message.isEmpty());
    }
    // The allow-list refuses a class before one object of it is made.
    EXPECT_EQ(CXTestWindow::constructed, windowsBefore);
    // Without the allow-list, LoadVariant still refuses the class after reading it.
    const FileResult unguarded = Archive::Load(objectOfWindow, [](Archive& archive) {
        Variant value;
        LoadedObjectMap objects;
        LoadVariant(archive, value, objects);
    });
    EXPECT_FALSE(unguarded.ok);
    EXPECT_TRUE(unguarded.message.contains(u"CXTestWindow"));
}

TEST(StoredVariant, RandomDamageNeverCrashes)
{
    // Mixes nesting, a shared object, text and numbers, so that random damage can hit lengths,
    // counts, object records and plain values alike.
    DispatchRef<CXTestValueList> inner(new CXTestValueList);
    inner->items = { Variant(u"leaf text"_s), Variant(3.25), Variant::FromCurrency(5) };
    DispatchRef<CXTestValueList> outer(new CXTestValueList);
    outer->items = { Variant(inner), Variant(u"between"_s), Variant(inner), Variant(true) };
    const QByteArray original = Stored({ Variant(outer), Variant(u"after"_s), Variant(12) });

    // A fixed seed gives the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(20261213);
    int failures = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = original;
        // A third of the rounds cut the data. The remainder is at most size - 1, so at least one
        // byte is lost, and an empty file is possible.
        if (round % 3 == 0) {
            bytes.truncate(static_cast<qsizetype>(random() % static_cast<unsigned>(bytes.size())));
        } else {
            // One to four bytes are overwritten. The same position may be picked twice, and the
            // new byte may equal the old one.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f)
                bytes[static_cast<qsizetype>(random() % static_cast<unsigned>(bytes.size()))]
                    = static_cast<char>(random() & 0xFF);
        }
        std::vector<Variant> values;
        const FileResult result = Loaded(bytes, 3, values);
        // A round may load successfully, for instance when damage merely alters a letter of a text
        // or a digit of a number. Success is therefore accepted, and what is tested is that the
        // process survives and that failures carry a message.
        if (!result.ok) {
            ++failures;
            EXPECT_FALSE(result.message.isEmpty());
        }
    }
    // Guards the test itself: without a single failure, the damage would not be reaching the
    // reader.
    EXPECT_GT(failures, 0);
}
