/*
 * Pins down how script values convert, copy and refer to one another, and how arrays and OLE dates
 * are laid out. Most conversion rules sit in one table whose rows pass through ChangeType and are
 * compared as text made by Describe, so a wrong kind fails as clearly as a wrong value.
 * ValueObject supplies objects with or without a default value, for the conversions that go
 * through an object and for the reference counting tests. The remaining tests cover what the table
 * cannot show: references, ownership, neutral answers and index arithmetic.
 */
#include "platform/automation/Variant.h"

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"
#include "platform/automation/VariantConversion.h"

#include <QDateTime>
#include <array>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A value's kind and text, for comparing conversion results in one line.
QString Describe(const Variant& v)
{
    // Type() includes the by-reference flag, so a reference does not match the case of its
    // target's kind. It falls to the default branch; a reference to a Variant reads "kind 400c".
    switch (v.Type()) {
    case VT_EMPTY:
        return u"EMPTY"_s;
    case VT_NULL:
        return u"NULL"_s;
    case VT_BOOL:
        // True is shown as -1, the number it converts to.
        return v.BoolValue() ? u"BOOL:-1"_s : u"BOOL:0"_s;
    case VT_I1:
        return u"I1:"_s + QString::number(v.IntValue());
    case VT_UI1:
        return u"UI1:"_s + QString::number(v.IntValue());
    case VT_I2:
        return u"I2:"_s + QString::number(v.IntValue());
    case VT_I4:
        return u"I4:"_s + QString::number(v.IntValue());
    case VT_R4:
        // Seven digits are what a float can hold; with more, 0.1f would show the error of its
        // binary form.
        return u"R4:"_s + FormatDouble(v.DoubleValue(), 7);
    case VT_R8:
        return u"R8:"_s + FormatDouble(v.DoubleValue());
    case VT_DATE:
        return u"DATE:"_s + FormatDouble(v.DoubleValue());
    case VT_CY:
        // The raw integer, in ten-thousandths: 12.5 is shown as 125000.
        return u"CY:"_s + QString::number(v.CurrencyValue());
    case VT_BSTR:
        return u"BSTR:"_s + v.StringValue();
    case VT_ERROR:
        // Error codes are negative as signed numbers; the unsigned cast gives the familiar form,
        // such as 80020004.
        return u"ERROR:"_s + QString::number(static_cast<quint32>(v.ErrorValue()), 16);
    default:
        return u"kind "_s + QString::number(v.Type(), 16);
    }
}

// An object whose default property is a fixed value, or which has none.
class ValueObject : public ScriptObjectDispatch {
public:
    explicit ValueObject(std::optional<Variant> value)
        : m_value(std::move(value))
    {
    }
    HResult InvokeNamed(DispId id, InvokeFlags flags, DispParams&, Variant* result, ExcepInfo*) override
    {
        // The flags are tested as a bit set because a caller may ask for a method and a property
        // read together. An object built without a value answers as though it had no default
        // member.
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || !m_value)
            return DISP_E_MEMBERNOTFOUND;
        if (result)
            *result = *m_value;
        return S_OK;
    }

private:
    std::optional<Variant> m_value;
};

// One row of the table. The error field is compared only when expected is null, so a row that
// succeeds can leave it out.
struct ConversionCase {
    Variant from;
    VarType to;
    const char16_t* expected; // Describe() of the result, or null for an error
    HResult error = S_OK;
};

} // namespace

