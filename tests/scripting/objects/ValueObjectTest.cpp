// The value objects on their own: sorts against a plain model and archive
// forms.

#include "ObjectsTestSupport.h"
#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/Array.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/values/Range.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A compare function as a script hands one over: called through its default member.
class CompareFunction final : public ScriptObjectDispatch {
public:
    explicit CompareFunction(std::function<Variant(const Variant&, const Variant&)> compare)
        : m_compare(std::move(compare))
    {
    }
    // Expects at least two arguments and hands the first two to the function. The call is counted
    // even when the caller wants no result, in which case the function is not run.
    HResult Call(std::span<const Variant> arguments, const Variant&, Variant* result, ExcepInfo*) override
    {
        ++calls;
        if (result)
            *result = m_compare(arguments[0], arguments[1]);
        return S_OK;
    }
    int calls = 0;

private:
    std::function<Variant(const Variant&, const Variant&)> m_compare;
};

QStringList Texts(const std::vector<Variant>& values)
{
    QStringList texts;
    for (const Variant& value : values)
        texts.append(VariantToString(value));
    return texts;
}

// Writes one object, with whatever it refers to, into a fresh archive and returns the bytes.
// Loaded() is the way back.
QByteArray Stored(Object& object)
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    archive.WriteObject(&object);
    return bytes;
}

// Gives a null reference when the load fails, even if an object had been read by then, and passes
// on the archive's message if asked. The cast to T is not checked, so the caller must name the
// class that was stored.
template <class T> DispatchRef<T> Loaded(const QByteArray& bytes, QString* error = nullptr)
{
    DispatchRef<T> loaded;
    const FileResult result = Archive::Load(bytes, [&](Archive& archive) {
        // Has to come before ReadObject(), which meets the stored classes.
        AllowStoredValueClasses(archive);
        loaded = DispatchRef<T>(
            static_cast<T*>(AutomationObject::FromArchiveObject(archive.ReadObject()).get()));
    });
    if (error)
        *error = result.message;
    return result ? loaded : DispatchRef<T>();
}

class ValueObjects : public ::testing::Test {
protected:
    // Registers once for the whole suite, before its first test.
    static void SetUpTestSuite() { RegisterScriptObjects(); }
};

} // namespace

TEST_F(ValueObjects, ListSortsMatchAStableSortOfAPlainModel)
{
    // The fixed seed makes every run use the same lists, so a failing round can be repeated.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 20; ++round) {
        DispatchRef<CXList> list(new CXList);
        std::vector<QString> model;
        // Between 0 and 299 texts, so an empty list is possible too.
        const int size = int(random.bounded(300));
        for (int i = 0; i < size; ++i) {
            // Few distinct letters in both cases, so equal keys are common.
            QString text = QString(QChar(u'a' + random.bounded(5))) + QString::number(random.bounded(3));
            if (random.bounded(2))
                text = text.toUpper();
            // The running number makes each text unique but is no part of the key. "a1#4" and
            // "A1#9" compare as equal, so the result shows whether 4 still comes before 9.
            text += u'#' + QString::number(i);
            list->AddTailString(text);
            model.push_back(text);
        }
        const auto key = [](const QString& text) { return text.section(u'#', 0, 0); };
        std::stable_sort(model.begin(), model.end(), [&](const QString& a, const QString& b) {
            return QString::compare(key(a), key(b), Qt::CaseInsensitive) < 0;
        });
        // Uses the same key and the same case rule as the model, so any difference between the two
        // orders comes from the sort itself.
        DispatchRef<CompareFunction> compare(new CompareFunction([&](const Variant& a, const Variant& b) {
            return Variant(QString::compare(key(a.StringValue()), key(b.StringValue()), Qt::CaseInsensitive));
        }));
        list->Sort(compare.get());
        EXPECT_EQ(Texts(list->Values()), QStringList(model.begin(), model.end())) << "round " << round;
    }
}

TEST_F(ValueObjects, ABuiltInListSortOfTenThousandTextsNeedsFewComparisons)
{
    DispatchRef<CXList> list(new CXList);
    // 7919 and 10000 have no common factor, so each number from 0 to 9999 appears exactly once, in
    // scattered order: 0, 7919, 5838 and so on.
    for (int i = 0; i < 10000; ++i)
        list->AddTailString(QString::number((i * 7919) % 10000));
    DispatchRef<CompareFunction> compare(new CompareFunction([](const Variant& a, const Variant& b) {
        return Variant(QString::compare(a.StringValue(), b.StringValue()));
    }));
    list->Sort(compare.get());
    // Ten thousand is below 2 to the power of 14, so a merge sort needs at most 14 rounds of fewer
    // than 10000 comparisons. The limit is 140000, where comparing every pair would take about 50
    // million.
    EXPECT_LT(compare->calls, 10000 * 14) << "a merge sort, not the quadratic one";
    QStringList texts = Texts(list->Values());
    QStringList sorted = texts;
    // Sorts as text, like the compare function, so "10" comes before "9". No two texts are equal,
    // which leaves one possible order.
    sorted.sort();
    EXPECT_EQ(texts, sorted);
}