// Ties round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, and currency
// follows suit with 12.5 to 12 and 13.5 to 14. Hexadecimal text is read as a 32-bit pattern, so
// &HFFFFFFFF is -1, while the decimal text 3000000000 overflows. Malformed text is a type
// mismatch; a well-formed number that does not fit is an overflow.
TEST(Variant, ConversionTable)
{
    // In the date rows, day 0 is 12/30/1899 and prints as a time only, while whole days print as a
    // date only. The fraction counts forward from midnight even below zero, so -0.5 is noon, as
    // 0.5 is. A value a hair short of a whole day counts as that day: 0.9999999999 prints as day 1
    // and -0.9999999999 as day -1. The lowest day is -657434, so -657434.5 is noon on it and
    // -657435 overflows. A date variant may hold a number outside the range; it fails only when
    // turned into text, not when read as a double.
    const std::vector<ConversionCase> cases = {
        // text to numbers
        { Variant(u"12"), VT_I4, u"I4:12" },
        { Variant(u" 12 "), VT_I4, u"I4:12" },
        { Variant(u"1.5"), VT_R8, u"R8:1.5" },
        { Variant(u"-1.5e2"), VT_R8, u"R8:-150" },
        { Variant(u"1,000"), VT_I4, u"I4:1000" },
        { Variant(u"&HFF"), VT_I4, u"I4:255" },
        { Variant(u"&HFFFFFFFF"), VT_I4, u"I4:-1" },
        { Variant(u"&o17"), VT_I4, u"I4:15" },
        { Variant(u"&H0x10"), VT_I4, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(u"&H FF"), VT_I4, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(u"&O18"), VT_I4, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(u"abc"), VT_I4, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(u""), VT_I4, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(u"12abc"), VT_R8, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(u"1e400"), VT_R8, nullptr, DISP_E_OVERFLOW },
        { Variant(u"3000000000"), VT_I4, nullptr, DISP_E_OVERFLOW },
        // rounding and ranges
        { Variant(2.5), VT_I4, u"I4:2" },
        { Variant(3.5), VT_I4, u"I4:4" },
        { Variant(-2.5), VT_I4, u"I4:-2" },
        { Variant(40000), VT_I2, nullptr, DISP_E_OVERFLOW },
        { Variant(-1), VT_UI1, nullptr, DISP_E_OVERFLOW },
        { Variant(255), VT_UI1, u"UI1:255" },
        { Variant(-128), VT_I1, u"I1:-128" },
        { Variant(1e300), VT_R4, nullptr, DISP_E_OVERFLOW },
        { Variant(1e300), VT_I4, nullptr, DISP_E_OVERFLOW },
        // booleans
        { Variant(true), VT_I4, u"I4:-1" },
        { Variant(false), VT_R8, u"R8:0" },
        { Variant(7), VT_BOOL, u"BOOL:-1" },
        { Variant(0.0), VT_BOOL, u"BOOL:0" },
        { Variant(u"true"), VT_BOOL, u"BOOL:-1" },
        { Variant(u"False"), VT_BOOL, u"BOOL:0" },
        { Variant(u"0"), VT_BOOL, u"BOOL:0" },
        { Variant(u"yes"), VT_BOOL, nullptr, DISP_E_TYPEMISMATCH },
        // to text
        { Variant(true), VT_BSTR, u"BSTR:True" },
        { Variant(false), VT_BSTR, u"BSTR:False" },
        { Variant(1.5), VT_BSTR, u"BSTR:1.5" },
        { Variant(2.0), VT_BSTR, u"BSTR:2" },
        { Variant(0.1 + 0.2), VT_BSTR, u"BSTR:0.3" },
        { Variant(1e15), VT_BSTR, u"BSTR:1E+15" },
        { Variant(1e14), VT_BSTR, u"BSTR:100000000000000" },
        { Variant(0.00001), VT_BSTR, u"BSTR:1E-05" },
        { Variant(-0.0), VT_BSTR, u"BSTR:0" },
        { Variant::FromR4(0.1f), VT_BSTR, u"BSTR:0.1" },
        { Variant::FromCurrency(125000), VT_BSTR, u"BSTR:12.5" },
        { Variant::FromCurrency(-5), VT_BSTR, u"BSTR:-0.0005" },
        { Variant::FromI2(-7), VT_BSTR, u"BSTR:-7" },
        { Variant::FromDate(0.0), VT_BSTR, u"BSTR:12:00:00 AM" },
        { Variant::FromDate(45000.0), VT_BSTR, u"BSTR:3/15/2023" },
        { Variant::FromDate(45000.75), VT_BSTR, u"BSTR:3/15/2023 6:00:00 PM" },
        { Variant::FromDate(0.5), VT_BSTR, u"BSTR:12:00:00 PM" },
        { Variant::FromDate(-0.5), VT_BSTR, u"BSTR:12:00:00 PM" },
        { Variant::FromDate(0.9999999999), VT_BSTR, u"BSTR:12/31/1899" },
        { Variant::FromDate(-0.9999999999), VT_BSTR, u"BSTR:12/29/1899" },
        // currency
        { Variant(12.34567), VT_CY, u"CY:123457" },
        { Variant(u"12.5"), VT_CY, u"CY:125000" },
        { Variant::FromCurrency(125000), VT_I4, u"I4:12" },
        { Variant::FromCurrency(135000), VT_I4, u"I4:14" },
        { Variant(1e20), VT_CY, nullptr, DISP_E_OVERFLOW },
        // dates
        { Variant(u"3/15/2023"), VT_DATE, u"DATE:45000" },
        { Variant(u"2023-03-15 18:00"), VT_DATE, u"DATE:45000.75" },
        { Variant(u"6:00 PM"), VT_DATE, u"DATE:0.75" },
        { Variant(u"2/30/2023"), VT_DATE, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(45000), VT_DATE, u"DATE:45000" },
        { Variant(1e9), VT_DATE, nullptr, DISP_E_OVERFLOW },
        { Variant(-657434.5), VT_DATE, u"DATE:-657434.5" }, // 0100-01-01 12:00
        { Variant(-657435.0), VT_DATE, nullptr, DISP_E_OVERFLOW },
        { Variant(u"1/1/0100 12:00 PM"), VT_DATE, u"DATE:-657434.5" },
        { Variant(u"1/1/0099"), VT_DATE, nullptr, DISP_E_OVERFLOW },
        { Variant::FromDate(1e300), VT_BSTR, nullptr, E_INVALIDARG },
        { Variant::FromDate(std::numeric_limits<double>::quiet_NaN()), VT_BSTR, nullptr, E_INVALIDARG },
        { Variant::FromDate(1e300), VT_R8, u"R8:1E+300" },
        // empty, null, error
        { Variant(), VT_I4, u"I4:0" },
        { Variant(), VT_BSTR, u"BSTR:" },
        { Variant(), VT_BOOL, u"BOOL:0" },
        { Variant::Null(), VT_I4, nullptr, DISP_E_TYPEMISMATCH },
        { Variant::Null(), VT_BSTR, nullptr, DISP_E_TYPEMISMATCH },
        { Variant::Null(), VT_NULL, u"NULL" },
        { Variant::Missing(), VT_I4, nullptr, DISP_E_TYPEMISMATCH },
        { Variant::Missing(), VT_VARIANT, u"ERROR:80020004" },
        { Variant(5), VT_DISPATCH, nullptr, DISP_E_TYPEMISMATCH },
        { Variant(5), 0x77, nullptr, DISP_E_BADVARTYPE },
    };
    for (const ConversionCase& c : cases) {
        // Names the conversion in a failure message, since the rows share the same assertions.
        SCOPED_TRACE((Describe(c.from) + u" -> "_s + QString::number(c.to)).toStdString());
        const Converted<Variant> converted = c.from.ChangeType(c.to);
        if (c.expected) {
            // A failed conversion ends the test here, before its value is read as though it were a
            // result.
            ASSERT_EQ(converted.code, S_OK);
            EXPECT_EQ(Describe(converted.value), QString::fromUtf16(c.expected));
        } else {
            EXPECT_EQ(converted.code, c.error);
        }
    }
}

TEST(Variant, NumbersSurviveTextRoundTrip)
{
    const std::array values = { 0.1, 1.0 / 3.0, -123456.789, 1e-300, 6.02214076e23, 42.0, -0.5 };
    for (double value : values) {
        // Text keeps fifteen significant digits, so 1/3 comes back as 0.333333333333333, about
        // 3.3e-16 off. The tolerance scales with the value because a fixed one would be
        // meaningless for both 1e-300 and 6e23.
        const QString text = Variant(value).ToText().value;
        const double back = Variant(text).ToDouble().value;
        // Fifteen significant digits: equal to within the last of them.
        EXPECT_NEAR(back, value, std::fabs(value) * 1e-14) << text.toStdString();
    }
}

TEST(Variant, ByReferenceIsLookedThrough)
{
    Variant target(u"41"_s);
    const Variant reference = Variant::RefTo(&target);
    // RefTo takes a pointer to a mutable Variant, hence the cast; the test only reads through it.
    // Both levels must be followed to reach the text "41".
    const Variant referenceToReference = Variant::RefTo(const_cast<Variant*>(&reference));
    EXPECT_EQ(referenceToReference.ToInt32().value, 41);
    // The reference holds no snapshot: once the target is reassigned it reads 7.
    target = Variant(7);
    EXPECT_EQ(reference.ToInt32().value, 7);
    // Asking for VT_VARIANT keeps the value's own kind but removes the reference, so the result is
    // a plain integer.
    EXPECT_EQ(reference.ChangeType(VT_VARIANT).value.Type(), VT_I4);

    Variant emptyTarget;
    // A reference to an Empty variable counts as an omitted argument, although the reference
    // itself is not Empty.
    EXPECT_TRUE(Variant::RefTo(&emptyTarget).IsMissing());

    DispatchPtr object(new ValueObject(Variant(u"inner"_s)));
    const Variant objectReference = Variant::RefTo(&object);
    EXPECT_EQ(objectReference.DispatchValue(), object.get());
    EXPECT_EQ(objectReference.ToText().value, u"inner");
    // The result is an object value in its own right, without the by-reference flag.
    EXPECT_EQ(objectReference.ChangeType(VT_DISPATCH).value.Type(), VT_DISPATCH);
}