// The opposite of the list's sort, which keeps equal values in their order. The keys "k" and "K"
// count as equal here, so the association added second, with the value 2, ends up first.
TEST_F(ValueObjects, AnArraySortPutsTheRightOfTwoEqualValuesFirst)
{
    DispatchRef<CXArray> array(new CXArray);
    array->Append(Variant(DispatchPtr(new CXAssociation(Variant(u"k"_s), Variant(1)))));
    array->Append(Variant(DispatchPtr(new CXAssociation(Variant(u"K"_s), Variant(2)))));
    // An empty argument selects the array's own order instead of a compare function.
    array->Sort(Variant());
    auto* first = VariantToInterface<CXAssociation>(array->GetAt(0));
    auto* second = VariantToInterface<CXAssociation>(array->GetAt(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetValue().IntValue(), 2);
    EXPECT_EQ(second->GetValue().IntValue(), 1);

    DispatchRef<CXArray> numbers(new CXArray);
    // 37 and 1000 have no common factor, so the values are 0 to 999 once each and value i must end
    // at index i. The rule for equal values plays no part.
    for (int i = 0; i < 1000; ++i)
        numbers->Append(Variant((i * 37) % 1000));
    DispatchRef<CompareFunction> compare(new CompareFunction(
        [](const Variant& a, const Variant& b) { return Variant(a.IntValue() - b.IntValue()); }));
    numbers->Sort(Variant(DispatchPtr(compare)));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(numbers->GetAt(i).IntValue(), i);
}

// A sort that is broken off may leave any order behind, but it must not lose or double a value.
TEST_F(ValueObjects, AFailingCompareKeepsEveryValueOnce)
{
    DispatchRef<CXList> list(new CXList);
    DispatchRef<CXArray> array(new CXArray);
    for (int i = 0; i < 100; ++i) {
        list->AddTailVariant(Variant(100 - i));
        array->Append(Variant(100 - i));
    }
    int calls = 0;
    // Answers 150 comparisons and then returns an empty value, which both sorts report by
    // throwing. By that time part of the sorting has been done.
    DispatchRef<CompareFunction> failing(new CompareFunction([&](const Variant& a, const Variant& b) {
        return ++calls > 150 ? Variant() : Variant(a.IntValue() - b.IntValue());
    }));
    EXPECT_THROW(list->Sort(failing.get()), DispatchException);
    // The function counts through this variable. Without the reset the array's sort would fail at
    // its first comparison, before anything had moved.
    calls = 0;
    EXPECT_THROW(array->Sort(Variant(DispatchPtr(failing))), DispatchException);
    std::vector<int> fromList;
    for (const Variant& value : list->Values())
        fromList.push_back(value.IntValue());
    std::vector<int> fromArray;
    for (int i = 0; i < array->GetSize(); ++i)
        fromArray.push_back(array->GetAt(i).IntValue());
    // The order after a failure is left open, so both results are sorted before they are compared
    // with 1 to 100. A lost or doubled value would still show.
    std::sort(fromList.begin(), fromList.end());
    std::sort(fromArray.begin(), fromArray.end());
    std::vector<int> all(100);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(fromList, all);
    EXPECT_EQ(fromArray, all);
}

TEST_F(ValueObjects, ArchiveFormsKeepWhatTheyShould)
{
    DispatchRef<CXList> inner(new CXList);
    inner->AddTailString(u"inner"_s);
    DispatchRef<CXList> list(new CXList);
    list->SetName(u"outer"_s);
    // The same object is added twice, and after loading both items must again be one object and
    // not two equal copies.
    list->AddTailObject(inner);
    list->AddTailObject(inner);
    list->AddTailVariant(Variant(7));
    DispatchRef<CXList> listBack = Loaded<CXList>(Stored(*list));
    ASSERT_TRUE(listBack);
    EXPECT_EQ(listBack->GetName(), u"outer"_s);
    ASSERT_EQ(listBack->GetCount(), 3);
    EXPECT_EQ(listBack->Item(0).DispatchValue(), listBack->Item(1).DispatchValue());
    EXPECT_EQ(listBack->Item(2).IntValue(), 7);

    DispatchRef<CXAssociation> pair(new CXAssociation(Variant(u"k"_s), Variant(1.5)));
    pair->SetName(u"n"_s);
    pair->SetSortValue(u"s"_s);
    // The sort value and the info are set so that their absence after loading means something: the
    // archive form keeps the name, key and value but not these two.
    pair->SetInfo(Variant(3));
    DispatchRef<CXAssociation> pairBack = Loaded<CXAssociation>(Stored(*pair));
    ASSERT_TRUE(pairBack);
    EXPECT_EQ(pairBack->GetName(), u"n"_s);
    EXPECT_EQ(pairBack->GetKey().StringValue(), u"k"_s);
    EXPECT_EQ(pairBack->GetValue().DoubleValue(), 1.5);
    EXPECT_TRUE(pairBack->GetInfo().IsEmpty());
    EXPECT_TRUE(pairBack->GetSortValue().isEmpty());

    DispatchRef<CXArray> array(new CXArray);
    // Setting index 2 of an empty array makes it three long, and the unset places count in the
    // stored size.
    array->SetAt(2, Variant(u"x"_s));
    const QByteArray arrayBytes = Stored(*array);
    DispatchRef<CXArray> arrayBack = Loaded<CXArray>(arrayBytes);
    ASSERT_TRUE(arrayBack);
    EXPECT_EQ(arrayBack->GetSize(), 3);
    EXPECT_EQ(arrayBack->GetAt(2).StringValue(), u"x"_s);
    QByteArray newer = arrayBytes;
    // The version follows the class name, whose 7 characters are skipped to reach it. Changing it
    // to 2 turns good bytes into a newer form, which must be refused with a message that names the
    // version.
    const qsizetype version = newer.indexOf(QByteArray("CXArray")) + 7;
    newer[version] = 2;
    QString error;
    EXPECT_FALSE(Loaded<CXArray>(newer, &error));
    EXPECT_TRUE(error.contains(u"version 2"_s)) << error.toStdString();

    DispatchRef<CXMap> map(new CXMap);
    map->SetName(u"m"_s);
    // "b" goes in before "a", so a map that came back sorted by key would be noticed.
    map->Add(u"b"_s, Variant(1));
    map->Add(u"a"_s, Variant(DispatchPtr(inner)));
    DispatchRef<CXMap> mapBack = Loaded<CXMap>(Stored(*map));
    ASSERT_TRUE(mapBack);
    EXPECT_EQ(mapBack->GetName(), u"m"_s);
    EXPECT_EQ(mapBack->Table().Snapshot().front().key, u"b"_s) << "entries keep their order";
    // Storing the loaded map again must give the same bytes, which also covers the nested list
    // without comparing it item by item.
    EXPECT_EQ(Stored(*mapBack), Stored(*map));
}

TEST_F(ValueObjects, RangeStoresItsFourValuesInLineCharacterOrder)
{
    // A negative number and the largest 32-bit one show that the values are stored as they are,
    // without clamping.
    DispatchRef<CXRange> range(new CXRange(1, -2, 3, 2147483647));
    const QByteArray bytes = Stored(*range);
    // After the class record: start line, start character, end line, end character.
    const QByteArray values = bytes.right(16);
    // Four 32-bit integers with the lowest byte first: -2 becomes fe ff ff ff and 2147483647
    // becomes ff ff ff 7f.
    EXPECT_EQ(values, QByteArray::fromHex("01000000feffffff03000000ffffff7f"));
    DispatchRef<CXRange> back = Loaded<CXRange>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Start(), CTextPos(1, -2));
    EXPECT_EQ(back->End(), CTextPos(3, 2147483647));
    // A range inside a list comes back with the list.
    DispatchRef<CXList> list(new CXList);
    list->AddTailObject(range);
    DispatchRef<CXList> listBack = Loaded<CXList>(Stored(*list));
    ASSERT_TRUE(listBack);
    auto* stored = VariantToObjectOf<CXRange>(listBack->Item(0), CXRange::classCXRange);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->End(), CTextPos(3, 2147483647));
    // The point stores nothing and reads back as (0, 0); a rectangle is not storable.
    DispatchRef<CXPoint> point(new CXPoint(4, 5));
    // Loading still has to succeed and give a point. The 4 and 5 are not zero, so reading (0, 0)
    // shows that they were not stored.
    DispatchRef<CXPoint> pointBack = Loaded<CXPoint>(Stored(*point));
    ASSERT_TRUE(pointBack);
    EXPECT_EQ(pointBack->ToPoint(), QPoint(0, 0));
}