// The object and reference accessors answer every kind: callers ask them of
// values a script chose (a data member holding a number, say) without testing
// the kind first, and a throw out of them would end the program.
TEST(Variant, ObjectAndReferenceAccessorsAnswerEveryKind)
{
    DispatchPtr object(new ValueObject(std::nullopt));
    Variant objectValue(object);
    Variant number(5);
    // None of these leads to an object, not even the last, which is of the object kind but holds a
    // null pointer.
    const Variant kinds[] = { Variant(), Variant::Null(), Variant(true), number, Variant(2.5),
        Variant::FromCurrency(1), Variant::FromDate(1.0), Variant(u"text"_s), Variant::Missing(),
        Variant(SafeArray::FromVector({ Variant(1) })), Variant::RefTo(&number), Variant(DispatchPtr()) };
    for (const Variant& kind : kinds) {
        SCOPED_TRACE(Describe(kind).toStdString());
        EXPECT_EQ(kind.DispatchValue(), nullptr);
        EXPECT_EQ(kind.DispatchRefTarget(), nullptr);
        // The reference to number is the one entry with a Variant target; its answer is checked
        // below.
        if (kind.Type() != (VT_BYREF | VT_VARIANT)) {
            EXPECT_EQ(kind.RefTarget(), nullptr);
        }
    }
    EXPECT_EQ(objectValue.DispatchValue(), object.get());
    EXPECT_EQ(Variant::RefTo(&objectValue).DispatchValue(), object.get()) << "a reference to an object";
    // The two target accessors divide the work: one answers for references to an object pointer,
    // the other for references to a Variant, and each gives null for the other's kind.
    EXPECT_EQ(Variant::RefTo(&object).DispatchRefTarget(), &object);
    EXPECT_EQ(Variant::RefTo(&object).RefTarget(), nullptr);
    EXPECT_EQ(Variant::RefTo(&number).RefTarget(), &number);
}

#ifdef QT_NO_DEBUG
// A raw value of another kind than the one named is a caller's fault, which a
// debug build asserts; a release build answers a neutral value and goes on.
TEST(Variant, RawValueOfAnotherKindIsNeutralInARelease)
{
    const Variant text(u"12"_s);
    const Variant number(12);
    EXPECT_EQ(text.IntValue(), 0);
    EXPECT_FALSE(text.BoolValue());
    EXPECT_EQ(text.DoubleValue(), 0.0);
    EXPECT_EQ(text.CurrencyValue(), 0);
    // The neutral error value is S_OK, so a value of another kind does not read as a failure.
    EXPECT_EQ(text.ErrorValue(), S_OK);
    EXPECT_TRUE(number.StringValue().isEmpty());
    EXPECT_EQ(number.ArrayValue().ElementCount(), 0u);
    // A non-const Variant selects the mutable overload of ArrayValue, which needs its own neutral
    // array.
    Variant mutableNumber(12);
    EXPECT_EQ(mutableNumber.ArrayValue().ElementCount(), 0u);
}
#endif

TEST(Variant, ObjectsConvertThroughTheirDefaultValue)
{
    const Variant withValue(DispatchPtr(new ValueObject(Variant(12))));
    EXPECT_EQ(withValue.ToText().value, u"12");
    EXPECT_EQ(withValue.ToInt32().value, 12);
    // An object without a default value and a null object both end in a type mismatch, not in
    // empty text or zero.
    const Variant withoutValue(DispatchPtr(new ValueObject(std::nullopt)));
    EXPECT_EQ(withoutValue.ToText().code, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Variant(DispatchPtr()).ToInt32().code, DISP_E_TYPEMISMATCH);
}

TEST(Variant, CopiesArraysDeeplyAndCountsObjectReferences)
{
    DispatchPtr object(new ValueObject(std::nullopt));
    EXPECT_EQ(object->ReferenceCount(), 1u);
    Variant original(SafeArray::FromVector({ Variant(1), Variant(object), Variant(u"x"_s) }));
    // One reference is held by the local pointer and one by the array element.
    EXPECT_EQ(object->ReferenceCount(), 2u);
    {
        Variant copy = original;
        // The copy has its own elements, so the object gains a reference.
        EXPECT_EQ(object->ReferenceCount(), 3u);
        *copy.ArrayValue().At(std::array { 0 }) = Variant(99);
        // The write above went to the copy's element 0, a number, so the original keeps 1 and the
        // object's count does not change.
        EXPECT_EQ(original.ArrayValue().At(std::array { 0 })->IntValue(), 1);
        Variant moved = std::move(copy);
        // Reading the source after the move is intended: a moved-from Variant is Empty, not merely
        // unspecified. The move transfers the object reference, so the count stays at 3.
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(object->ReferenceCount(), 3u);
    }
    EXPECT_EQ(object->ReferenceCount(), 2u);
    // Clearing the array variant releases its elements at once, without waiting for the end of the
    // scope.
    original.Clear();
    EXPECT_EQ(object->ReferenceCount(), 1u);
    EXPECT_EQ(Variant(SafeArray()).ChangeType(VT_BSTR).code, DISP_E_TYPEMISMATCH);
}

TEST(Variant, NullStringStaysDistinctFromEmptyString)
{
    // Qt tells a null QString from an empty one, and a Variant must carry that difference through.
    EXPECT_TRUE(Variant(QString()).StringValue().isNull());
    EXPECT_FALSE(Variant(u""_s).StringValue().isNull());
    EXPECT_TRUE(Variant().ToText().value.isEmpty());
}

TEST(Variant, OleDatesMatchCalendarDates)
{
    struct DateCase {
        double ole;
        QDateTime dateTime;
    };
    // Below zero the whole part counts days backwards but the fraction still counts forwards:
    // -1.25 is day -1, 12/29/1899, plus a quarter of a day, 6:00. Plain addition would land on
    // 18:00 of the day before. The row for 2958465 is 12/31/9999.
    const std::vector<DateCase> cases = {
        { 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)) },
        { 1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0)) },
        { -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0)) },
        { 2.0, QDateTime(QDate(1900, 1, 1), QTime(0, 0)) },
        { 45000.5, QDateTime(QDate(2023, 3, 15), QTime(12, 0)) },
        { 2958465.0, QDateTime(QDate(9999, 12, 31), QTime(0, 0)) },
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(DateTimeFromOleDate(c.ole), c.dateTime) << c.ole;
        EXPECT_DOUBLE_EQ(OleDateFromDateTime(c.dateTime), c.ole);
    }
    // Values outside the calendar range give an invalid QDateTime, not a clamped one.
    EXPECT_FALSE(DateTimeFromOleDate(1e300).isValid());
    EXPECT_FALSE(DateTimeFromOleDate(-657435.0).isValid());
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime back = DateTimeFromOleDate(Variant::FromDateTime(now).DoubleValue());
    // A day fraction in a double cannot hold each millisecond exactly, so a difference of one is
    // accepted.
    EXPECT_LE(std::abs(back.msecsTo(now)), 1);
}

TEST(SafeArray, BoundsAndIndexes)
{
    // Each bound is a lower index and a count, so the first index runs from 1 to 3 and the second
    // from -1 to 0.
    SafeArray grid({ ArrayBound { 1, 3 }, ArrayBound { -1, 2 } });
    EXPECT_EQ(grid.ElementCount(), 6u);
    *grid.At(std::array { 3, 0 }) = Variant(30);
    // Element (3, 0) lies at (3 - 1) + (0 - -1) * 3 = 5.
    EXPECT_EQ(grid.Elements()[5].IntValue(), 30); // the first index varies fastest
    // A null pointer answers an index below its lower bound, one above its upper bound, and too
    // few indexes.
    EXPECT_EQ(grid.At(std::array { 0, 0 }), nullptr);
    EXPECT_EQ(grid.At(std::array { 1, 1 }), nullptr);
    EXPECT_EQ(grid.At(std::array { 1 }), nullptr);

    // The last index varies slowest, so growing that dimension only appends: (3, 0) stays at
    // position 5, and the new (3, 1) at position 8 starts Empty.
    ASSERT_TRUE(grid.ResizeLastDimension(3));
    EXPECT_EQ(grid.At(std::array { 3, 0 })->IntValue(), 30);
    EXPECT_TRUE(grid.At(std::array { 3, 1 })->IsEmpty());
    // Two dimensions of 2^20 make 2^40 elements, so the product has to be checked, not just each
    // count.
    EXPECT_FALSE(SafeArray::Create({ ArrayBound { 0, 1u << 20 }, ArrayBound { 0, 1u << 20 } }));
    // Two elements would fit in memory, but the second one's index would exceed the 32-bit range.
    EXPECT_FALSE(SafeArray::Create({ ArrayBound { std::numeric_limits<std::int32_t>::max(), 2 } }));
    // Resizing must apply the same limits: three rows times the largest count is nearly 13 billion
    // elements.
    EXPECT_FALSE(grid.ResizeLastDimension(std::numeric_limits<std::uint32_t>::max()));
}
